/*
 * Encodes translation requests as JSON lines and sorts the helper process's output lines into
 * ready, answer or ignored. An answer carries its request's id, and `complete` yields its results
 * only when there is one per item sent. ErrorTail stands apart from that path: it gathers error
 * output under its own lock, so one thread can append while another reads.
 */
#include "Orvo/TranslationProcessProtocol.h"

#include <unicode/utf8.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace Orvo::TranslationProcessProtocol {

std::string encodeRequest(std::string_view id, const std::vector<LocalTranslationItem>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : items) {
        list.push_back({{"text", item.text}, {"source", item.source}, {"target", item.target}});
    }
    const nlohmann::json request = {{"id", std::string(id)}, {"op", "translate"}, {"items", list}};
    // Invalid UTF-8 in a text is replaced rather than refused.
    return request.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "\n";
}

Line classify(std::string_view line) {
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception&) {
        return Ignored{};
    }
    if (!object.is_object()) return Ignored{};
    const auto event = object.find("event");
    if (event != object.end() && event->is_string() && event->get<std::string>() == "ready") {
        return Ready{};
    }
    const auto id = object.find("id");
    if (id == object.end() || !id->is_string()) return Ignored{};
    // From here on the line counts as an answer even when its results are unusable, so the request
    // with this id can still be ended with an error.
    Answer answer{id->get<std::string>(), std::nullopt};
    const auto results = object.find("results");
    if (results == object.end() || !results->is_array()) return answer;
    std::vector<LocalTranslationEngine::Result> out;
    for (const auto& result : *results) {
        // One entry that is no object voids the whole list, because skipping it would shift the
        // later results onto the wrong items.
        if (!result.is_object()) return answer;
        const auto translation = result.find("translation");
        const auto error = result.find("error");
        // An empty translation is not a success: it takes the entry's "error" text if there is
        // one, else "empty translation". Each entry still yields exactly one result.
        if (translation != result.end() && translation->is_string() &&
            !translation->get<std::string>().empty()) {
            out.emplace_back(translation->get<std::string>());
        } else if (error != result.end() && error->is_string()) {
            out.emplace_back(LocalTranslationError::rejected(error->get<std::string>()));
        } else {
            out.emplace_back(LocalTranslationError::rejected("empty translation"));
        }
    }
    answer.results = std::move(out);
    return answer;
}

std::variant<std::vector<LocalTranslationEngine::Result>, LocalTranslationError> complete(
    const Answer& answer, std::size_t itemCount) {
    if (!answer.results || answer.results->size() != itemCount) {
        return LocalTranslationError::invalidResponse();
    }
    return *answer.results;
}

void ErrorTail::append(std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    bytes_.append(bytes);
    // Cutting below the limit avoids a cut on every append: 601 bytes drop the first 201, and the
    // next 200 bytes then fit uncut.
    if (bytes_.size() > limit) bytes_.erase(0, bytes_.size() - kept);
}

std::string ErrorTail::text() const {
    std::string bytes;
    {
        const std::lock_guard lock(mutex_);
        bytes = bytes_;
    }
    std::string out;
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    // The cut counts bytes and may split a character, so each invalid sequence is decoded as
    // U+FFFD. U8_NEXT_OR_FFFD advances `i` itself, and a code point needs at most the four bytes
    // of `buffer`.
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT_OR_FFFD(s, i, length, c);
        if (c == '\n') c = ' ';
        char buffer[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buffer, n, c);
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace Orvo::TranslationProcessProtocol
