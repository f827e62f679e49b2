#pragma once
// Which display number speaks during a time span, such as a transcript line's.

#include "OrvoPipeline/MappedSpan.h"

#include "OrvoDomain/SpeakerLabel.h"
#include "OrvoDomain/TimeSpan.h"

#include <vector>

namespace OrvoPipeline::SpeakerMatcher {

// speaker(n) for the display number with the largest summed overlap (the
// lower number between equals) when that overlap is positive and at least
// minFraction of the span's duration (floored at 1 ms); otherwise unknown.
// Never me.
OrvoDomain::SpeakerLabel speaker(const OrvoDomain::TimeSpan& span,
                                 const std::vector<MappedSpan>& mapped, double minFraction);

}  // namespace OrvoPipeline::SpeakerMatcher
