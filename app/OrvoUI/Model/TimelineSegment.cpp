/*
 * Merges transcript lines into speaker runs along a timeline, and finds the line playing at a
 * position by binary search. Only the merge sorts its input; the lookups trust the order they are
 * given.
 */
#include "OrvoUI/Model/TimelineSegment.h"

#include <algorithm>

namespace OrvoUI::Model {

std::vector<TimelineSegment> TimelineSegment::from(const std::vector<TranscriptLine>& lines,
                                                   double durationSeconds) {
    std::vector<TimelineSegment> segments;
    if (!(durationSeconds > 0)) return segments;  // also not a number

    std::vector<std::pair<std::int64_t, const TranscriptLine*>> sorted;
    sorted.reserve(lines.size());
    for (const TranscriptLine& line : lines) sorted.emplace_back(line.seconds(), &line);
    // Stable, so lines sharing a whole second keep their transcript order and the runs come out
    // the same each time.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Clamped at 1, since a line may be timed past the given length. With a length of 100,
        // speaker A at 0 and 10 and B at 40 give A 0 to 0.4 and B 0.4 to 1.
        const double start = std::min(static_cast<double>(sorted[i].first) / durationSeconds, 1.0);
        const double endCandidate =
            i + 1 < sorted.size()
                ? std::min(static_cast<double>(sorted[i + 1].first) / durationSeconds, 1.0)
                : 1.0;
        const std::string& speaker = sorted[i].second->speakerID;
        if (!segments.empty() && segments.back().speakerID == speaker) {
            segments.back().end = std::max(segments.back().end, endCandidate);
        } else {
            segments.push_back({speaker, start, std::max(endCandidate, start)});
        }
    }
    return segments;
}

std::optional<TranscriptLine> lineAt(const std::vector<TranscriptLine>& lines, double seconds) {
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(lines.size()) - 1;
    const TranscriptLine* best = nullptr;
    // `best` holds the latest line found at or before `seconds`. A match moves the search right,
    // so of several lines in the same second the last wins.
    while (low <= high) {
        const std::ptrdiff_t middle = (low + high) / 2;
        const TranscriptLine& line = lines[static_cast<std::size_t>(middle)];
        if (static_cast<double>(line.seconds()) <= seconds) {
            best = &line;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

std::optional<std::string> speakerAt(const std::vector<TranscriptLine>& lines, double seconds) {
    const auto line = lineAt(lines, seconds);
    if (!line) return std::nullopt;
    return line->speakerID;
}

}  // namespace OrvoUI::Model
