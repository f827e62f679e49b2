#pragma once
// One meeting's excerpt for a question asked across the library: the ids of
// its chosen transcript lines and the meeting's summed relevance.

#include <string>
#include <vector>

namespace OrvoStore {

struct MeetingExcerpt {
    std::string meetingID{};
    std::vector<std::string> lineIDs{};  // in transcript order, each once
    double score = 0;                    // 0 for the latest-lines fallback

    bool operator==(const MeetingExcerpt&) const = default;
};

}  // namespace OrvoStore
