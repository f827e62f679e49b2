#pragma once
// The speech level of a stretch of audio in dBFS: the 80th percentile of its
// frame levels, so pauses between words do not pull it down.

#include <span>

namespace OrvoPipeline::SpeechLevel {

// With fewer samples than one frame, the level of all of them (-120 for
// none). Otherwise whole frames only; a shorter remainder is ignored.
// `frame` must be positive.
double dBFS(std::span<const float> samples, int frame);

}  // namespace OrvoPipeline::SpeechLevel
