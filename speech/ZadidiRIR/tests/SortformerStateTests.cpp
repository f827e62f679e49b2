#include "ZadidiRIR/SortformerStateUpdater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ZadidiRIR {
namespace {

using Probabilities = std::map<int, std::pair<float, float>>;

// K 2, L 6, F 4, P 2, S 1, D 2: quota 6 / 2 - 1 = 2, so strong 1, weak 3, minPos 1.
SortformerConfig tinyConfig() {
    SortformerConfig c = SortformerConfig::streaming();
    c.maxSpeakers = 2;
    c.spkcacheLen = 6;
    c.fifoLen = 4;
    c.spkcacheUpdatePeriod = 2;
    c.spkcacheSilFramesPerSpk = 1;
    c.fcDModel = 2;
    c.chunkLenSeconds = 2;
    return c;
}

// Frame t's embedding is (t + 1, -(t + 1)), so every cache row tells which
// frame it came from.
std::vector<float> embedding(int t) {
    return {static_cast<float>(t + 1), -static_cast<float>(t + 1)};
}

// What the model says of each frame while it is in a chunk ...
const Probabilities chunkView = {{0, {0.9f, 0.1f}},   {1, {0.05f, 0.05f}}, {2, {0.8f, 0.3f}},
                                 {3, {0.05f, 0.1f}},  {4, {0.1f, 0.9f}},   {5, {0.7f, 0.6f}},
                                 {6, {0.9f, 0.2f}},   {7, {0.2f, 0.95f}},  {8, {0.9f, 0.2f}},
                                 {9, {0.02f, 0.03f}}, {10, {0.6f, 0.1f}},  {11, {0.3f, 0.8f}},
                                 {12, {0.55f, 0.4f}}, {13, {0.4f, 0.7f}},  {14, {0.05f, 0.05f}}};

// ... and, for two frames, something else once they are cache or FIFO rows.
Probabilities laterView(Probabilities view) {
    view[0] = {0.95f, 0.05f};
    view[2] = {0.85f, 0.3f};
    return view;
}

Probabilities capped(Probabilities view, float speaker0, float speaker1) {
    for (auto& [t, p] : view) p = {std::min(p.first, speaker0), std::min(p.second, speaker1)};
    return view;
}

// Feeds chunks of core frames (no context) as a model would answer them:
// probabilities of the cache rows and FIFO rows given, then of the chunk.
struct Driver {
    SortformerStateUpdater updater;
    SortformerStreamingState state;
    Probabilities now;
    Probabilities later;

    Driver(std::optional<std::vector<float>> silence, Probabilities inChunk, Probabilities asRow)
        : updater{tinyConfig(), std::move(silence)},
          state(tinyConfig()),
          now(std::move(inChunk)),
          later(std::move(asRow)) {}

    void rowsOf(const std::vector<float>& rows, std::int64_t count,
                std::vector<float>& preds) const {
        for (std::int64_t r = 0; r < count; ++r) {
            const float first = rows[static_cast<std::size_t>(2 * r)];
            const int t = static_cast<int>(first) - 1;
            const auto found = later.find(t);
            const bool frame = found != later.end() && first == static_cast<float>(t + 1);
            preds.push_back(frame ? found->second.first : 0.0f);
            preds.push_back(frame ? found->second.second : 0.0f);
        }
    }

    std::vector<float> push(std::initializer_list<int> frames) {
        std::vector<float> embs;
        std::vector<float> preds;
        rowsOf(state.spkcache, state.spkcacheLength, preds);
        rowsOf(state.fifo, state.fifoLength, preds);
        for (int t : frames) {
            const auto e = embedding(t);
            embs.insert(embs.end(), e.begin(), e.end());
            preds.push_back(now.at(t).first);
            preds.push_back(now.at(t).second);
        }
        return updater.update(state, embs, preds, 0, 0).chunkPreds;
    }
};

TEST(SortformerStateUpdater, FramesMoveThroughFifoAndCacheIntoACompressedCache) {
    Driver d(std::nullopt, chunkView, laterView(chunkView));
    EXPECT_EQ(d.push({0, 1}), (std::vector<float>{0.9f, 0.1f, 0.05f, 0.05f}));
    EXPECT_EQ(d.state.fifoLength, 2);
    EXPECT_FALSE(d.state.spkcachePreds);
    d.push({2, 3});
    // The model's newer view of the FIFO rows replaced the stored one.
    EXPECT_EQ(*d.state.fifoPreds,
              (std::vector<float>{0.95f, 0.05f, 0.05f, 0.05f, 0.8f, 0.3f, 0.05f, 0.1f}));
    d.push({4, 5});  // 6 > 4: frames 0 and 1 move; frame 1 is silent
    EXPECT_EQ(d.state.spkcache, (std::vector<float>{1, -1, 2, -2}));
    EXPECT_EQ(d.state.meanSilenceEmbedding, (std::vector<float>{2, -2}));
    d.push({6, 7});  // frame 3 silent too
    EXPECT_EQ(d.state.meanSilenceEmbedding, (std::vector<float>{3, -3}));
    EXPECT_EQ(d.state.silenceFrameCount, 2);
    d.push({8, 9});
    EXPECT_EQ(d.state.spkcacheLength, 6);
    EXPECT_FALSE(d.state.spkcachePreds);

    // 8 > 6: the first compression, on the model's view of the six cache
    // rows plus the two rows just moved. Speaker 0 keeps frames 0 and 6,
    // speaker 1 frames 4 and 7, each block closed by a silence row.
    EXPECT_EQ(d.push({10, 11}), (std::vector<float>{0.6f, 0.1f, 0.3f, 0.8f}));
    EXPECT_EQ(d.state.spkcacheLength, 6);
    EXPECT_EQ(d.state.spkcache, (std::vector<float>{1, -1, 7, -7, 3, -3, 5, -5, 8, -8, 3, -3}));
    EXPECT_EQ(*d.state.spkcachePreds,
              (std::vector<float>{0.95f, 0.05f, 0.9f, 0.2f, 0, 0, 0.1f, 0.9f, 0.2f, 0.95f, 0, 0}));
    EXPECT_EQ(d.state.fifo, (std::vector<float>{9, -9, 10, -10, 11, -11, 12, -12}));
    EXPECT_EQ(*d.state.fifoPreds,
              (std::vector<float>{0.9f, 0.2f, 0.02f, 0.03f, 0.6f, 0.1f, 0.3f, 0.8f}));

    // Three new frames overflow by 3 > P: frames 8, 9, 10 move. Frame 8 has
    // the probabilities of frame 6 but, as a newest row, the latest boost,
    // so it takes frame 6's place. Frame 9 is silent: mean (3·2 + 10) / 3.
    EXPECT_EQ(d.push({12, 13, 14}), (std::vector<float>{0.55f, 0.4f, 0.4f, 0.7f, 0.05f, 0.05f}));
    const float s = 16.0f / 3.0f;
    EXPECT_EQ(d.state.meanSilenceEmbedding, (std::vector<float>{s, -s}));
    EXPECT_EQ(d.state.silenceFrameCount, 3);
    EXPECT_EQ(d.state.spkcache, (std::vector<float>{1, -1, 9, -9, s, -s, 5, -5, 8, -8, s, -s}));
    EXPECT_EQ(*d.state.spkcachePreds,
              (std::vector<float>{0.95f, 0.05f, 0.9f, 0.2f, 0, 0, 0.1f, 0.9f, 0.2f, 0.95f, 0, 0}));
    EXPECT_EQ(d.state.fifoLength, 4);
    EXPECT_EQ(*d.state.fifoPreds,
              (std::vector<float>{0.3f, 0.8f, 0.55f, 0.4f, 0.4f, 0.7f, 0.05f, 0.05f}));
}

TEST(SortformerStateUpdater, ALearnedSilenceAndASpeakerNeverAboveHalfLeaveSilenceRows) {
    const std::vector<float> learned = {7.5f, 0.25f};
    const Probabilities now = capped(chunkView, 1.0f, 0.5f);
    Driver d(learned, now, capped(laterView(chunkView), 1.0f, 0.5f));
    for (auto frames :
         {std::initializer_list<int>{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}}) {
        d.push(frames);
    }
    // Speaker 0 keeps frames 0, 2 and 6 and its silence row; speaker 1 only
    // its silence row; the unfilled last row is silence with zero probabilities.
    EXPECT_EQ(d.state.spkcache,
              (std::vector<float>{1, -1, 3, -3, 7, -7, 7.5f, 0.25f, 7.5f, 0.25f, 7.5f, 0.25f}));
    EXPECT_EQ(*d.state.spkcachePreds,
              (std::vector<float>{0.95f, 0.05f, 0.85f, 0.3f, 0.9f, 0.2f, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d.state.meanSilenceEmbedding, (std::vector<float>{0, 0}));
    EXPECT_EQ(d.state.silenceFrameCount, 0);

    d.push({12, 13, 14});
    EXPECT_EQ(d.state.spkcache,
              (std::vector<float>{1, -1, 3, -3, 7, -7, 9, -9, 7.5f, 0.25f, 7.5f, 0.25f}));
}

TEST(SortformerStateUpdater, NoProbabilityAboveHalfMakesEveryRowSilence) {
    const Probabilities quiet = capped(chunkView, 0.5f, 0.5f);
    Driver d(std::nullopt, quiet, quiet);
    for (auto frames :
         {std::initializer_list<int>{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}}) {
        d.push(frames);
    }
    std::vector<float> rows;
    for (int i = 0; i < 6; ++i) rows.insert(rows.end(), {3.0f, -3.0f});
    EXPECT_EQ(d.state.spkcache, rows);
    EXPECT_EQ(*d.state.spkcachePreds, std::vector<float>(12, 0.0f));
}

TEST(SortformerStateUpdater, TopKBreaksTiesByFlatIndexAndDisablesWhatIsNotARealPick) {
    SortformerStateUpdater updater{tinyConfig(), std::nullopt};
    const float inf = std::numeric_limits<float>::infinity();
    // Three frames, frame-major; frame 2 is the appended silence frame.
    // Speaker 0: 1, 1, +inf (flat 0, 1, 2); speaker 1: 1, -inf, +inf (flat 3, 4, 5).
    const std::vector<float> scores = {1, 1, 1, -inf, inf, inf};
    struct Case {
        std::int64_t k;
        std::vector<std::int64_t> indices;
        std::vector<bool> disabled;
    };
    const Case cases[] = {
        {0, {}, {}},
        {3, {0, 0, 0}, {false, true, true}},  // the ties go to flat 0 first
        {4, {0, 1, 0, 0}, {false, false, true, true}},
        // More than the six scores: -inf and empty entries sort last, disabled.
        {8, {0, 1, 0, 0, 0, 0, 0, 0}, {false, false, true, false, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        const auto top = updater.topKIndices(scores, 3, c.k);
        EXPECT_EQ(top.indices, c.indices);
        EXPECT_EQ(top.disabled, c.disabled);
    }

    // The boost takes the earlier of equal frames and skips -inf.
    std::vector<float> boosted = {2, 5, 2, -inf, 2, 1};
    updater.boostTopK(boosted, 3, 2, 10.0f);
    EXPECT_EQ(boosted, (std::vector<float>{12, 15, 12, -inf, 2, 11}));
}

std::vector<float> filled(std::int64_t count, float value) {
    return std::vector<float>(static_cast<std::size_t>(count), value);
}

TEST(SortformerStateUpdater, StreamingPresetMovesThirtyTwoFramesAndCompressesAtTheSixthTransfer) {
    const SortformerConfig config = SortformerConfig::streaming();
    const SortformerStateUpdater updater{config, std::nullopt};
    SortformerStreamingState state(config);
    const std::int64_t d = 512, k = 4;
    int transfers = 0;
    for (int chunk = 1; transfers < 6; ++chunk) {
        // 1 left, 6 core and 7 right frames; speaker 0 always active.
        std::vector<float> preds;
        for (std::int64_t row = 0; row < state.spkcacheLength + state.fifoLength + 14; ++row) {
            preds.insert(preds.end(),
                         {0.9f, 0.1f + 0.001f * static_cast<float>(row % 7), 0.05f, 0.05f});
        }
        const std::int64_t cacheBefore = state.spkcacheLength;
        const auto update =
            updater.update(state, filled(14 * d, 0.01f * static_cast<float>(chunk)), preds, 1, 7);
        EXPECT_EQ(update.chunkPreds.size(), static_cast<std::size_t>(6 * k));
        EXPECT_EQ(update.rightContextPreds.size(), static_cast<std::size_t>(7 * k));
        if (chunk == 7) {
            // 42 frames: 32 move, 10 stay.
            EXPECT_EQ(state.fifoLength, 10);
            EXPECT_EQ(state.spkcacheLength, 32);
        }
        if (state.spkcacheLength == cacheBefore) continue;
        ++transfers;
        if (transfers < 6) {
            EXPECT_EQ(state.spkcacheLength, 32 * transfers);
            EXPECT_FALSE(state.spkcachePreds);
        }
    }
    // 192 frames compressed to 188.
    EXPECT_EQ(state.spkcacheLength, 188);
    EXPECT_EQ(state.spkcache.size(), static_cast<std::size_t>(188 * d));
    ASSERT_TRUE(state.spkcachePreds);
    EXPECT_EQ(state.spkcachePreds->size(), static_cast<std::size_t>(188 * k));
    EXPECT_EQ(state.fifo.size(), static_cast<std::size_t>(state.fifoLength * d));
    EXPECT_LE(state.fifoLength, 40);
}

TEST(SortformerStateUpdater, AnOverflowBeyondThePeriodReleasesAllOfIt) {
    SortformerConfig config = tinyConfig();
    config.fifoLen = 40;
    config.spkcacheUpdatePeriod = 8;
    config.spkcacheLen = 100;
    const SortformerStateUpdater updater{config, std::nullopt};
    SortformerStreamingState state(config);
    updater.update(state, filled(50 * 2, 1.0f), filled(50 * 2, 0.7f), 0, 0);
    EXPECT_EQ(state.spkcacheLength, 10);
    EXPECT_EQ(state.fifoLength, 40);
    EXPECT_EQ(state.fifoPreds->size(), 80u);
}

TEST(SortformerStateUpdater, FirstChunkAndAChunkWithoutCoreFrames) {
    const SortformerConfig config = tinyConfig();
    const SortformerStateUpdater updater{config, std::nullopt};
    SortformerStreamingState state(config);
    // First chunk: 1 left, 2 core, 1 right; preds start at the chunk.
    const std::vector<float> embs = {1, 1, 2, 2, 3, 3, 4, 4};
    const std::vector<float> preds = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    auto update = updater.update(state, embs, preds, 1, 1);
    EXPECT_EQ(update.chunkPreds, (std::vector<float>{0.3f, 0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(update.rightContextPreds, (std::vector<float>{0.7f, 0.8f}));
    EXPECT_EQ(state.fifo, (std::vector<float>{2, 2, 3, 3}));
    EXPECT_EQ(*state.fifoPreds, update.chunkPreds);
    EXPECT_EQ(state.spkcacheLength, 0);

    // Two frames of context and nothing else: the FIFO only gets the
    // model's newer view of its rows.
    const SortformerStreamingState before = state;
    update =
        updater.update(state, std::vector<float>{9, 9, 9, 9},
                       std::vector<float>{0.9f, 0.9f, 0.8f, 0.8f, 0.1f, 0.1f, 0.2f, 0.2f}, 1, 1);
    EXPECT_TRUE(update.chunkPreds.empty());
    EXPECT_EQ(update.rightContextPreds, (std::vector<float>{0.2f, 0.2f}));
    EXPECT_EQ(state.fifo, before.fifo);
    EXPECT_EQ(*state.fifoPreds, (std::vector<float>{0.9f, 0.9f, 0.8f, 0.8f}));

    // Too short an output gives empty slices instead of failing.
    update =
        updater.update(state, std::vector<float>{5, 5, 6, 6, 7, 7}, std::vector<float>{0.5f}, 0, 0);
    EXPECT_TRUE(update.chunkPreds.empty());
    EXPECT_EQ(state.fifoLength, 3);  // 2 + 3 = 5 > 4: two frames moved
}

TEST(SortformerStreamingState, ResetEmptiesAndKeepsCapacity) {
    const SortformerConfig config = SortformerConfig::streaming();
    SortformerStreamingState state(config);
    EXPECT_GE(state.spkcache.capacity(), static_cast<std::size_t>((188 + 32) * 512));
    EXPECT_GE(state.fifo.capacity(), static_cast<std::size_t>((40 + 6) * 512));
    EXPECT_EQ(state.meanSilenceEmbedding, std::vector<float>(512, 0.0f));
    state.fifo.assign(512, 1.0f);
    state.fifoLength = 1;
    state.fifoPreds = std::vector<float>(4, 0.5f);
    state.meanSilenceEmbedding[3] = 2;
    state.silenceFrameCount = 4;
    const auto capacity = state.fifo.capacity();
    state.reset();
    EXPECT_EQ(state, SortformerStreamingState(config));
    EXPECT_EQ(state.fifo.capacity(), capacity);
}

}  // namespace
}  // namespace ZadidiRIR
