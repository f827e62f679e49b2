#include "OrvoPipeline/OwnVoiceBleed.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace OrvoPipeline::OwnVoiceBleed {

using OrvoDomain::TimeSpan;

namespace {

// Sorted, disjoint spans; touching spans are joined, empty ones skipped.
std::vector<TimeSpan> unionOf(const std::vector<TimeSpan>& spans) {
    // Dropping the empty (and NaN) spans before sorting keeps the sort's
    // comparisons well defined and gives the same order among the rest.
    std::vector<TimeSpan> sorted;
    sorted.reserve(spans.size());
    for (const auto& s : spans) {
        if (s.start < s.end) sorted.push_back(s);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TimeSpan& a, const TimeSpan& b) { return a.start < b.start; });
    std::vector<TimeSpan> merged;
    for (const auto& s : sorted) {
        if (!merged.empty() && s.start <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, s.end);
        } else {
            merged.push_back(s);
        }
    }
    return merged;
}

// How much of span the merged list covers.
double covered(const TimeSpan& span, const std::vector<TimeSpan>& merged) {
    // First merged span ending after the query starts (one ending exactly at
    // the start only touches it).
    std::size_t lo = 0;
    std::size_t hi = merged.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (merged[mid].end > span.start) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    double sum = 0;
    for (std::size_t i = lo; i < merged.size() && merged[i].start < span.end; ++i) {
        const double d = std::min(merged[i].end, span.end) - std::max(merged[i].start, span.start);
        if (d > 0) sum += d;
    }
    return sum;
}

}  // namespace

std::set<std::int64_t> speakers(const std::vector<MappedSpan>& spans,
                                const std::vector<TimeSpan>& ownSpeech,
                                const std::vector<OrvoDomain::TranscriptLine>& lines,
                                double minFraction) {
    if (std::isnan(minFraction) || minFraction > 1 || ownSpeech.empty()) return {};
    const std::vector<TimeSpan> merged = unionOf(ownSpeech);

    std::set<std::int64_t> withLines;
    for (const auto& line : lines) {
        if (line.speaker.isSpeaker()) withLines.insert(line.speaker.number());
    }

    struct Time {
        double total = 0;
        double covered = 0;
    };
    std::map<std::int64_t, Time> times;
    for (const auto& m : spans) {
        Time& t = times[m.display];
        t.total += m.span.duration();
        t.covered += covered(m.span, merged);
    }

    std::set<std::int64_t> result;
    for (const auto& [display, t] : times) {
        if (t.total > 0 && !withLines.contains(display) && t.covered / t.total >= minFraction)
            result.insert(display);
    }
    return result;
}

}  // namespace OrvoPipeline::OwnVoiceBleed
