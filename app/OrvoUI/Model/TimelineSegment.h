#pragma once
// A stretch of one speaker on a meeting's timeline, as fractions of its length.

#include <string>

namespace OrvoUI::Model {

struct TimelineSegment {
    std::string speakerID{};
    double start = 0;  // fraction of the length, 0 to 1
    double end = 0;

    bool operator==(const TimelineSegment&) const = default;
};

}  // namespace OrvoUI::Model
