/*
 * Reads the helper's command line and answers JSON requests line by line. serve writes the ready
 * event, then hands each input line to answer, which sorts out malformed items, passes the rest to
 * the translate callback in a single call and puts the outcomes back at their items' positions.
 * Nothing is kept between requests, and one is finished before the next is read.
 */
#include "OrvoTranslationHelper/TranslationHelper.h"

#include <nlohmann/json.hpp>

#include <istream>
#include <ostream>

namespace OrvoTranslationHelper {
namespace {

using Json = nlohmann::json;
using OrvoTranslation::M2M100Translator;

// An indent of -1 keeps the dump on one line, and the true asks for non-ASCII characters as
// escapes. With the replace handler invalid UTF-8 becomes U+FFFD; the default handler would throw
// and lose the answer.
std::string asciiLine(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

// Looks the name up with find because operator[] on a const object requires the key to exist.
bool isString(const Json& object, const char* name) {
    const auto member = object.find(name);
    return member != object.end() && member->is_string();
}

}  // namespace

Arguments parseArguments(const std::vector<std::string>& arguments) {
    Arguments parsed;
    // Presence is tracked apart from the values, so the checks after the loop do not depend on the
    // order of arguments.
    bool serve = false;
    bool hasBase = false;
    bool hasWeights = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--serve") {
            serve = true;
            continue;
        }
        // Comes before the check for a value, so an unknown last argument is reported as unknown
        // and not as lacking one.
        if (name != "--base-dir" && name != "--weights" && name != "--bits") {
            throw UsageError("unknown argument " + name);
        }
        if (i + 1 == arguments.size()) throw UsageError(name + " needs a value");
        // The next argument is taken as the value whatever it looks like: in "--base-dir --serve"
        // the folder is "--serve", and the call is then refused because the flag itself is absent.
        // A repeated option keeps its last value.
        const std::string& value = arguments[++i];
        if (name == "--base-dir") {
            parsed.base = value;
            hasBase = true;
        } else if (name == "--weights") {
            parsed.weights = value;
            hasWeights = true;
        } else if (value == "0" || value == "4" || value == "8") {
            // Only the one-character strings 0, 4 and 8 get here, so subtracting '0' gives the
            // number.
            parsed.bits = value[0] - '0';
        } else {
            throw UsageError("--bits must be 0, 4 or 8, not " + value);
        }
    }
    if (!serve) throw UsageError("--serve is required");
    if (!hasBase || !hasWeights) throw UsageError("--base-dir and --weights are required");
    return parsed;
}

std::optional<std::string> answer(std::string_view request, const Translate& translate,
                                  std::ostream& diagnostics) {
    // With exceptions off, broken input gives a discarded value, which the next line tests.
    const Json line = Json::parse(request, nullptr, false);
    if (line.is_discarded() || !line.is_object() || !isString(line, "id")) {
        diagnostics << "ignored a line that is no request\n";
        return std::nullopt;
    }
    const auto& id = line["id"].get_ref<const std::string&>();
    Json results = Json::array();
    const auto items = line.find("items");
    if (items == line.end() || !items->is_array()) {
        // No way to give one result per item: the empty answer tells the app
        // the request was unusable instead of leaving it waiting.
        diagnostics << "request " << id << " has no item list\n";
        return asciiLine({{"id", id}, {"results", results}});
    }
    // An unknown operation is not refused as a whole: its items each get an error below, so the
    // result count still matches.
    const bool translating = isString(line, "op") && line["op"] == "translate";
    if (!translating) diagnostics << "request " << id << " asks for an unknown operation\n";

    std::vector<M2M100Translator::Item> wellFormed;
    // positions[k] is the index in results of wellFormed[k]. With two malformed items before a
    // good one it is {2}, and outcome 0 goes to results[2].
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const Json& item = (*items)[i];
        if (translating && item.is_object() && isString(item, "text") && isString(item, "source") &&
            isString(item, "target")) {
            wellFormed.push_back({item["text"], item["source"], item["target"]});
            positions.push_back(i);
            // An empty placeholder keeps results aligned with items until the outcome is known.
            results.push_back(Json::object());
        } else {
            results.push_back({{"error", translating ? "malformed item" : "unknown operation"}});
        }
    }
    if (!wellFormed.empty()) {
        const auto outcomes = translate(wellFormed);
        // Runs over the items asked for, not the outcomes received, so a callback that returns too
        // few leaves "no result" instead of an empty object, and surplus outcomes are ignored.
        for (std::size_t k = 0; k < positions.size(); ++k) {
            auto& result = results[positions[k]];
            if (k >= outcomes.size()) {
                result = {{"error", "no result"}};
            } else if (const auto* text = std::get_if<std::string>(&outcomes[k])) {
                result = {{"translation", *text}};
            } else {
                result = {{"error",
                           std::get<OrvoTranslation::M2M100Error>(outcomes[k]).userDescription()}};
            }
        }
    }
    return asciiLine({{"id", id}, {"results", results}});
}

void serve(std::istream& input, std::ostream& output, std::ostream& diagnostics,
           const Translate& translate) {
    // Flushed at once, as the reader waits for this line while the helper blocks on input.
    output << asciiLine({{"event", "ready"}}) << '\n' << std::flush;
    std::string line;
    while (std::getline(input, line)) {
        // getline removes only the LF, so a line ended by CRLF still carries its CR.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (auto reply = answer(line, translate, diagnostics)) {
            output << *reply << '\n' << std::flush;
        }
    }
}

}  // namespace OrvoTranslationHelper
