/*
 * Adds up each display number's overlap with the span and accepts the largest only if it covers
 * enough of it.
 */
#include "OrvoPipeline/SpeakerMatcher.h"

#include <algorithm>
#include <map>

namespace OrvoPipeline::SpeakerMatcher {

OrvoDomain::SpeakerLabel speaker(const OrvoDomain::TimeSpan& span,
                                 const std::vector<MappedSpan>& mapped, double minFraction) {
    if (mapped.empty()) return OrvoDomain::SpeakerLabel::unknown();
    std::map<std::int64_t, double> totals;  // ascending, so the lower number wins ties
    for (const auto& m : mapped) totals[m.display] += m.span.overlap(span);

    // Dereferencing is valid because a non-empty mapping leaves at least one total.
    auto best = totals.begin();
    for (auto it = totals.begin(); it != totals.end(); ++it) {
        if (it->second > best->second) best = it;
    }
    if (!(best->second > 0)) return OrvoDomain::SpeakerLabel::unknown();
    // With a fraction of 0.2 a 10 s span needs 2 s of overlap; the floor keeps the requirement
    // above zero for a span without length.
    const double required = minFraction * std::max(span.duration(), 0.001);
    if (best->second >= required) return OrvoDomain::SpeakerLabel::speaker(best->first);
    return OrvoDomain::SpeakerLabel::unknown();
}

}  // namespace OrvoPipeline::SpeakerMatcher
