#pragma once
// Stretches of speech and speaker turns, in seconds.

#include <cstdint>

namespace AudioCommon {

struct SpeechSegment {
    float startTime = 0;
    float endTime = 0;
    // Not clamped: a segment that ends before it starts has a negative length.
    float duration() const { return endTime - startTime; }
};

struct DiarizedSegment {
    float startTime = 0;
    float endTime = 0;
    std::int64_t speakerId = 0;
    float duration() const { return endTime - startTime; }
};

struct ModelMemoryStats {
    std::int64_t weightMemory = 0;  // bytes
    std::int64_t activeMemory = 0;  // bytes
};

}  // namespace AudioCommon
