#pragma once
// Speakers heard near the microphone besides the user ("room voices"), keyed
// "r1", "r2", ...: the ids are stored with every meeting beside "me" and the
// diarized "s" keys.

#include "OrvoUI/Model/Person.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Model::RoomSpeaker {

std::string id(std::int64_t number);
// The room number of an id: "r" and a base-10 number above 0 ("r3" gives 3;
// "r", "r0", "R3", "s3" and "r-3" give none).
std::optional<std::int64_t> number(std::string_view id);
inline bool isRoom(std::string_view id) {
    return number(id).has_value();
}
std::string defaultName(std::int64_t number);  // "Room 3"
// Colour slots run 8 down to 1 for rooms 1 to 8, then again from 8.
std::int64_t slot(std::int64_t number);
// The person shown for a room id (none for other ids), with the given name or
// "Room N".
std::optional<Person> person(std::string_view id, const std::optional<std::string>& name);

}  // namespace OrvoUI::Model::RoomSpeaker
