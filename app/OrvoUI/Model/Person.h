#pragma once
// A person as the app shows one beside a speaker or in lists, an entry of the
// people directory, and the state of a person's enrolled voice.

#include "OrvoUI/Model/RawValues.h"

#include <cstdint>
#include <string>

namespace OrvoUI::Model {

struct Person {
    std::string id{};  // a library person id, or a speaker key for a speaker's person
    std::string name{};
    std::string initials{};
    std::string role{};
    std::int64_t slot = 1;  // colour slot: 0 is the user, 1 and up speaker colours

    bool isMe() const { return slot == 0; }

    bool operator==(const Person&) const = default;
};

enum class VoiceProfile { enrolled, learning, none };

constexpr auto rawValueTable(VoiceProfile) {
    return platform::rawValues<VoiceProfile>({
        {VoiceProfile::enrolled, "Enrolled"},
        {VoiceProfile::learning, "Learning"},
        {VoiceProfile::none, "No profile"},
    });
}

struct PersonSummary {
    std::string personID{};
    VoiceProfile voice = VoiceProfile::none;
    std::int64_t meetingCount = 0;

    const std::string& id() const { return personID; }

    bool operator==(const PersonSummary&) const = default;
};

}  // namespace OrvoUI::Model
