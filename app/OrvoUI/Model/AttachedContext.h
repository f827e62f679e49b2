#pragma once
// Context attached to a meeting for AI requests: typed notes and files read
// as text, the feature's limits and refusals, the squeezing of pasted or
// converted text, and the digest that shares a character budget fairly among
// a meeting's included items. Lengths are user-perceived characters.

#include "OrvoUI/Model/RawValues.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

struct AttachedContext {
    enum class Kind { note, file };

    struct Item {
        std::string id{};
        Kind kind = Kind::note;
        std::string name{};
        std::optional<std::string> origin{};  // where a file came from
        std::string text{};
        bool included = true;  // sent with the meeting's AI requests
        double addedAt = 0;    // seconds since 1970

        std::int64_t characters() const;

        bool operator==(const Item&) const = default;
    };

    // Why an item is refused.
    enum class Problem { aiOff, tooMany, empty, notText, unreadable };

    static constexpr std::int64_t maxItems = 12;
    static constexpr std::int64_t maxTotalCharacters = 1'000'000;
    static constexpr std::int64_t maxNoteCharacters = 4000;
    static constexpr std::int64_t maxFileBytes = 262'144;  // counted in characters by the app
    static constexpr std::int64_t maxSentCharacters = 200'000;
    static constexpr std::int64_t liveBudgetCharacters = maxSentCharacters;
    static constexpr std::int64_t fullBudgetCharacters = maxSentCharacters;
    static constexpr std::int64_t maxFilesPerFolder = 12;
    static constexpr std::int64_t maxDepth = 6;
    static constexpr std::int64_t maxEntriesScanned = 5000;
    static constexpr std::int64_t maxPictureOffers = 12;

    using Redactor = std::function<std::string(std::string_view)>;

    static std::string message(Problem problem);
    // Nothing while a meeting holds fewer than maxItems items.
    static std::optional<Problem> canAdd(std::int64_t count);

    // Line ends to line feeds, runs of blanks to one space, rule lines,
    // heading markers and bold markers removed, runs of empty lines to one, a
    // short line repeating the line kept just before it dropped.
    static std::string compact(std::string_view text);

    // The included items, oldest first, as "## <name>" sections of their
    // redacted, compacted text, within `budget` characters altogether. No
    // redactor passes the text through.
    static std::string digest(const std::vector<Item>& items, std::int64_t budget,
                              const Redactor& redact = {});

    // Every started group of four characters is a token.
    static std::int64_t estimatedTokens(std::int64_t characters);

    // The parts of the digest, for callers that must agree with it.
    //
    // The text within `limit` characters: a longer one is cut to limit - 12,
    // at its last line break when that keeps more than three quarters, and
    // ends with "\n[cut]".
    static std::string clip(std::string_view text, std::int64_t limit);
    // A fair division of what the overheads leave of the budget: an item no
    // longer than an equal share gets all of it, the others divide the rest.
    static std::vector<std::int64_t> shares(const std::vector<std::int64_t>& lengths,
                                            const std::vector<std::int64_t>& overheads,
                                            std::int64_t budget);
};

constexpr auto rawValueTable(AttachedContext::Kind) {
    return platform::rawValues<AttachedContext::Kind>({
        {AttachedContext::Kind::note, "note"},
        {AttachedContext::Kind::file, "file"},
    });
}

// The stored form: "id", "kind", "name", "origin" (left out when absent),
// "text", "included", "addedAt" (seconds since 1970), in that order. Decoding
// throws nlohmann::json::exception for a missing or mistyped key or an
// unknown kind.
void to_json(nlohmann::ordered_json& json, const AttachedContext::Item& item);
void from_json(const nlohmann::ordered_json& json, AttachedContext::Item& item);
void from_json(const nlohmann::json& json, AttachedContext::Item& item);

}  // namespace OrvoUI::Model
