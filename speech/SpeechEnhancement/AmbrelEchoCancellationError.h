#pragma once
// Every failure of the echo canceller that is not a speech-model error: bad
// input streams, a bad frontend archive, a refused native filter, a model
// output of the wrong shape. Cases compare equal with their payloads.

#include "Error/Error.h"

#include <cstdint>
#include <string>

namespace SpeechEnhancement {

class AmbrelEchoCancellationError : public platform::Error {
  public:
    enum class Kind {
        invalidSampleRate,
        mismatchedStreamLengths,
        invalidFrameLength,
        nonFiniteSamples,
        missingFrontendArray,
        invalidFrontendArray,
        nonFiniteFrontendArray,
        invalidControllerWeightCount,
        missingModelOutput,
        invalidModelOutputCount,
        frontendInitializationFailed,
        frontendDelayEstimationFailed,
        frontendProcessingFailed,
        fftInitializationFailed,
    };

    static AmbrelEchoCancellationError invalidSampleRate(std::int64_t rate);
    static AmbrelEchoCancellationError mismatchedStreamLengths(std::int64_t microphone,
                                                               std::int64_t reference);
    // `stream` is "Microphone" or "Playback reference".
    static AmbrelEchoCancellationError invalidFrameLength(std::string stream, std::int64_t expected,
                                                          std::int64_t actual);
    static AmbrelEchoCancellationError nonFiniteSamples(std::string stream);
    static AmbrelEchoCancellationError missingFrontendArray(std::string name);
    static AmbrelEchoCancellationError invalidFrontendArray(std::string name, std::int64_t expected,
                                                            std::int64_t actual);
    static AmbrelEchoCancellationError nonFiniteFrontendArray(std::string name);
    static AmbrelEchoCancellationError invalidControllerWeightCount(std::int64_t expected,
                                                                    std::int64_t actual);
    static AmbrelEchoCancellationError missingModelOutput(std::string name);
    static AmbrelEchoCancellationError invalidModelOutputCount(std::int64_t expected,
                                                               std::int64_t actual);
    static AmbrelEchoCancellationError frontendInitializationFailed();
    static AmbrelEchoCancellationError frontendDelayEstimationFailed();
    static AmbrelEchoCancellationError frontendProcessingFailed();
    static AmbrelEchoCancellationError fftInitializationFailed();

    Kind kind() const { return kind_; }
    // The stream or array name, where the case has one.
    const std::string& name() const { return name_; }
    // invalidSampleRate: the rate. mismatchedStreamLengths: the microphone's
    // length. The counted cases: the expected count.
    std::int64_t first() const { return first_; }
    // mismatchedStreamLengths: the reference's length. The counted cases: the
    // actual count.
    std::int64_t second() const { return second_; }

    friend bool operator==(const AmbrelEchoCancellationError& a,
                           const AmbrelEchoCancellationError& b) {
        return a.kind_ == b.kind_ && a.name_ == b.name_ && a.first_ == b.first_ &&
               a.second_ == b.second_;
    }

  private:
    AmbrelEchoCancellationError(Kind kind, std::string name, std::int64_t first,
                                std::int64_t second, const std::string& text);

    Kind kind_;
    std::string name_;
    std::int64_t first_ = 0;
    std::int64_t second_ = 0;
};

}  // namespace SpeechEnhancement
