#pragma once
// Finds speakers of the call audio who are really the user's own voice leaking
// into it: heard mostly while the user talks on the microphone, and carrying
// no transcript line of their own. Pure, no state.

#include "OrvoPipeline/MappedSpan.h"

#include "OrvoDomain/TimeSpan.h"
#include "OrvoDomain/TranscriptLine.h"

#include <cstdint>
#include <set>
#include <vector>

namespace OrvoPipeline::OwnVoiceBleed {

// The display numbers of spans whose time lies at least minFraction inside
// ownSpeech (any order, may overlap) and that no line, on either track,
// carries as speaker(n). Nothing when minFraction is above 1 or not a number,
// or when ownSpeech is empty.
std::set<std::int64_t> speakers(const std::vector<MappedSpan>& spans,
                                const std::vector<OrvoDomain::TimeSpan>& ownSpeech,
                                const std::vector<OrvoDomain::TranscriptLine>& lines,
                                double minFraction);

}  // namespace OrvoPipeline::OwnVoiceBleed
