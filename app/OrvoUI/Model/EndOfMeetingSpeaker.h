#pragma once
// One row of the end-of-meeting sheet that asks who spoke: the speaker's
// caption, a sample of what they said and their name, with the rules the
// sheet applies to what the user types.

#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Model {

struct EndOfMeetingSpeaker {
    std::string speakerID{};
    std::string label{};  // "You", "Room 2 · mic", "Speaker 3 · remote", ...
    std::int64_t lineCount = 0;
    std::string sample{};  // the longest line, without filler words
    std::string name{};    // the display name, a default such as "Speaker 3" included
    bool isMe = false;
    bool isUnnamed = false;  // never for "me" and "unknown"

    const std::string& id() const { return speakerID; }

    // Rows for the lines' speakers ("pending" lines left out), "me" first,
    // then in order of first appearance.
    static std::vector<EndOfMeetingSpeaker> from(
        const std::vector<TranscriptLine>& lines,
        const std::function<std::string(const std::string&)>& displayName,
        const std::function<bool(const std::string&)>& isUnnamed,
        const std::function<std::optional<SpeakerPresence>(const std::string&)>& presence);

    // The name the row will receive: "Me" for the user, none for "unknown",
    // else the trimmed typed text, else the row's name unless unnamed.
    std::optional<std::string> effectiveName(const std::optional<std::string>& typed) const;

    // The merges that naming the rows will make: a row whose name key was
    // claimed by an earlier row merges into it, unless kept separate or it
    // is the user. Pairs are (source, target), in row order.
    static std::vector<std::pair<EndOfMeetingSpeaker, EndOfMeetingSpeaker>> plannedMerges(
        const std::vector<EndOfMeetingSpeaker>& rows,
        const std::map<std::string, std::string>& typed, const std::set<std::string>& keepSeparate);

    // "ME", "R3", "S12", or the first letters of the first and last words.
    std::string initials() const;

    bool operator==(const EndOfMeetingSpeaker&) const = default;
};

}  // namespace OrvoUI::Model
