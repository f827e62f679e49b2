/*
 * Folds the output of one model call into the FIFO and the speaker cache of the streaming state.
 * Nothing is remembered between calls in the updater itself; the state passed in carries all of
 * it. Embeddings (fcDModel values per row) and predictions (maxSpeakers values per row) are
 * separate flat lists that must stay aligned row by row, so rows are moved in both. Frames pass
 * from chunk to FIFO to cache, and the silence mean is fed on the way, before a compression may
 * need it to fill silence rows.
 */
#include "ZadidiRIR/SortformerStateUpdater.h"

#include "Error/ProgrammingError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZadidiRIR {

namespace {

constexpr float negativeInfinity = -std::numeric_limits<float>::infinity();
constexpr float positiveInfinity = std::numeric_limits<float>::infinity();
constexpr float ln2 = 0.6931472f;
constexpr float twoLn2 = 1.3862944f;

std::size_t at(std::int64_t value) {
    return static_cast<std::size_t>(value);
}

// values[from, to), or empty when the list does not reach `to`.
std::span<const float> sliceOrEmpty(std::span<const float> values, std::int64_t from,
                                    std::int64_t to) {
    // A range that is not fully covered gives nothing at all, not a shortened piece.
    if (from < 0 || to < from || static_cast<std::int64_t>(values.size()) < to) return {};
    return values.subspan(at(from), at(to - from));
}

// A NaN score ranks as −∞, so the orderings below stay total.
float rankable(float score) {
    return std::isnan(score) ? negativeInfinity : score;
}

struct Candidate {
    float value;
    std::int64_t index;
};

// Descending by value; of equal values the smaller index first.
bool ranksBefore(const Candidate& a, const Candidate& b) {
    // The index breaks ties because std::partial_sort is not stable; without it, equal scores
    // could be picked in an unspecified order.
    return a.value > b.value || (a.value == b.value && a.index < b.index);
}

}  // namespace

SortformerStateUpdater::Update SortformerStateUpdater::update(SortformerStreamingState& state,
                                                              std::span<const float> chunkEmbs,
                                                              std::span<const float> preds,
                                                              std::int64_t leftContext,
                                                              std::int64_t rightContext) const {
    const std::int64_t d = config.fcDModel;
    const std::int64_t k = config.maxSpeakers;
    platform::precondition(d > 0 && k > 0,
                           "SortformerStateUpdater: fcDModel and maxSpeakers must be positive");
    platform::precondition(leftContext >= 0 && rightContext >= 0,
                           "SortformerStateUpdater: contexts must not be negative");
    // Both lengths are taken before anything changes, because preds is laid out by the lengths the
    // model was given.
    const std::int64_t ls = state.spkcacheLength;
    const std::int64_t lf = state.fifoLength;
    const auto predCount = static_cast<std::int64_t>(preds.size());

    // The model has scored the FIFO rows again with more context, so its newer values replace the
    // stored ones. With 4 speakers, 10 cache rows and 5 FIFO rows, these are values 40 to 59. When
    // the output is too short, the stored values stay.
    if (lf > 0 && predCount >= k * (ls + lf)) {
        auto view = preds.subspan(at(k * ls), at(k * lf));
        state.fifoPreds = std::vector<float>(view.begin(), view.end());
    }

    const std::int64_t n = static_cast<std::int64_t>(chunkEmbs.size()) / d;
    // With 8 embedding rows, one left and one right context row, 6 core rows remain. The clamp
    // covers a chunk that holds no more than its contexts.
    const std::int64_t core = std::max<std::int64_t>(0, n - leftContext - rightContext);
    const auto coreEmbs = sliceOrEmpty(chunkEmbs, leftContext * d, (leftContext + core) * d);

    // Row range of the core inside preds, after the cache, the FIFO and the left context. With 10
    // cache rows, 5 FIFO rows, left context 1 and 6 core rows, it is [16, 22).
    const std::int64_t b = ls + lf + leftContext;
    const std::int64_t c = b + core;
    Update result;
    const auto chunkPreds = sliceOrEmpty(preds, k * b, k * c);
    const auto rightPreds = sliceOrEmpty(preds, k * c, k * (c + rightContext));
    result.chunkPreds.assign(chunkPreds.begin(), chunkPreds.end());
    result.rightContextPreds.assign(rightPreds.begin(), rightPreds.end());

    state.fifo.insert(state.fifo.end(), coreEmbs.begin(), coreEmbs.end());
    state.fifoLength = lf + core;
    if (state.fifoPreds) {
        state.fifoPreds->insert(state.fifoPreds->end(), chunkPreds.begin(), chunkPreds.end());
    } else {
        state.fifoPreds = result.chunkPreds;
    }

    if (state.fifoLength > config.fifoLen) {
        // Pops at least the overflow and at least one update period, but no more than the FIFO
        // holds. With fifoLen 40, period 30 and 46 rows, the overflow is 6, so 30 rows leave and
        // 16 stay. Moving a whole batch leaves room, so the cache is not touched on every call.
        const std::int64_t pop =
            std::min(state.fifoLength,
                     std::max(config.spkcacheUpdatePeriod, state.fifoLength - config.fifoLen));
        std::vector<float>& fifoPreds = *state.fifoPreds;
        // The popped rows are copied out first, since both the silence mean and the cache need
        // them after the erase below.
        const std::vector<float> popEmbs(state.fifo.begin(), state.fifo.begin() + pop * d);
        // The prediction list can be shorter than the rows it describes, so the count is limited
        // to what is there.
        const auto popPredCount = std::min(at(pop * k), fifoPreds.size());
        const std::vector<float> popPreds(
            fifoPreds.begin(), fifoPreds.begin() + static_cast<std::ptrdiff_t>(popPredCount));
        updateSilenceProfile(state, popEmbs, popPreds, pop);

        state.fifo.erase(state.fifo.begin(), state.fifo.begin() + pop * d);
        fifoPreds.erase(fifoPreds.begin(),
                        fifoPreds.begin() + static_cast<std::ptrdiff_t>(popPredCount));
        state.fifoLength -= pop;

        state.spkcache.insert(state.spkcache.end(), popEmbs.begin(), popEmbs.end());
        state.spkcacheLength += pop;
        // When the cache has no predictions yet, the list is not started here: the earlier rows
        // would have none, and the popped ones would then line up with the wrong embeddings.
        if (state.spkcachePreds) {
            state.spkcachePreds->insert(state.spkcachePreds->end(), popPreds.begin(),
                                        popPreds.end());
        }
        if (state.spkcacheLength > config.spkcacheLen) {
            if (!state.spkcachePreds) {
                // The model's current view of the cache rows it was given,
                // then the rows just moved. A short output leaves zeros, so
                // the rows stay aligned with the cache.
                std::vector<float> created(at(ls * k), 0.0f);
                std::copy_n(preds.begin(), std::min(created.size(), preds.size()), created.begin());
                created.insert(created.end(), popPreds.begin(), popPreds.end());
                state.spkcachePreds = std::move(created);
            }
            compressSpkcache(state);
        }
    }
    return result;
}

// Keeps a running mean of the embeddings of silent frames. With a mean of 2 over 3 frames and a
// new value of 6, the result is (2 * 3 + 6) / 4 = 3, so no past frames need to be stored.
void SortformerStateUpdater::updateSilenceProfile(SortformerStreamingState& state,
                                                  std::span<const float> embs,
                                                  std::span<const float> preds,
                                                  std::int64_t frameCount) const {
    if (learnedSilenceEmbedding || frameCount == 0) return;
    const std::int64_t d = config.fcDModel;
    const std::int64_t k = config.maxSpeakers;
    std::vector<float>& mean = state.meanSilenceEmbedding;
    for (std::int64_t i = 0; i < frameCount; ++i) {
        float sum = 0.0f;
        for (std::int64_t s = 0; s < k && at(i * k + s) < preds.size(); ++s) {
            sum += preds[at(i * k + s)];
        }
        // A frame is silent when its speaker probabilities together stay under the threshold. The
        // negated comparison also skips a frame whose sum is NaN, which would otherwise spoil the
        // mean for good.
        if (!(config.silenceThreshold > sum)) continue;
        const auto c = static_cast<float>(state.silenceFrameCount);
        const auto next = static_cast<float>(state.silenceFrameCount + 1);
        for (std::int64_t j = 0;
             j < d && j < static_cast<std::int64_t>(mean.size()) && at(i * d + j) < embs.size();
             ++j) {
            mean[at(j)] = (mean[at(j)] * c + embs[at(i * d + j)]) / next;
        }
        state.silenceFrameCount += 1;
    }
}

// Scores how clearly each speaker talks alone in each frame. The speaker's own log(1 - p) cancels
// out of the sum, which leaves ln(p) plus ln(1 - q) for every other speaker q, plus ln 2. With two
// speakers at 0.9 and 0.1 the first scores about 0.48; with both at 0.9 it scores about -1.71, so
// overlapped speech falls below zero.
std::vector<float> SortformerStateUpdater::logPredScores(std::span<const float> preds,
                                                         std::int64_t frameCount) const {
    const std::int64_t k = config.maxSpeakers;
    const float tau = config.predScoreThreshold;
    platform::precondition(tau >= 0.0f && tau <= 1.0f,
                           "SortformerStateUpdater: predScoreThreshold must be within [0, 1]");
    platform::precondition(static_cast<std::int64_t>(preds.size()) == frameCount * k,
                           "SortformerStateUpdater: scores need frameCount x maxSpeakers values");
    std::vector<float> logs(preds.size());
    std::vector<float> log1mClipped(preds.size());
    for (std::size_t i = 0; i < preds.size(); ++i) {
        // Keeps extreme probabilities from dominating. With tau 0.25 the logarithms see no less
        // than 0.25 on either side, so a p of 0 or 1 still gives a finite score.
        const float clipped = std::min(std::max(preds[i], 0.0f), 1.0f - tau);
        logs[i] = std::log(std::max(preds[i], tau));
        log1mClipped[i] = std::log1p(-clipped);
    }
    std::vector<float> scores(preds.size());
    for (std::int64_t f = 0; f < frameCount; ++f) {
        float sum = 0.0f;
        for (std::int64_t s = 0; s < k; ++s) sum += log1mClipped[at(f * k + s)];
        for (std::int64_t s = 0; s < k; ++s) {
            const std::size_t i = at(f * k + s);
            scores[i] = ((logs[i] - log1mClipped[i]) + ln2) + sum;
        }
    }
    return scores;
}

// Rules out weak frames by setting them to −∞. A probability of 0.5 or less is always ruled out; a
// score that is not positive is ruled out only when the speaker has at least minPos good frames.
// With minPos 20, a speaker with 25 good frames loses the overlapped ones, while one with 12 keeps
// them. The counts need a full pass first, because they decide over frames that come earlier in
// the list.
std::vector<float> SortformerStateUpdater::disableLowScores(std::span<const float> preds,
                                                            std::vector<float> scores,
                                                            std::int64_t frameCount,
                                                            std::int64_t minPos) const {
    const std::int64_t k = config.maxSpeakers;
    std::vector<std::int64_t> positives(at(k), 0);
    for (std::int64_t f = 0; f < frameCount; ++f) {
        for (std::int64_t s = 0; s < k; ++s) {
            const std::size_t i = at(f * k + s);
            if (preds[i] > 0.5f && scores[i] > 0.0f) ++positives[at(s)];
        }
    }
    for (std::int64_t f = 0; f < frameCount; ++f) {
        for (std::int64_t s = 0; s < k; ++s) {
            const std::size_t i = at(f * k + s);
            // The comparison is negated so that a NaN probability is ruled out too.
            if (!(preds[i] > 0.5f)) {
                scores[i] = negativeInfinity;
            } else if (!(scores[i] > 0.0f) && positives[at(s)] >= minPos) {
                scores[i] = negativeInfinity;
            }
        }
    }
    return scores;
}

// Changes the scores in place, so a second call ranks the values the first one raised. Frames at
// −∞ are not candidates, so a speaker with fewer than k usable frames gets fewer boosts.
void SortformerStateUpdater::boostTopK(std::vector<float>& scores, std::int64_t frameCount,
                                       std::int64_t k, float scale) const {
    const std::int64_t speakers = config.maxSpeakers;
    if (k < 1) return;
    std::vector<Candidate> candidates;
    candidates.reserve(at(frameCount));
    for (std::int64_t s = 0; s < speakers; ++s) {
        candidates.clear();
        for (std::int64_t f = 0; f < frameCount; ++f) {
            const float score = rankable(scores[at(f * speakers + s)]);
            if (score != negativeInfinity) candidates.push_back({score, f});
        }
        const auto picked = std::min(at(k), candidates.size());
        std::partial_sort(candidates.begin(),
                          candidates.begin() + static_cast<std::ptrdiff_t>(picked),
                          candidates.end(), ranksBefore);
        for (std::size_t i = 0; i < picked; ++i) {
            scores[at(candidates[i].index * speakers + s)] += scale;
        }
    }
}

SortformerStateUpdater::TopK SortformerStateUpdater::topKIndices(std::span<const float> scores,
                                                                 std::int64_t frameCount,
                                                                 std::int64_t k) const {
    TopK result;
    if (k < 1) return result;
    const std::int64_t speakers = config.maxSpeakers;
    const std::int64_t total = frameCount * speakers;
    // maxIndex marks an unfilled entry. It must lie above every real index, both to be told apart
    // from one and to sort behind them all.
    platform::precondition(config.maxIndex > total - 1,
                           "SortformerStateUpdater: maxIndex must exceed every flat index");
    const std::int64_t m = std::min(total, k);
    std::vector<Candidate> candidates;
    candidates.reserve(at(total));
    for (std::int64_t s = 0; s < speakers; ++s) {
        for (std::int64_t f = 0; f < frameCount; ++f) {
            // The flat index runs through all frames of one speaker before the next: with 200
            // frames, frame 7 of speaker 1 is 207, and 207 % 200 gives the frame back below. One
            // frame can be picked once for each speaker.
            candidates.push_back({rankable(scores[at(f * speakers + s)]), s * frameCount + f});
        }
    }
    std::partial_sort(candidates.begin(), candidates.begin() + m, candidates.end(), ranksBefore);

    std::vector<std::int64_t> entries(at(k), config.maxIndex);
    for (std::int64_t i = 0; i < m; ++i) {
        if (candidates[at(i)].value != negativeInfinity) entries[at(i)] = candidates[at(i)].index;
    }
    std::sort(entries.begin(), entries.end());
    result.indices.resize(at(k), 0);
    result.disabled.resize(at(k), false);
    // The last spkcacheSilFramesPerSpk frames are placeholders. They are turned into disabled
    // entries only after the sort, so they keep their place behind the real frames of their
    // speaker.
    const std::int64_t silenceFrom = frameCount - config.spkcacheSilFramesPerSpk;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        bool disabled = entries[i] == config.maxIndex;
        const std::int64_t frame = disabled ? 0 : entries[i] % frameCount;
        if (frame >= silenceFrom) disabled = true;
        result.disabled[i] = disabled;
        result.indices[i] = disabled ? 0 : frame;
    }
    return result;
}

// Rebuilds the cache with exactly spkcacheLen rows: score, rule out, boost, reserve silence rows,
// pick the best, copy. The picks come back grouped by speaker, so the new cache is not in time
// order.
void SortformerStateUpdater::compressSpkcache(SortformerStreamingState& state) const {
    if (!state.spkcachePreds) return;
    const std::int64_t k = config.maxSpeakers;
    const std::int64_t d = config.fcDModel;
    const std::int64_t l = config.spkcacheLen;
    const std::int64_t silenceRows = config.spkcacheSilFramesPerSpk;
    const std::int64_t n = state.spkcacheLength;
    platform::precondition(k > 0, "SortformerStateUpdater: maxSpeakers must be positive");
    // This refers into the state, so the new lists are built apart and put in place only at the
    // end.
    const std::vector<float>& cachePreds = *state.spkcachePreds;

    // Real frames per speaker once the silence rows are set aside. With 100 rows, 4 speakers and 5
    // silence rows it is 20, and a strong rate of 0.75 gives 15; the casts drop any fraction.
    const std::int64_t quota = l / k - silenceRows;
    const auto strong =
        static_cast<std::int64_t>(config.strongBoostRate * static_cast<float>(quota));
    const auto weak = static_cast<std::int64_t>(config.weakBoostRate * static_cast<float>(quota));
    const auto minPos =
        static_cast<std::int64_t>(config.minPosScoresRate * static_cast<float>(quota));

    std::vector<float> scores = logPredScores(cachePreds, n);
    scores = disableLowScores(cachePreds, std::move(scores), n, minPos);
    // Rows past the capacity are the ones appended last, and they get a head start over the older
    // ones. A frame at −∞ stays there.
    for (std::int64_t f = l; f < n; ++f) {
        for (std::int64_t s = 0; s < k; ++s) scores[at(f * k + s)] += config.scoresBoostLatest;
    }
    if (n > 0) {
        // The strong boost helps each speaker to hold a minimum of rows, and the weak one spreads
        // wider when its count is larger. A frame picked by both gains 3 ln 2, about 2.08.
        if (strong > 0) boostTopK(scores, n, std::min(n, strong), twoLn2);
        if (weak > 0) boostTopK(scores, n, std::min(n, weak), ln2);
    }
    // Placeholder rows at +∞ outrank all finite scores, so each speaker gets its silence rows.
    // With 100 rows, 4 speakers and 5 each, 20 go to silence and 80 to real frames.
    scores.insert(scores.end(), at(std::max<std::int64_t>(0, silenceRows) * k), positiveInfinity);
    const TopK chosen = topKIndices(scores, n + silenceRows, l);

    const std::vector<float>& silence =
        learnedSilenceEmbedding ? *learnedSilenceEmbedding : state.meanSilenceEmbedding;
    platform::precondition(
        static_cast<std::int64_t>(silence.size()) >= d,
        "SortformerStateUpdater: the silence embedding is shorter than fcDModel");
    std::vector<float> cache(at(l * d), 0.0f);
    std::vector<float> probabilities(at(l * k), 0.0f);
    for (std::int64_t j = 0; j < l; ++j) {
        float* row = cache.data() + j * d;
        // Only the embedding is filled in; the probabilities of this row keep their zeros, meaning
        // that no speaker is active.
        if (chosen.disabled[at(j)]) {
            std::copy_n(silence.begin(), d, row);
            continue;
        }
        const std::int64_t source = chosen.indices[at(j)];
        std::copy_n(state.spkcache.begin() + source * d, d, row);
        std::copy_n(cachePreds.begin() + source * k, k, probabilities.begin() + j * k);
    }
    // assign keeps the capacity reserved for the transfers to come.
    state.spkcache.assign(cache.begin(), cache.end());
    state.spkcacheLength = l;
    state.spkcachePreds = std::move(probabilities);
}

}  // namespace ZadidiRIR
