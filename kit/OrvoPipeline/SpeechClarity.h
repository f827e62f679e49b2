#pragma once
// How clear a stretch of speech is: the spread between its loud and quiet
// frames. Close speech has deep gaps between words; distant or reverberant
// speech does not.

#include <span>

namespace OrvoPipeline::SpeechClarity {

// The level at the 0.95 quantile minus the level at the 0.1 quantile of the
// whole frames of `frame` samples (positive); 0 with fewer than 10 frames.
// Frames whose level is not finite are left out.
double dB(std::span<const float> samples, int frame);

}  // namespace OrvoPipeline::SpeechClarity
