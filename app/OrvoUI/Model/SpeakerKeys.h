#pragma once
// The speaker key scheme of a meeting: "me" (the user), "pending" (not
// settled yet), "unknown" (no speaker found), "s1", "s2", ... (diarized
// speakers) and "r1", "r2", ... (room voices). Keys compare exactly.

#include "OrvoUI/Model/Person.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::SpeakerKeys {

inline constexpr std::string_view me = "me";
inline constexpr std::string_view pending = "pending";
inline constexpr std::string_view unknown = "unknown";

// "s" and the number, unchecked (0 gives "s0", which has no number).
std::string speaker(std::int64_t number);

// n of an "s" key when the rest reads as an integer above 0 ("s07" 7, "s+2"
// 2; "s0", "s-2", "S1", "s1a" none).
std::optional<std::int64_t> speakerNumber(std::string_view key);

// "Me", "Identifying…", "Unknown speaker", "Speaker n", "Room n"; none for
// other keys.
std::optional<std::string> defaultName(std::string_view key);

// The person shown for a key, with the given name where the key takes one;
// none for keys outside the scheme.
std::optional<Person> person(std::string_view key, const std::optional<std::string>& name);

// 0 for the user; diarized speakers count up from 1, room voices down from 8;
// 1 for every other key.
std::int64_t slot(std::string_view key);

// What a key's speaker may take part in, in menus and in speaker edits.
struct Role {
    bool offered = true;           // counted and offered as a choice
    bool offeredFirst = false;     // offered ahead of the others, even without lines
    bool canMerge = true;          // may be merged away into another speaker
    bool canReceive = true;        // may take lines, and speakers merged into it
    bool mergeMovesLines = false;  // merged away, its lines are moved instead

    bool operator==(const Role&) const = default;
};

struct ReservedRole {
    std::string_view key;
    Role role;
};

// The reserved keys; every other key (diarized, room, a person) has the
// default Role.
inline constexpr std::array<ReservedRole, 3> reservedRoles{{
    {me, {.offeredFirst = true, .canMerge = false}},
    {pending, {.offered = false, .canMerge = false, .canReceive = false}},
    {unknown, {.offered = false, .canReceive = false, .mergeMovesLines = true}},
}};

Role role(std::string_view key);

// Whether lines may be moved to the key and speakers merged into it.
bool canReceive(std::string_view key);
// Whether the key's speaker may be merged away into another.
bool canMerge(std::string_view key);

// The first diarized key whose number none of `keys` has.
std::string newSpeakerKey(const std::vector<std::string>& keys);

}  // namespace OrvoUI::Model::SpeakerKeys
