#pragma once
// One block of generated speech audio, the element of a generation stream.

#include <cstdint>
#include <optional>
#include <vector>

namespace AudioCommon {

struct AudioChunk {
    std::vector<float> samples;
    std::int64_t sampleRate = 0;
    std::int64_t frameIndex = 0;
    bool isFinal = false;
    std::optional<double> elapsedTime;
    std::vector<std::int32_t> textTokens;
};

}  // namespace AudioCommon
