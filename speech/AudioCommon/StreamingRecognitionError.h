#pragma once
// Failure of a streaming recognition session given audio at the wrong rate.

#include "Error/Error.h"

#include <cstdint>

namespace AudioCommon {

class StreamingRecognitionError : public platform::Error {
  public:
    static StreamingRecognitionError sampleRateMismatch(std::int64_t expected, std::int64_t actual);

    std::int64_t expected() const { return expected_; }
    std::int64_t actual() const { return actual_; }

    bool operator==(const StreamingRecognitionError& other) const {
        return expected_ == other.expected_ && actual_ == other.actual_;
    }

  private:
    StreamingRecognitionError(std::int64_t expected, std::int64_t actual);

    std::int64_t expected_;
    std::int64_t actual_;
};

}  // namespace AudioCommon
