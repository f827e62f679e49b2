#pragma once
// What a streaming diarizer carries from chunk to chunk so a speaker keeps
// its slot: a FIFO of the newest encoder embeddings, a speaker cache of
// frames chosen to represent each speaker, the model's probabilities of
// both, and a running mean of the embeddings of silent frames.

#include "ZadidiRIR/SortformerConfig.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ZadidiRIR {

// D = fcDModel values per embedding row, K = maxSpeakers per probability row.
struct SortformerStreamingState {
    std::vector<float> spkcache;  // spkcacheLength x D
    std::int64_t spkcacheLength = 0;
    // spkcacheLength x K; absent until the first compression needs them.
    std::optional<std::vector<float>> spkcachePreds;
    std::vector<float> fifo;  // fifoLength x D, oldest first
    std::int64_t fifoLength = 0;
    std::optional<std::vector<float>> fifoPreds;  // fifoLength x K; absent before the first chunk
    std::vector<float> meanSilenceEmbedding;      // D values
    std::int64_t silenceFrameCount = 0;

    // Empty, with the steady-state capacity of both buffers reserved. A
    // non-finite chunk length or an overflowing size stops the process.
    explicit SortformerStreamingState(const SortformerConfig& config);

    // Empty again, keeping the buffers' capacity.
    void reset();

    friend bool operator==(const SortformerStreamingState&,
                           const SortformerStreamingState&) = default;
};

}  // namespace ZadidiRIR
