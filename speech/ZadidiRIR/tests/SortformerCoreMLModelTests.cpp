/*
 * Checks how the Sortformer wrapper shapes its inputs for a fixed-size model and how it reads the
 * outputs back. A scripted runner records each request and supplies the answers, using a geometry
 * small enough to count by hand. predict pads or cuts the chunk, speaker cache and FIFO to the
 * model's sizes while passing on their true lengths, then derives frame counts from the output
 * shapes and the lengths output. Answers that do not fit those counts must fail with an error
 * naming the feature.
 */
#include "AudioCommon/AudioModelError.h"
#include "RunnerStandIn.h"
#include "SortformerStandIn.h"
#include "ZadidiRIR/SortformerCoreMLModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace ZadidiRIR {
namespace {

using AudioCommon::AudioModelError;
using MLXCommon::Float16;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;

struct DenseCase {
    const char* name;
    MLMultiArray array;
    std::vector<float> expected;
};

// Stores the values as Float16, so the array they go into is a real half-precision one. The small
// whole numbers used here convert without rounding.
std::vector<Float16> halves(std::initializer_list<float> values) {
    std::vector<Float16> out;
    for (float v : values) out.push_back(Float16::fromFloat(v));
    return out;
}

TEST(SortformerCoreMLModel, DenseFloatsReadAnyLayoutInRowMajorOrder) {
    // Strides count elements, not bytes. With strides {3, 1}, element (1, 0) is at position 3,
    // which skips the padding and reads 3. In the transposed case, strides {1, 2} put element (0,
    // 1) at position 2, which holds 2, and element (1, 0) at position 1, which holds 4. Rank 0
    // means one value, not none.
    const DenseCase cases[] = {
        {"contiguous float32", MLMultiArray{{2, 2}, std::vector<float>{1, 2, 3, 4}}, {1, 2, 3, 4}},
        // Rows padded to 3 elements; the padding (9) is not logical data.
        {"half precision with padded rows",
         MLMultiArray{{2, 2}, halves({1, 2, 9, 3, 4, 9}), {3, 1}},
         {1, 2, 3, 4}},
        {"transposed float32",
         MLMultiArray{{2, 3}, std::vector<float>{1, 4, 2, 5, 3, 6}, {1, 2}},
         {1, 2, 3, 4, 5, 6}},
        {"float64", MLMultiArray{{3}, std::vector<double>{0.5, -1.25, 2}}, {0.5f, -1.25f, 2}},
        {"strided int32", MLMultiArray{{2}, std::vector<std::int32_t>{7, 0, 11}, {2}}, {7, 11}},
        {"rank 0", MLMultiArray{{}, std::vector<float>{3.5f}}, {3.5f}},
    };
    for (const DenseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SortformerCoreMLModel::denseFloats(c.array), c.expected);
    }
    // The shape asks for three values and the storage has two, so the read must be refused instead
    // of running past the end.
    EXPECT_THROW(SortformerCoreMLModel::denseFloats(MLMultiArray{{3}, std::vector<float>{1, 2}}),
                 MLXCommon::MLMultiArrayError);
}

// A small geometry: 2 + 1 + 1 encoder frames of 4 mel frames, cache 3, FIFO 2.
SortformerConfig smallConfig() {
    // Starts from the streaming preset and overrides the sizes these tests count with. Two
    // speakers and an embedding width of 2 keep each row two values wide.
    SortformerConfig c = SortformerConfig::streaming();
    c.nMels = 3;
    c.chunkLenSeconds = 2;
    c.leftContextSeconds = 1;
    c.rightContextSeconds = 1;
    c.subsamplingFactor = 4;
    c.spkcacheLen = 3;
    c.fifoLen = 2;
    c.fcDModel = 2;
    c.maxSpeakers = 2;
    return c;
}

TEST(SortformerCoreMLModel, PredictPadsAndCutsItsInputsToTheModelsSizes) {
    const SortformerConfig config = smallConfig();
    auto standIn = std::make_shared<testing::ScriptedRunner>();
    auto real = std::make_shared<testing::SortformerStandIn>(config);
    standIn->answer = [&](std::size_t, const MLFeatures& in) { return real->prediction(in); };
    SortformerCoreMLModel model(standIn, config);
    // (2 + 1 + 1) * 4 = 16 mel frames.
    EXPECT_EQ(model.chunkFrames(), 16);

    const std::vector<float> chunk(10 * 3, 0.25f);  // short: zero-filled to 16 x 3
    const std::vector<float> cache(5 * 2, 1.0f);    // long: cut to 3 x 2
    const std::vector<float> fifo = {1, 2};         // short: zero-filled to 2 x 2
    // Each buffer is followed by its number of valid frames: 10 in the chunk, 3 in the cache and 1
    // in the FIFO.
    const SortformerOutput out = model.predict(chunk, 10, cache, 3, fifo, 1);

    const MLFeatures& in = standIn->inputs.at(0);
    ASSERT_EQ(in.size(), 6u);
    EXPECT_EQ(in.at("chunk").shape, (std::vector<std::int64_t>{1, 16, 3}));
    // The 10 given frames of 3 bins fill the first 30 of 48 values; the 6 missing frames are zeros
    // at the end.
    std::vector<float> expectedChunk(48, 0.0f);
    std::fill_n(expectedChunk.begin(), 30, 0.25f);
    EXPECT_EQ(in.at("chunk").floats(), expectedChunk);
    EXPECT_EQ(in.at("spkcache").floats(), std::vector<float>(6, 1.0f));
    EXPECT_EQ(in.at("fifo").floats(), (std::vector<float>{1, 2, 0, 0}));
    for (const char* name : {"chunk_lengths", "spkcache_lengths", "fifo_lengths"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(in.at(name).dataType(), MLXCommon::MLMultiArrayDataType::int32);
        EXPECT_EQ(in.at(name).shape, std::vector<std::int64_t>{1});
    }
    // The lengths must be the caller's, not the padded sizes of 16, 3 and 2, or the model would
    // take the filling for data.
    EXPECT_EQ(in.at("chunk_lengths").ints().front(), 10);
    EXPECT_EQ(in.at("spkcache_lengths").ints().front(), 3);
    EXPECT_EQ(in.at("fifo_lengths").ints().front(), 1);

    // ceil(10 / 4) = 3 chunk frames after the 3 cache and 1 FIFO rows.
    EXPECT_EQ(out.predsFrames, 7);
    EXPECT_EQ(out.numSpeakers, 2);
    // 7 rows of 2 speakers.
    EXPECT_EQ(out.speakerPreds.size(), 14u);
    EXPECT_EQ(out.encoderEmbFrames, 3);
    EXPECT_EQ(out.validEmbFrames, 3);
    EXPECT_EQ(out.embDim, 2);
    EXPECT_EQ(out.encoderEmbs.size(), 6u);
}

// A flat output has no frame dimension, so the rows have to be worked out. The six embedding
// values would make 3 rows of width 2, but the lengths output says 2 and wins. That length arrives
// as a float, which must be accepted as well as int32.
TEST(SortformerCoreMLModel, RankOneOutputsTakeTheirFrameCountsFromValuesAndLengths) {
    const SortformerConfig config = smallConfig();
    auto runner = std::make_shared<testing::ScriptedRunner>();
    runner->answer = [](std::size_t, const MLFeatures&) {
        return MLFeatures{
            {"speaker_preds_out", MLMultiArray{{10}, std::vector<float>(10, 0.5f)}},
            {"chunk_pre_encoder_embs_out", MLMultiArray{{6}, std::vector<float>(6, 0.1f)}},
            {"chunk_pre_encoder_lengths_out", MLMultiArray{{1}, std::vector<float>{2.0f}}}};
    };
    SortformerCoreMLModel model(runner, config);
    // Empty buffers are allowed and are filled with zeros. 8 mel frames make 2 chunk frames, so 1
    // + 1 + 2 = 4 rows are required and the 5 supplied are enough.
    const SortformerOutput out = model.predict({}, 8, {}, 1, {}, 1);
    EXPECT_EQ(out.predsFrames, 5);       // 10 values / 2 speakers
    EXPECT_EQ(out.encoderEmbFrames, 2);  // the lengths output
    EXPECT_EQ(out.validEmbFrames, 2);
}

TEST(SortformerCoreMLModel, UnusableOutputsFailNamingTheFeature) {
    const SortformerConfig config = smallConfig();
    // A valid answer for 12 mel frames: 12 / 4 = 3 chunk frames plus one cache and one FIFO row
    // give exactly the 5 rows required. Each case starts from a new copy, so one change cannot
    // leak into the next.
    auto good = [] {
        return MLFeatures{
            {"speaker_preds_out", MLMultiArray{{1, 5, 2}, std::vector<float>(10, 0.5f)}},
            {"chunk_pre_encoder_embs_out", MLMultiArray{{1, 3, 2}, std::vector<float>(6, 0.1f)}},
            {"chunk_pre_encoder_lengths_out", MLMultiArray{{1}, std::vector<std::int32_t>{3}}}};
    };
    struct Case {
        const char* feature;
        std::function<void(MLFeatures&)> spoil;
    };
    const Case cases[] = {
        {"speaker_preds_out", [](MLFeatures& f) { f.erase("speaker_preds_out"); }},
        {"chunk_pre_encoder_embs_out",
         [](MLFeatures& f) { f.erase("chunk_pre_encoder_embs_out"); }},
        {"chunk_pre_encoder_lengths_out",
         [](MLFeatures& f) { f.erase("chunk_pre_encoder_lengths_out"); }},
        // Speaker-major instead of frame-major.
        {"speaker_preds_out",
         [](MLFeatures& f) {
             // The shape still holds 10 values, so a check of the element count alone would let it
             // through and mix up speakers and frames.
             f["speaker_preds_out"].shape = {1, 2, 5};
         }},
        {"chunk_pre_encoder_embs_out",
         [](MLFeatures& f) {
             // Six values again, but with an embedding width of 1 instead of 2.
             f["chunk_pre_encoder_embs_out"].shape = {2, 3, 1};
         }},
        // Storage that does not match the shape.
        {"speaker_preds_out",
         [](MLFeatures& f) {
             // 6 * 2 = 12 values are claimed while 10 are stored.
             f["speaker_preds_out"].shape = {1, 6, 2};
         }},
        {"chunk_pre_encoder_lengths_out",
         [](MLFeatures& f) {
             // An empty array has no first element to take the length from.
             f["chunk_pre_encoder_lengths_out"] = MLMultiArray{{0}, std::vector<std::int32_t>{}};
         }},
        // Fewer probability rows than cache 1 + FIFO 1 + 3 chunk frames.
        {"speaker_preds_out",
         [](MLFeatures& f) {
             // This array is consistent in itself with 4 rows, but one short of the 5 required, so
             // the last chunk frame would have no probabilities.
             f["speaker_preds_out"] = MLMultiArray{{1, 4, 2}, std::vector<float>(8, 0.5f)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        auto runner = std::make_shared<testing::ScriptedRunner>();
        runner->answer = [&](std::size_t, const MLFeatures&) {
            MLFeatures f = good();
            c.spoil(f);
            return f;
        };
        SortformerCoreMLModel model(runner, config);
        try {
            model.predict({}, 12, {}, 1, {}, 1);
            ADD_FAILURE() << "no error";
        } catch (const AudioModelError& error) {
            EXPECT_EQ(error.kind(), AudioModelError::Kind::inferenceFailed);
            // The message must contain the feature's name, so that a failure in use shows which
            // output was wrong.
            EXPECT_NE(std::string(error.what()).find(c.feature), std::string::npos) << error.what();
        }
    }
    // The unspoiled answer is accepted, and a runner's own error passes unchanged.
    auto runner = std::make_shared<testing::ScriptedRunner>();
    // The first call proves that the cases above failed because of their changes and not because
    // of the shared answer. The second throws a type that predict must not wrap, unlike the Smart
    // Turn model, which turns a runner's exception into its own error type.
    runner->answer = [&](std::size_t call, const MLFeatures&) {
        if (call == 1) throw std::out_of_range("runner broke");
        return good();
    };
    SortformerCoreMLModel model(runner, config);
    EXPECT_NO_THROW(model.predict({}, 12, {}, 1, {}, 1));
    EXPECT_THROW(model.predict({}, 12, {}, 1, {}, 1), std::out_of_range);
}

}  // namespace
}  // namespace ZadidiRIR
