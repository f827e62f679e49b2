/*
 * Collects detector events into a sorted list of finished speech regions plus at most one open
 * region, and answers time queries against them. observe is the one method that changes this
 * state. The queries rely on the regions being in time order and not overlapping, since they
 * search by binary partition, and they treat the open region as lasting without end.
 */
#include "OrvoPipeline/SpeechRegions.h"

#include <algorithm>
#include <limits>

namespace OrvoPipeline {

using OrvoDomain::DiarizedSpan;
using OrvoDomain::TimeSpan;

void SpeechRegions::observe(const std::vector<VADEvent>& events) {
    for (const auto& event : events) {
        if (const auto* ended = event.ended()) {
            closed.push_back(ended->span);
            openSince.reset();
        } else if (const auto* started = event.started()) {
            // openSince survives across calls, so a region may start in one batch of events and
            // end in another.
            if (!openSince) openSince = started->at;
        }
    }
}

bool SpeechRegions::overlaps(double a, double b, double pad) const {
    // The open region has no end yet, so only its start can rule out an overlap.
    if (openSince && b >= *openSince - pad) return true;
    if (closed.empty()) return false;
    // Regions close in time order, so their ends are sorted.
    const auto first = std::partition_point(closed.begin(), closed.end(),
                                            [&](const TimeSpan& r) { return !(r.end + pad >= a); });
    // Later regions start later still, so checking this one is enough. With regions 2...3 and
    // 8...9 and a pad of 0.5, the query 4...5 finds the second, and 5 < 7.5 means no overlap.
    return first != closed.end() && b >= first->start - pad;
}

std::vector<DiarizedSpan> SpeechRegions::clip(const std::vector<DiarizedSpan>& spans,
                                              double pad) const {
    std::vector<TimeSpan> padded;
    padded.reserve(closed.size() + 1);
    for (const auto& region : closed) padded.push_back({region.start - pad, region.end + pad});
    // Added last to keep the list in time order; the infinite end makes the span's own end the
    // limit.
    if (openSince) padded.push_back({*openSince - pad, std::numeric_limits<double>::infinity()});

    std::vector<DiarizedSpan> out;
    for (const auto& span : spans) {
        auto region = std::partition_point(padded.begin(), padded.end(), [&](const TimeSpan& r) {
            return !(r.end > span.span.start);
        });
        for (; region != padded.end() && region->start < span.span.end; ++region) {
            const double start = std::max(span.span.start, region->start);
            const double end = std::min(span.span.end, region->end);
            if (!(end > start)) continue;
            // Padding can make neighbouring regions overlap: 1...2 and 2.5...4 with pad 0.5 become
            // 0.5...2.5 and 2...4.5, and a span over both comes out as one piece, 0.5...4.5. Only
            // the last piece is compared, so another slot in between prevents joining.
            if (!out.empty() && out.back().slot == span.slot &&
                start - out.back().span.end < 1e-6) {
                // Never shorten what is already there: a span that lies inside
                // an earlier one of the same slot adds nothing.
                out.back().span.end = std::max(out.back().span.end, end);
            } else {
                out.push_back({{start, end}, span.slot});
            }
        }
    }
    return out;
}

double SpeechRegions::totalSeconds() const {
    double total = 0;
    for (const auto& region : closed) total += region.duration();
    return total;
}

}  // namespace OrvoPipeline
