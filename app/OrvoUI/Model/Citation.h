#pragma once
// A reference from an answer, a summary item or a search result into one
// transcript line, drawn as a time chip that opens the line.

#include <optional>
#include <string>
#include <utility>

namespace OrvoUI::Model {

struct Citation {
    std::string lineID{};
    std::string time{};  // the line's `time`, or its `shortTime` in the first hour
    std::string meetingID{};
    // Names the source, e.g. the short title of another meeting than the one on screen.
    std::optional<std::string> label{};

    // The meeting is always named: a chip without one would open the wrong meeting.
    Citation(std::string lineID, std::string time, std::string meetingID,
             std::optional<std::string> label = std::nullopt)
        : lineID(std::move(lineID)),
          time(std::move(time)),
          meetingID(std::move(meetingID)),
          label(std::move(label)) {}

    bool operator==(const Citation&) const = default;
};

}  // namespace OrvoUI::Model
