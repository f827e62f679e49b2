/*
 * Greedy decoding of several audio clips that share one text prompt. prefillPrompt() runs the
 * prompt with a clip's audio spliced in and yields the first logits and a key/value cache; each
 * later step feeds back the token just picked, along with that cache. generateLockStep() keeps a
 * cache for each clip, so clips may differ in length and fail on their own. generateMergedCache()
 * joins the caches into one batch, which requires clips of equal length and lets an exception end
 * the whole call.
 */
#include "Qwen3ASR/Qwen3BatchDecoding.h"

#include "AudioCommon/AudioLog.h"
#include "Error/ExceptionTypeName.h"
#include "Error/ProgrammingError.h"
#include "MLXCommon/GrowingTensor.h"

#include <algorithm>
#include <optional>

namespace Qwen3ASR {

namespace {

// Flattens everything it is given, so the logits must belong to a single position of a single
// clip; with more rows the index would run past the vocabulary. The span points into flat, which
// has to stay alive during the call.
std::int32_t argMaxOf(const at::Tensor& logits) {
    const at::Tensor flat = logits.reshape({-1}).to(at::kFloat).contiguous();
    return argMax(std::span<const float>(flat.data_ptr<float>(), flat.numel()));
}

// From [B, L, H] to [B, H]. L must be at least 1.
at::Tensor lastPosition(const at::Tensor& hidden) {
    return hidden.select(1, hidden.size(1) - 1);
}

}  // namespace

// The audio rows replace the embeddings of a run of placeholder tokens between prefix and suffix.
// With 3 prefix ids, 33 audio rows and 5 suffix ids, total is 41 and the suffix is read from
// position 36. audio.embeds must really hold seqLen rows, as the concatenation would accept
// another number without complaint.
Prefill prefillPrompt(const RecognizerTextDecoding& decoder, const PromptTokenIds& prompt,
                      const AudioEmbedding& audio) {
    std::vector<std::int32_t> ids = prompt.prefix;
    ids.insert(ids.end(), static_cast<std::size_t>(audio.seqLen), Qwen3ASRTokens::audioTokenId);
    ids.insert(ids.end(), prompt.suffix.begin(), prompt.suffix.end());
    const std::int64_t before = static_cast<std::int64_t>(prompt.prefix.size());
    const std::int64_t total = static_cast<std::int64_t>(ids.size());
    const at::Tensor promptEmbeds = decoder.embeddings(at::tensor(ids, at::kInt).unsqueeze(0));
    const at::Tensor joined =
        at::cat({promptEmbeds.narrow(1, 0, before), audio.embeds.to(promptEmbeds.scalar_type()),
                 promptEmbeds.narrow(1, before + audio.seqLen, total - before - audio.seqLen)},
                1);
    // No cache goes in, so the prompt starts a fresh sequence; the cache that comes out covers all
    // its positions.
    DecoderOutput out = decoder.decode(joined, nullptr);
    // Just the last position predicts the next token, so logits for the rest of the prompt are not
    // computed.
    return {decoder.logits(lastPosition(out.hidden)), std::move(out.cache)};
}

// Dimension 2 of a cached tensor counts positions. A prompt of 41 with at most 100 steps sets the
// limit to 141. Without a step limit or a filled cache no limit is set here, and step() calls
// makeRoom() for a positive limit alone.
CachedDecodingSteps::CachedDecodingSteps(const RecognizerTextDecoding& decoder, KVCache cache,
                                         std::int64_t stepsAtMost)
    : decoder_(decoder), cache_(std::move(cache)) {
    if (stepsAtMost > 0 && !cache_.empty() && cache_[0].first.defined()) {
        positionsAtMost_ = cache_[0].first.size(2) + stepsAtMost;
    }
}

// Caps the last growth of the cache. With a limit of 141 and a full buffer of 82 positions,
// doubling would reserve 164, so the tensor is copied into room for 141 instead. At 41 positions
// doubling gives 82, within the limit, and the tensor is left alone, as is one that still has
// spare capacity.
void CachedDecodingSteps::makeRoom() {
    for (auto& [keys, values] : cache_) {
        for (at::Tensor* t : {&keys, &values}) {
            const std::int64_t held = t->defined() ? t->size(2) : 0;
            // Only where doubling would give more room than the steps need.
            if (held == 0 || held >= positionsAtMost_ || MLXCommon::growingCapacity(*t, 2) > held ||
                2 * held <= positionsAtMost_) {
                continue;
            }
            *t = MLXCommon::growingCopy(*t, 2, positionsAtMost_);
        }
    }
}

// token is the id picked from the previous logits and is not yet in the cache. Room is made before
// decoding, because decoding is what extends the cache. The result is the logits for the token
// that follows.
at::Tensor CachedDecodingSteps::step(std::int32_t token) {
    if (positionsAtMost_ > 0) makeRoom();
    DecoderOutput out =
        decoder_.decode(decoder_.embeddings(at::full({1, 1}, token, at::kInt)), &cache_);
    cache_ = std::move(out.cache);
    return decoder_.logits(lastPosition(out.hidden));
}

namespace {

// True for an empty list as well; both callers return earlier when there are no clips.
bool allOf(const std::vector<bool>& flags) {
    return std::all_of(flags.begin(), flags.end(), [](bool flag) { return flag; });
}

// Appends every unfinished row's id; the end token ends the row and is kept.
void readStep(const std::vector<std::int32_t>& ids, std::vector<bool>& finished,
              std::vector<std::vector<std::int32_t>>& outputs) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // A finished row's entry in ids may be stale or meaningless, so it must be skipped before
        // it is read.
        if (finished[i]) continue;
        outputs[i].push_back(ids[i]);
        if (ids[i] == Qwen3ASRTokens::eosTokenId) finished[i] = true;
    }
}

// A clip whose decoding failed ends with no ids, as a lone clip's failed
// transcription gives no text; the clips beside it go on.
void dropFailedClip(std::size_t clip, const std::exception& error, std::vector<bool>& finished,
                    std::vector<std::vector<std::int32_t>>& outputs) {
    // The error's own text may quote tensor contents; its kind is enough.
    AudioCommon::AudioLog::inference().error("Qwen3ASR batch decoding of clip {} failed ({})",
                                             platform::pub(clip),
                                             platform::pub(platform::exceptionTypeName(error)));
    // Marking the clip finished keeps readStep() from adding ids again and the decoding loop from
    // touching its steps.
    finished[clip] = true;
    outputs[clip].clear();
}

}  // namespace

// Returns at most maxTokens ids a clip, the end token included, in the order of clips. A failed
// clip's list is empty.
std::vector<std::vector<std::int32_t>> generateLockStep(const RecognizerTextDecoding& decoder,
                                                        const PromptTokenIds& prompt,
                                                        const std::vector<AudioEmbedding>& clips,
                                                        std::int64_t maxTokens) {
    const std::size_t n = clips.size();
    std::vector<std::vector<std::int32_t>> outputs(n);
    if (n == 0 || maxTokens < 1) return outputs;
    // An entry stays empty when its clip's prefill fails; the finished flag guards every later
    // access.
    std::vector<std::optional<CachedDecodingSteps>> steps(n);
    std::vector<std::int32_t> current(n);
    std::vector<bool> finished(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        try {
            Prefill first = prefillPrompt(decoder, prompt, clips[i]);
            current[i] = argMaxOf(first.logits);
            steps[i].emplace(decoder, std::move(first.cache));
        } catch (const std::exception& error) {
            dropFailedClip(i, error, finished, outputs);
        }
    }
    for (std::int64_t s = 0;; ++s) {
        // Reading comes before the limit test, so the last pick is kept and no step is run whose
        // result would be thrown away: maxTokens = 3 reads three times and decodes twice after the
        // prefill.
        readStep(current, finished, outputs);
        if (s + 1 >= maxTokens || allOf(finished)) break;
        // On the CPU nothing overlaps the host's read, so an ended clip's
        // step is simply not run: its ids and cache stay as they are.
        for (std::size_t i = 0; i < n; ++i) {
            if (finished[i]) continue;
            try {
                current[i] = argMaxOf(steps[i]->step(current[i]));
            } catch (const std::exception& error) {
                dropFailedClip(i, error, finished, outputs);
                // Frees the failed clip's cache while the others go on.
                steps[i].reset();
            }
        }
    }
    return outputs;
}

std::vector<std::vector<std::int32_t>> generateMergedCache(const RecognizerTextDecoding& decoder,
                                                           const PromptTokenIds& prompt,
                                                           const std::vector<AudioEmbedding>& clips,
                                                           std::int64_t maxTokens) {
    const std::size_t n = clips.size();
    std::vector<std::vector<std::int32_t>> outputs(n);
    if (n == 0 || maxTokens < 1) return outputs;
    for (const AudioEmbedding& clip : clips) {
        // The caches are joined without padding or a mask. The prompt is shared, so equal audio
        // lengths mean equal position counts, which the concatenation needs.
        if (clip.seqLen != clips.front().seqLen) {
            platform::programmingError("a merged-cache batch holds clips of unequal length");
        }
    }
    std::vector<std::int32_t> current(n);
    std::vector<KVCache> caches(n);
    for (std::size_t i = 0; i < n; ++i) {
        Prefill first = prefillPrompt(decoder, prompt, clips[i]);
        current[i] = argMaxOf(first.logits);
        caches[i] = std::move(first.cache);
    }
    KVCache merged(caches.front().size());
    for (std::size_t layer = 0; layer < merged.size(); ++layer) {
        std::vector<at::Tensor> keys, values;
        for (const KVCache& cache : caches) {
            keys.push_back(cache[layer].first);
            values.push_back(cache[layer].second);
        }
        // Joins along the batch dimension, so row i of every layer belongs to clip i, the same
        // order as current and outputs.
        merged[layer] = {at::cat(keys, 0), at::cat(values, 0)};
    }
    // The concatenated tensors are copies; keeping the separate caches would hold the prompt's
    // keys and values twice.
    caches.clear();
    std::vector<bool> finished(n, false);
    for (std::int64_t s = 0;; ++s) {
        readStep(current, finished, outputs);
        if (s + 1 >= maxTokens || allOf(finished)) break;
        // Finished rows are fed on too, because the merged cache needs a token for every row;
        // readStep() ignores what they produce.
        const at::Tensor ids = at::tensor(current, at::kInt).unsqueeze(1);  // [N, 1]
        DecoderOutput out = decoder.decode(decoder.embeddings(ids), &merged);
        merged = std::move(out.cache);
        const at::Tensor last = lastPosition(out.hidden);  // [N, H]
        for (std::size_t j = 0; j < n; ++j) {
            // One row at a time, since argMaxOf() flattens its input; narrow keeps the [1, H]
            // shape that the prefill's logits call also uses.
            current[j] = argMaxOf(decoder.logits(last.narrow(0, static_cast<std::int64_t>(j), 1)));
        }
    }
    return outputs;
}

}  // namespace Qwen3ASR
