#pragma once
// The rules that fold one model call into the streaming state: the chunk's
// core frames join the FIFO; an overflowing FIFO moves its oldest frames to
// the speaker cache (feeding the silence estimate); an overflowing cache is
// compressed back to capacity by per-speaker scores and a top-k selection
// that keeps room for silence rows.

#include "ZadidiRIR/SortformerConfig.h"
#include "ZadidiRIR/SortformerStreamingState.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ZadidiRIR {

struct SortformerStateUpdater {
    struct Update {
        // Probabilities of the chunk's core frames (K per frame): what the
        // caller confirms.
        std::vector<float> chunkPreds;
        // Of the right-context frames; provisional.
        std::vector<float> rightContextPreds;
    };

    struct TopK {
        std::vector<std::int64_t> indices;  // frame index, 0 when disabled
        std::vector<bool> disabled;
    };

    // Only the cache fields, fcDModel and maxSpeakers are read.
    SortformerConfig config;
    // Used instead of the running silence mean (which then stays as it is);
    // at least fcDModel values.
    std::optional<std::vector<float>> learnedSilenceEmbedding;

    // `chunkEmbs` are the chunk's embeddings (left context, core, right
    // context); `preds` the probabilities of the cache rows given, the FIFO
    // rows given, then the chunk's frames. Contexts are in encoder frames.
    // Slices the output is too short for are taken as empty.
    Update update(SortformerStreamingState& state, std::span<const float> chunkEmbs,
                  std::span<const float> preds, std::int64_t leftContext,
                  std::int64_t rightContext) const;

    // The steps of the cache compression, each on frame-major lists of K
    // values per frame.
    std::vector<float> logPredScores(std::span<const float> preds, std::int64_t frameCount) const;
    std::vector<float> disableLowScores(std::span<const float> preds, std::vector<float> scores,
                                        std::int64_t frameCount, std::int64_t minPos) const;
    // The k highest scores over every (speaker, frame), descending, equal
    // scores by speaker-major flat index; returned sorted by that index, so
    // grouped by speaker. −∞ picks and the last S frames come back disabled.
    TopK topKIndices(std::span<const float> scores, std::int64_t frameCount, std::int64_t k) const;
    // Per speaker, adds `scale` to its k best finite scores.
    void boostTopK(std::vector<float>& scores, std::int64_t frameCount, std::int64_t k,
                   float scale) const;

  private:
    void updateSilenceProfile(SortformerStreamingState& state, std::span<const float> embs,
                              std::span<const float> preds, std::int64_t frameCount) const;
    void compressSpkcache(SortformerStreamingState& state) const;
};

}  // namespace ZadidiRIR
