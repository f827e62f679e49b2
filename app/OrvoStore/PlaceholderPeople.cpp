#include "OrvoStore/OrvoStore.h"

#include "OrvoUI/Model/SpeakerKeys.h"

#include <charconv>

namespace OrvoStore {
namespace {

// N of "speaker-N": an optional sign, then decimal digits, within 64 bits.
std::optional<std::int64_t> olderSpeakerNumber(std::string_view key) {
    constexpr std::string_view prefix = "speaker-";
    if (!key.starts_with(prefix)) return std::nullopt;
    std::string_view rest = key.substr(prefix.size());
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty()) return std::nullopt;
    for (const char c : rest)
        if (c < '0' || c > '9') return std::nullopt;
    // Parse with the sign attached so the most negative value still fits.
    const std::string digits = (negative ? "-" : "") + std::string(rest);
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

}  // namespace

PersonRecord OrvoStore::placeholderPerson(std::string_view keyOrID) {
    const std::string id(keyOrID);
    if (keyOrID == "me") return PersonRecord{id, "Me", "ME", "", 0, VoiceProfile::none};
    if (auto person = OrvoUI::Model::SpeakerKeys::person(keyOrID, std::nullopt))
        return PersonRecord{id,           person->name, person->initials,
                            person->role, person->slot, VoiceProfile::none};
    if (const auto n = olderSpeakerNumber(keyOrID)) {
        // Computed wide: N - 1 must not overflow for the most negative N.
        const auto slot = static_cast<std::int64_t>((static_cast<__int128>(*n) - 1) % 8 + 1);
        const std::string number = std::to_string(*n);
        return PersonRecord{id, "Speaker " + number, "S" + number, "", slot, VoiceProfile::none};
    }
    return PersonRecord{id, id, PersonRecord::initialsFor(id), "", 1, VoiceProfile::none};
}

}  // namespace OrvoStore
