#pragma once
// Who spoke when on a meeting's timeline, as fractions of its length, and the
// line being played at a position. Both work on the lines' whole-second
// display times.

#include "OrvoUI/Model/TranscriptLine.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct TimelineSegment {
    std::string speakerID{};
    double start = 0;  // fraction of the length, 0 to 1
    double end = 0;

    // Runs of one speaker: each ends where the next speaker's first line
    // starts, the last at 1. No segments for a length that is not above 0.
    static std::vector<TimelineSegment> from(const std::vector<TranscriptLine>& lines,
                                             double durationSeconds);

    bool operator==(const TimelineSegment&) const = default;
};

// The last line whose display time is at or before `seconds`, in a list in
// transcript order; none before the first line or for an empty list.
std::optional<TranscriptLine> lineAt(const std::vector<TranscriptLine>& lines, double seconds);

// The speaker key of lineAt.
std::optional<std::string> speakerAt(const std::vector<TranscriptLine>& lines, double seconds);

}  // namespace OrvoUI::Model
