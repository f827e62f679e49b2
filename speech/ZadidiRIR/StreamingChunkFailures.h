#pragma once
// What both end-to-end streaming sessions do with a chunk the model keeps
// failing on: retried on the next push or finish, but after the third
// failure in a row given up, so the stream (and its sample buffer) is not
// held forever; the caller then confirms the chunk's frames as non-speech.

#include <cstdint>
#include <functional>
#include <string_view>

namespace ZadidiRIR {

class StreamingChunkFailures {
  public:
    static constexpr int failuresBeforeSkipping = 3;

    // Runs the chunk and returns true. A failure is rethrown until it is the
    // third in a row, which is logged once (naming the diarizer, the chunk's
    // first mel frame and its `rows` of non-speech) and returns false.
    bool run(const std::function<void()>& chunk, std::string_view diarizer, std::int64_t melFrame,
             std::int64_t rows);
    void reset() { inARow_ = 0; }

  private:
    int inARow_ = 0;
};

}  // namespace ZadidiRIR
