/*
 * Prepares attached notes and files for a prompt and reads and writes them as JSON. digest drives
 * the text path: each included item is redacted, then compacted, then measured; shares splits the
 * budget by those measured lengths, and clip cuts a body to its allowance. Measuring has to follow
 * compacting, or the shares would be worked out for text that is never sent. No state is kept
 * between calls, and sizes are counted in graphemes, not bytes.
 */
#include "OrvoUI/Model/AttachedContext.h"

#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <numeric>

namespace OrvoUI::Model {

namespace {

using platform::text::graphemeCount;

// Signed, so that a budget less its overheads can go below zero in shares instead of wrapping to a
// huge value.
std::int64_t length(std::string_view text) {
    return static_cast<std::int64_t>(graphemeCount(text));
}

// Tabs to spaces, runs of spaces to one, then trimmed.
std::string squeezeBlanks(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        // Converted before the run check below, so a mix of tabs and spaces also shrinks to one
        // space.
        if (c == '\t') c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return std::string(platform::text::trimmedHorizontalSpace(out));
}

// Three or more of one rule character, spaces ignored.
bool isRuleLine(std::string_view line) {
    std::string marks;
    for (char c : line) {
        if (c != ' ') marks.push_back(c);
    }
    // The size test comes first, so marks[0] is never read from an empty line. "- - -" leaves
    // "---" and is a rule; "--" is too short, and "|---|" starts with a character outside the set.
    if (marks.size() < 3 || std::string_view("-=_*~#").find(marks[0]) == std::string_view::npos)
        return false;
    return std::all_of(marks.begin(), marks.end(), [&](char c) { return c == marks[0]; });
}

// Regular-expression line terminators, which "." does not match.
bool isLineTerminator(char32_t c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

// "^#{1,6}\s+" removed.
std::string withoutHeadingMarker(std::string line) {
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') ++hashes;
    // Seven or more marks are not a heading, so such a line stays whole.
    if (hashes == 0 || hashes > 6) return line;
    const auto characters = unicode::graphemes(std::string_view(line).substr(hashes));
    std::size_t end = hashes;
    for (const auto& c : characters) {
        if (!unicode::isWhiteSpace(unicode::firstScalar(c))) break;
        // Each grapheme is a view into line, so the pointer difference is the byte offset just
        // past this blank. For "## Plan" end goes from 2 to 3, and "Plan" is returned.
        end = static_cast<std::size_t>(c.data() + c.size() - line.data());
    }
    // No blank after the marks, as in "#tag": the marks belong to the text.
    if (end == hashes) return line;
    return line.substr(end);
}

// "\*\*(.+?)\*\*" replaced by "$1": the shortest non-empty run between two
// pairs of asterisks that crosses no line terminator.
std::string unwrappingBold(const std::string& line) {
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line.compare(i, 2, "**") == 0) {
            // Starting at i + 3 leaves at least one byte between the pairs, so "****" stays as it
            // is. "***a***" closes at 4, gives "*a" and then copies the last asterisk, making
            // "*a*".
            const std::size_t close = line.find("**", i + 3);
            if (close != std::string::npos) {
                const std::string_view inner(line.data() + i + 2, close - i - 2);
                const auto scalars = unicode::scalars(inner);
                if (std::none_of(scalars.begin(), scalars.end(), isLineTerminator)) {
                    out.append(inner);
                    i = close + 2;
                    continue;
                }
            }
        }
        // With no usable closing pair only one byte is copied, so the next asterisk can still open
        // a pair.
        out.push_back(line[i]);
        ++i;
    }
    return out;
}

}  // namespace

// Counts the text as stored; digest counts the compacted text, which can be shorter.
std::int64_t AttachedContext::Item::characters() const {
    return length(text);
}

std::string AttachedContext::message(Problem problem) {
    switch (problem) {
        case Problem::aiOff:
            return "Turn on AI to add context. With AI off nothing is sent, so there is nothing "
                   "for context to do.";
        case Problem::tooMany:
            return "A meeting holds up to " + std::to_string(maxItems) + " context items.";
        case Problem::empty:
            return "There is nothing to add.";
        case Problem::notText:
            return "That file isn\u2019t text Orvo can read.";
        case Problem::unreadable:
            return "Couldn\u2019t read that file.";
    }
    return {};
}

std::optional<AttachedContext::Problem> AttachedContext::canAdd(std::int64_t count) {
    // The count is taken before adding: 11 items leave room for one more, 12 do not.
    if (count < maxItems) return std::nullopt;
    return Problem::tooMany;
}

std::string AttachedContext::compact(std::string_view text) {
    constexpr std::int64_t shortLine = 80;
    std::string normalized(text);
    // Pairs go first; otherwise the next step would turn each "\r\n" into two line ends and add an
    // empty line.
    unicode::replaceAll(normalized, "\r\n", "\n");
    std::replace(normalized.begin(), normalized.end(), '\r', '\n');

    std::vector<std::string> kept;
    bool previousEmpty = false;
    std::size_t start = 0;
    // The "<=" lets an empty last piece through; when end is the text's size, start becomes size +
    // 1 and the loop stops.
    while (start <= normalized.size()) {
        std::size_t end = normalized.find('\n', start);
        if (end == std::string::npos) end = normalized.size();
        std::string line = squeezeBlanks(std::string_view(normalized).substr(start, end - start));
        // Advanced before any of the continues below, which would otherwise read the same line for
        // ever.
        start = end + 1;
        // A rule line leaves no trace, not even as the previous line.
        if (isRuleLine(line)) continue;
        // Runs after the rule check, which needs the marks, and before the empty check, since a
        // line can become empty here.
        line = unwrappingBold(withoutHeadingMarker(std::move(line)));
        if (line.empty()) {
            // Leading empty lines are dropped because nothing is kept yet. Since a rule leaves
            // previousEmpty alone, "a", empty, "---", empty, "b" keeps a single empty line between
            // a and b.
            if (!previousEmpty && !kept.empty()) kept.emplace_back();
            previousEmpty = true;
            continue;
        }
        previousEmpty = false;
        // Only a repeat of the line just kept goes: code and table rows
        // legitimately repeat short lines further apart.
        if (!kept.empty() && length(line) <= shortLine &&
            platform::text::lowercased(line) == platform::text::lowercased(kept.back()))
            continue;
        kept.push_back(std::move(line));
    }
    while (!kept.empty() && kept.back().empty()) kept.pop_back();
    return unicode::join(kept, "\n");
}

std::string AttachedContext::clip(std::string_view text, std::int64_t limit) {
    if (length(text) <= limit) return std::string(text);
    // For a limit of 100 the head is 88 characters; the ending adds 6, which leaves the result
    // within the limit.
    std::string head = platform::text::graphemePrefix(
        text, static_cast<std::size_t>(std::max<std::int64_t>(limit - 12, 0)));
    const std::size_t lastBreak = head.rfind('\n');
    if (lastBreak != std::string::npos) {
        const std::int64_t before = length(std::string_view(head).substr(0, lastBreak));
        // Cuts back to a line end only if little is lost: with a head of 88, the break must have
        // more than 66 characters before it.
        if (length(head) * 3 / 4 < before) head.resize(lastBreak);
    }
    return std::string(platform::text::trimmedWhiteSpace(head)) + "\n[cut]";
}

// Works in rounds. Lengths 100, 500 and 900 with 1000 left give a share of 333: the first item
// takes 100, the other two then have a share of 450 that neither fits, so each gets 450. Both
// vectors are expected to describe the same items in the same order.
std::vector<std::int64_t> AttachedContext::shares(const std::vector<std::int64_t>& lengths,
                                                  const std::vector<std::int64_t>& overheads,
                                                  std::int64_t budget) {
    std::vector<std::int64_t> allowances(lengths.size(), 0);
    std::vector<std::size_t> pending(lengths.size());
    std::iota(pending.begin(), pending.end(), std::size_t{0});
    // Zero or below when the overheads use up the budget; the loop is then skipped and every
    // allowance stays 0.
    std::int64_t remaining =
        budget - std::accumulate(overheads.begin(), overheads.end(), std::int64_t{0});
    while (remaining > 0 && !pending.empty()) {
        // Fixed for the whole round, although remaining shrinks inside it; what short items leave
        // over is spread in the next round.
        const std::int64_t share = remaining / static_cast<std::int64_t>(pending.size());
        std::vector<std::size_t> still;
        for (std::size_t i : pending) {
            if (lengths[i] <= share) {
                allowances[i] = lengths[i];
                remaining -= lengths[i];
            } else {
                still.push_back(i);
            }
        }
        // Nobody fitted, so another round would give the same share. Stopping here also guarantees
        // an end, since every other round shortens pending. The remainder of the division is not
        // handed out.
        if (still.size() == pending.size()) {
            for (std::size_t i : pending) allowances[i] = share;
            break;
        }
        pending = std::move(still);
    }
    return allowances;
}

std::string AttachedContext::digest(const std::vector<Item>& items, std::int64_t budget,
                                    const Redactor& redact) {
    std::vector<const Item*> included;
    for (const auto& item : items) {
        if (item.included) included.push_back(&item);
    }
    // Stable, so items with the same time keep the caller's order.
    std::stable_sort(included.begin(), included.end(),
                     [](const Item* a, const Item* b) { return a->addedAt < b->addedAt; });
    if (included.empty() || budget < 1) return {};

    std::vector<std::string> bodies, headings;
    std::vector<std::int64_t> lengths, overheads;
    for (const Item* item : included) {
        // Redaction sees the raw text, before compacting changes line ends and blanks.
        bodies.push_back(compact(redact ? redact(item->text) : item->text));
        lengths.push_back(length(bodies.back()));
        headings.push_back("## " + item->name + "\n");
        // Counting the separator for each item, though join puts one fewer, keeps the sum within
        // the budget.
        overheads.push_back(length(headings.back()) + 2);  // and the separator
    }
    const auto allowances = shares(lengths, overheads, budget);
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < included.size(); ++i) {
        // An empty body is not whole, so its heading is not sent alone.
        const bool whole = allowances[i] >= lengths[i] && lengths[i] > 0;
        // A fragment of 40 characters or fewer is not worth a heading, but a 5-character note that
        // fits whole stays.
        if (allowances[i] <= 40 && !whole) continue;
        parts.push_back(headings[i] + clip(bodies[i], std::max<std::int64_t>(allowances[i], 1)));
    }
    return unicode::join(parts, "\n\n");
}

std::int64_t AttachedContext::estimatedTokens(std::int64_t characters) {
    // Rounds up: 4 characters give 1 token, 5 give 2, and 0 give 0.
    return (characters + 3) / 4;
}

void to_json(nlohmann::ordered_json& json, const AttachedContext::Item& item) {
    // ordered_json keeps insertion order, so the order of these assignments is the stored key
    // order.
    json = nlohmann::ordered_json::object();
    json["id"] = item.id;
    json["kind"] = std::string(rawValue(item.kind));
    json["name"] = item.name;
    if (item.origin) json["origin"] = *item.origin;
    json["text"] = item.text;
    json["included"] = item.included;
    json["addedAt"] = item.addedAt;
}

namespace {

// One body for both JSON types, so the ordered and the plain form accept the same input.
template <class Json>
void decodeItem(const Json& json, AttachedContext::Item& item) {
    // Filled on the side and moved over at the end, so a throw part way leaves the caller's item
    // unchanged.
    AttachedContext::Item decoded;
    decoded.id = json.at("id").template get<std::string>();
    const auto kind =
        fromRawValue<AttachedContext::Kind>(json.at("kind").template get<std::string>());
    if (!kind) throw Json::other_error::create(501, "unknown context item kind", &json);
    decoded.kind = *kind;
    decoded.name = json.at("name").template get<std::string>();
    // A missing key and an explicit null both read as no origin.
    if (const auto origin = json.find("origin"); origin != json.end() && !origin->is_null())
        decoded.origin = origin->template get<std::string>();
    decoded.text = json.at("text").template get<std::string>();
    decoded.included = json.at("included").template get<bool>();
    // The library would read a Boolean as a number; the stored form is a number only.
    const auto& addedAt = json.at("addedAt");
    if (!addedAt.is_number())
        throw Json::type_error::create(302, "addedAt must be a number", &addedAt);
    decoded.addedAt = addedAt.template get<double>();
    item = std::move(decoded);
}

}  // namespace

void from_json(const nlohmann::ordered_json& json, AttachedContext::Item& item) {
    decodeItem(json, item);
}

void from_json(const nlohmann::json& json, AttachedContext::Item& item) {
    decodeItem(json, item);
}

}  // namespace OrvoUI::Model
