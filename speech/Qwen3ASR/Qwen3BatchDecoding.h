#pragma once
// The recognizer's decoding over a narrow text decoder interface (embedding,
// a cached decoder call, the output head): the prefill of one prompt with its
// audio rows, the one-token steps after it, and the two batch loops, lock-step
// with one cache per clip and the merged cache of clips of equal length.

#include "Qwen3ASR/Qwen3Decoding.h"
#include "Qwen3ASR/Qwen3TextModel.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <vector>

namespace Qwen3ASR {

// One encoded clip: embeds [1, seqLen, hiddenSize].
struct AudioEmbedding {
    at::Tensor embeds;
    std::int64_t seqLen = 0;
};

class RecognizerTextDecoding {
  public:
    virtual ~RecognizerTextDecoding() = default;
    // Ids [B, L] -> [B, L, hiddenSize].
    virtual at::Tensor embeddings(const at::Tensor& ids) const = 0;
    // Without a mask: causal over a prompt, none for one new token.
    virtual DecoderOutput decode(const at::Tensor& inputsEmbeds, const KVCache* cache) const = 0;
    // Hidden states [..., hiddenSize] -> logits [..., vocabulary].
    virtual at::Tensor logits(const at::Tensor& hidden) const = 0;
};

// The recognizer's own quantized decoder with its tied head.
class QuantizedTextDecoding final : public RecognizerTextDecoding {
  public:
    explicit QuantizedTextDecoding(const QuantizedTextModel& model) : model_(model) {}
    at::Tensor embeddings(const at::Tensor& ids) const override { return model_.embeddings(ids); }
    DecoderOutput decode(const at::Tensor& inputsEmbeds, const KVCache* cache) const override {
        return model_.decode(inputsEmbeds, std::nullopt, cache);
    }
    at::Tensor logits(const at::Tensor& hidden) const override {
        return model_.embedTokens().asLinear(hidden);
    }

  private:
    const QuantizedTextModel& model_;
};

struct Prefill {
    at::Tensor logits;  // of the prompt's last position
    KVCache cache;
};

// The prompt's prefix, the audio rows in place of seqLen placeholders, the
// suffix, run with no cache.
Prefill prefillPrompt(const RecognizerTextDecoding& decoder, const PromptTokenIds& prompt,
                      const AudioEmbedding& audio);

// The decoder with one clip's cache, a token at a time. Given how many steps
// it will be asked for at most, a full cache grows to hold them, where it
// would double: after a 30 s prompt, 512 positions held, a 128-token answer
// made it room for 1024, 60 MB more for the 0.6B model.
class CachedDecodingSteps final : public DecodingSteps {
  public:
    CachedDecodingSteps(const RecognizerTextDecoding& decoder, KVCache cache,
                        std::int64_t stepsAtMost = 0);
    at::Tensor step(std::int32_t token) override;

  private:
    void makeRoom();

    const RecognizerTextDecoding& decoder_;
    KVCache cache_;
    std::int64_t positionsAtMost_ = 0;  // none known: 0
};

// Greedy ids of every clip, at most maxTokens each, the end token kept. Each
// step runs the decoder once for every clip not yet ended; an ended clip's
// ids and cache are left as they are. A clip whose prefill or step fails
// ends with no ids (the failure logged); the others decode on.
std::vector<std::vector<std::int32_t>> generateLockStep(const RecognizerTextDecoding& decoder,
                                                        const PromptTokenIds& prompt,
                                                        const std::vector<AudioEmbedding>& clips,
                                                        std::int64_t maxTokens);

// The same for clips of one encoded length (unequal ones stop the process):
// each prefilled alone, then one decoder call per step over their caches
// joined on the batch axis. Ended rows are computed on and their ids ignored.
std::vector<std::vector<std::int32_t>> generateMergedCache(const RecognizerTextDecoding& decoder,
                                                           const PromptTokenIds& prompt,
                                                           const std::vector<AudioEmbedding>& clips,
                                                           std::int64_t maxTokens);

}  // namespace Qwen3ASR
