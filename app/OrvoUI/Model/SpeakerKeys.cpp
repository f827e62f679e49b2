/*
 * Turns speaker keys into what the interface shows and permits: names, initials, colour-like slots
 * and merge rules. Reserved keys are tested first, then room and diarized keys are recognised by
 * their number, and whatever is left gets a fallback or none. All functions are stateless and work
 * from the key text alone, apart from the name a caller passes in.
 */
#include "OrvoUI/Model/SpeakerKeys.h"

#include "OrvoUI/Model/RoomSpeaker.h"
#include "OrvoUI/Model/SpeakerName.h"
#include "OrvoUI/Model/TextNumbers.h"

#include <unordered_set>

namespace OrvoUI::Model::SpeakerKeys {
namespace {

// Numbers wrap round eight slots: 8 gives 8 and 9 gives 1 again. Expects n of at least 1, which
// speakerNumber() ensures.
std::int64_t diarizedSlot(std::int64_t n) {
    return ((n - 1) % 8) + 1;
}

}  // namespace

std::string speaker(std::int64_t number) {
    return "s" + std::to_string(number);
}

std::optional<std::int64_t> speakerNumber(std::string_view key) {
    return positiveNumberAfter(key, "s");
}

std::optional<std::string> defaultName(std::string_view key) {
    if (key == me) return "Me";
    if (key == pending) return "Identifying…";
    if (key == unknown) return "Unknown speaker";
    if (const auto n = speakerNumber(key)) return "Speaker " + std::to_string(*n);
    if (const auto n = RoomSpeaker::number(key)) return RoomSpeaker::defaultName(*n);
    return std::nullopt;
}

// A given name is ignored for the user and for the pending speaker, while the unknown speaker
// takes it.
std::optional<Person> person(std::string_view key, const std::optional<std::string>& name) {
    if (key == me) return Person{"me", "Me", "ME", "You", 0};
    if (key == pending) return Person{"pending", "Identifying…", "…", "Speaker not settled yet", 1};
    if (key == unknown) {
        return Person{"unknown", name.value_or("Unknown speaker"), "?", "Speaker not found", 1};
    }
    if (auto room = RoomSpeaker::person(key, name)) return room;
    const auto n = speakerNumber(key);
    if (!n) return std::nullopt;
    std::string initials;
    // A name such as "Speaker 3" would yield just "S", so it is passed over and the key's number
    // is used, as it is for a name without letter initials.
    if (name && !name->starts_with("Speaker ")) initials = SpeakerName::letterInitials(*name);
    if (initials.empty()) initials = "S" + std::to_string(*n);
    return Person{std::string(key), name.value_or("Speaker " + std::to_string(*n)), initials,
                  "Speaker", diarizedSlot(*n)};
}

std::int64_t slot(std::string_view key) {
    if (key == me) return 0;
    if (const auto n = RoomSpeaker::number(key)) return RoomSpeaker::slot(*n);
    if (const auto n = speakerNumber(key)) return diarizedSlot(*n);
    return 1;
}

// A key missing from the table gets the default Role, which may both merge and receive.
Role role(std::string_view key) {
    for (const auto& reserved : reservedRoles) {
        if (reserved.key == key) return reserved.role;
    }
    return {};
}

bool canReceive(std::string_view key) {
    return role(key).canReceive;
}

bool canMerge(std::string_view key) {
    return role(key).canMerge;
}

// Fills gaps: "s1", "s3" and "r2" give "s2", since room keys take no diarized number.
std::string newSpeakerKey(const std::vector<std::string>& keys) {
    std::unordered_set<std::int64_t> taken;
    for (const std::string& key : keys) {
        if (const auto n = speakerNumber(key)) taken.insert(*n);
    }
    std::int64_t n = 1;
    while (taken.count(n)) ++n;
    return speaker(n);
}

}  // namespace OrvoUI::Model::SpeakerKeys
