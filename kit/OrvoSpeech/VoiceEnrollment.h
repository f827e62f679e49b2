#pragma once
// Turns a recording of the user speaking alone into a voiceprint: the
// window analyzer's embedding of the clearest speaker of each 10 s window,
// weighted by that speaker's seconds of clean speech.

#include "MLXCommon/CoreMLLoader.h"
#include "OrvoDomain/Voiceprint.h"
#include "OrvoPipeline/SpeakerWindowAnalyzer.h"

#include "Error/Error.h"

#include <cstdint>
#include <span>
#include <vector>

namespace OrvoSpeech::VoiceEnrollment {

inline constexpr double minimumSpeechSeconds = 8.0;

class Failure : public platform::Error {
  public:
    enum class Kind { notEnoughSpeech };

    // "only 7.4 s of clear speech (need 8 s): record again, closer to the mic".
    static Failure notEnoughSpeech(double seconds);

    Kind kind() const { return Kind::notEnoughSpeech; }
    double seconds() const { return seconds_; }

  private:
    Failure(double seconds, const std::string& text) : platform::Error(text), seconds_(seconds) {}
    double seconds_;
};

// Starts of the non-overlapping 10 s windows of `sampleCount` 16 kHz
// samples, plus one ending at the audio's end when at least 3 s are left
// over; shorter audio gets one window at 0.
std::vector<std::int64_t> windowStarts(std::int64_t sampleCount);

// Samples at any rate (a rate that cannot be converted is the resampler's
// error). Throws Failure below minimumSpeechSeconds, or the analyzer's error.
OrvoDomain::Voiceprint enroll(std::span<const float> samples, std::int64_t sampleRate,
                              OrvoPipeline::SpeakerWindowAnalyzer& analyzer);

// The Community-1 window analyzer from the speech model cache, then the above.
OrvoDomain::Voiceprint enroll(std::span<const float> samples, std::int64_t sampleRate, bool offline,
                              const MLXCommon::CoreMLLoader& loader);

}  // namespace OrvoSpeech::VoiceEnrollment
