#pragma once
// Stable display numbers for the unified engine's speaker ids within one
// recording: assigned on first sight, never taken back; numbers reserved for
// keys the session makes itself are never handed to an id later.

#include "OrvoDomain/SpeakerIdentity.h"
#include "OrvoDomain/TranscriptLine.h"
#include "OrvoUI/Model/SpeakerPresence.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OrvoCapture {

struct UnifiedSpeakerLabels {
    std::map<std::int64_t, std::int64_t> numbers;  // unified id -> display number
    std::int64_t reserved = 0;                     // last pseudo id of a reservation

    std::optional<std::int64_t> number(std::int64_t id) const;
    // "s" and the id's number; a new id takes the smallest free number.
    std::string key(std::int64_t id, bool isMe);
    // The line's unified id, else its speaker number; none for me and
    // unknown lines without an id.
    std::optional<std::string> key(const OrvoDomain::TranscriptLine& line);
    std::int64_t reserveNumber(const std::set<std::int64_t>& avoiding);
    // One roster entry per identity, by id; assigns no numbers (unseen ids
    // get the empty key).
    std::vector<OrvoUI::Model::MeetingSpeakerInfo> apply(
        const std::vector<OrvoDomain::SpeakerIdentity>& identities) const;

    bool operator==(const UnifiedSpeakerLabels&) const = default;
};

}  // namespace OrvoCapture
