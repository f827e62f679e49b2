#pragma once
// The answer to one library search: meetings by title or tag, transcript
// lines, items of current summaries and action items, each with its text cut
// around the match.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoStore {

// A piece of text with at most one highlighted match.
struct Snippet {
    std::string before{};  // the whole text when nothing is highlighted
    std::string hit{};
    std::string after{};
    bool operator==(const Snippet&) const = default;
};

struct MeetingHit {
    std::string meetingID{};
    Snippet snippet{};
    bool operator==(const MeetingHit&) const = default;
};

struct TranscriptHit {
    std::string meetingID{};
    std::string lineID{};
    std::int64_t startMs = 0;
    std::string speakerID{};  // the linked person, else the speaker key
    std::string speakerName{};
    Snippet snippet{};
    double rank = 0;  // bm25, smaller is better
    bool operator==(const TranscriptHit&) const = default;
};

struct SummaryHit {
    std::string meetingID{};
    std::int64_t version = 0;
    std::string sectionTitle{};
    std::optional<std::string> number{};
    std::optional<std::string> priority{};
    Snippet snippet{};
    double rank = 0;
    bool operator==(const SummaryHit&) const = default;
};

struct ActionItemHit {
    std::string itemID{};
    std::string meetingID{};
    Snippet snippet{};
    bool operator==(const ActionItemHit&) const = default;
};

struct SearchResults {
    std::string query{};  // as passed in, not trimmed
    std::vector<MeetingHit> meetings{};
    std::vector<TranscriptHit> transcript{};
    std::int64_t transcriptCount = 0;  // every matching line, not only those listed
    std::vector<SummaryHit> summaries{};
    std::int64_t summaryCount = 0;
    std::vector<ActionItemHit> actionItems{};

    // The counts are not looked at.
    bool isEmpty() const {
        return meetings.empty() && transcript.empty() && summaries.empty() && actionItems.empty();
    }
    bool operator==(const SearchResults&) const = default;
};

}  // namespace OrvoStore
