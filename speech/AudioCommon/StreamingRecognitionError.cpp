/*
 * Turns two sample rates into an error whose message text is fixed at construction, while the
 * numbers stay readable and comparable.
 */
#include "AudioCommon/StreamingRecognitionError.h"

#include <string>

namespace AudioCommon {

// Expected comes first: (16000, 48000) reads "expects 16000 Hz audio, received 48000 Hz".
StreamingRecognitionError::StreamingRecognitionError(std::int64_t expected, std::int64_t actual)
    : platform::Error("Streaming recognizer expects " + std::to_string(expected) +
                      " Hz audio, received " + std::to_string(actual) + " Hz"),
      expected_(expected),
      actual_(actual) {}

// Doesn't compare the rates; callers decide there is a mismatch.
StreamingRecognitionError StreamingRecognitionError::sampleRateMismatch(std::int64_t expected,
                                                                        std::int64_t actual) {
    return StreamingRecognitionError(expected, actual);
}

}  // namespace AudioCommon
