/*
 * Runs the CoreML text decoder against scripted models in place of its embedding and its two
 * halves, so that chunking, padding, masks, validation and loading are checked without compiled
 * bundles. The embedding turns a token id into a row, part 1 hands rows on as a hidden state, and
 * part 2 answers with logits that peak at the number of stored rows its newest slot may see. After
 * a successful chunk, argmax therefore equals the number of rows decoded since the last reset.
 * Both parts hold the same log, but part 2 alone writes it, and the layout test reads positions
 * and masks back from there.
 */
#include "AudioCommon/AudioModelError.h"
#include "MLXCommon/CoreMLLoader.h"
#include "Qwen3ASR/CoreMLTextDecoder.h"
#include "Qwen3TestSupport.h"
#include "testing/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>

namespace Qwen3ASR {
namespace {

using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;

// Reduces a call to its message, so that tests compare the full wording, including the prefix that
// names the failing stage.
std::string errorText(const std::function<void()>& run) {
    return platform::testing::errorOf<std::runtime_error>(run, std::runtime_error("no error"))
        .what();
}

// Rows stored by position; its logits put 1 at the number of stored rows
// the newest slot's mask shows. Logs every chunk it sees.
struct ChunkLog {
    // One entry per chunk, holding the position of each of its slots, padding included.
    std::vector<std::vector<std::int32_t>> positions;
    // One entry per chunk, flattened row by row: slot k's view of column j is at k * 1024 + j,
    // where 0 means visible and -10000 hidden.
    std::vector<std::vector<float>> masks;
};

// Plays either half of the decoder, chosen by the head flag. Both halves store the rows they are
// given, but only the head logs and makes logits, so a chunk that passes through both is logged
// once.
class ScriptedPart final : public MLXCommon::MLModel {
  public:
    // Keyed by position, so writing a position again replaces its row and does not raise the count
    // of stored rows.
    struct Rows final : MLXCommon::MLState {
        std::map<std::int32_t, std::vector<float>> byPosition;
    };

    // s is the number of mask columns, b the slots in a chunk and h the width of a row; the
    // declared input shapes and the indexing below both rest on them.
    ScriptedPart(bool head, std::int64_t s, std::int64_t b, std::int64_t h,
                 std::shared_ptr<ChunkLog> log)
        : head_(head), s_(s), b_(b), h_(h), log_(std::move(log)) {}

    // Read only after the rows are stored, so a call that returns nothing has still changed the
    // state it was given.
    bool dropOutput = false;

    // Loading compares these shapes with config.json, which is how the Loading test provokes its
    // input_embeds mismatch.
    std::vector<MLXCommon::MLFeatureDescription> inputDescriptions() const override {
        return {
            {"input_embeds", {1, b_, h_}}, {"positions", {b_}}, {"attention_mask", {1, 1, b_, s_}}};
    }
    std::vector<MLXCommon::MLFeatureDescription> outputDescriptions() const override { return {}; }
    MLXCommon::MLComputeUnits computeUnits() const override {
        return MLXCommon::MLComputeUnits::all;
    }
    // The stateless form gives no features, so a decoder that called it would find neither
    // hidden_state nor logits.
    MLFeatures prediction(const MLFeatures&) override { return {}; }
    std::shared_ptr<MLXCommon::MLState> makeState() override { return std::make_shared<Rows>(); }

    MLFeatures prediction(const MLFeatures& inputs, MLXCommon::MLState& state) override {
        // The cast to a reference throws std::bad_cast if the state did not come from a scripted
        // part's makeState.
        auto& rows = dynamic_cast<Rows&>(state).byPosition;
        const MLMultiArray& embeds = inputs.at("input_embeds");
        const auto& positions = inputs.at("positions").ints();
        const auto& mask = inputs.at("attention_mask").floats();
        // Logged before the output may be dropped, so the log counts chunks that reached the head,
        // not chunks that succeeded.
        if (head_) {
            log_->positions.push_back(positions);
            log_->masks.push_back(mask);
        }
        const std::vector<float> values = MLXCommon::contiguousFloats(embeds);
        // Padding slots are stored like real rows, under their own high positions. Only the mask
        // keeps them out of the count, so a padding column left open would raise the logits' peak.
        for (std::int64_t slot = 0; slot < b_; ++slot) {
            rows[positions[slot]] =
                std::vector<float>(values.begin() + slot * h_, values.begin() + (slot + 1) * h_);
        }
        if (dropOutput) return {};
        if (!head_) return {{"hidden_state", embeds}};
        // Only the last mask row is used, because real rows sit at the end of a chunk and the
        // newest is in slot b - 1. A column counts if it is both open and stored: with rows 0 to
        // 200 stored and visible, the result is 201.
        std::int64_t visible = 0;
        for (std::int64_t j = 0; j < s_; ++j) {
            if (mask[(b_ - 1) * s_ + j] == 0.0f && rows.count(static_cast<std::int32_t>(j)))
                ++visible;
        }
        // The count cannot pass the 1024 columns used here, so 2048 scores always have room for
        // the index.
        MLMultiArray logits = MLMultiArray::zeros({1, 1, 2048}, MLMultiArrayDataType::float32);
        std::get<std::vector<float>>(logits.values)[static_cast<std::size_t>(visible)] = 1.0f;
        return {{"logits", logits}};
    }

  private:
    bool head_;
    std::int64_t s_, b_, h_;
    std::shared_ptr<ChunkLog> log_;
};

// A token's row is [id, 0, 0, ...].
class ScriptedEmbedding final : public MLXCommon::MLModel {
  public:
    explicit ScriptedEmbedding(std::int64_t h) : h_(h) {}
    std::vector<MLXCommon::MLFeatureDescription> inputDescriptions() const override {
        return {{"token_id", {1, 1}, MLMultiArrayDataType::int32}};
    }
    std::vector<MLXCommon::MLFeatureDescription> outputDescriptions() const override { return {}; }
    MLXCommon::MLComputeUnits computeUnits() const override {
        return MLXCommon::MLComputeUnits::all;
    }
    MLFeatures prediction(const MLFeatures& inputs) override {
        // The id goes into element 0 only. The scripted parts never look at row contents for their
        // count, so the choice of token does not affect argmax.
        MLMultiArray row = MLMultiArray::zeros({1, 1, h_}, MLMultiArrayDataType::float32);
        std::get<std::vector<float>>(row.values)[0] =
            static_cast<float>(inputs.at("token_id").ints()[0]);
        return {{"embedding", row}};
    }

  private:
    std::int64_t h_;
};

// Members are initialised in declaration order, so the log must precede the parts, and the parts
// the decoder. The parts stay reachable so that a test can switch dropOutput after the decoder is
// built.
struct Scripted {
    std::shared_ptr<ChunkLog> log = std::make_shared<ChunkLog>();
    std::shared_ptr<ScriptedPart> part1, part2;
    CoreMLTextDecoder decoder;

    // The parts and the decoder must be given the same 1024 columns, 128 slots and width h, or the
    // mask and row offsets would not match.
    explicit Scripted(std::int64_t h = 4)
        : part1(std::make_shared<ScriptedPart>(false, 1024, 128, h, log)),
          part2(std::make_shared<ScriptedPart>(true, 1024, 128, h, log)),
          decoder(std::make_shared<ScriptedEmbedding>(h), part1, part2, 1024, 151936, h, 128) {}
};

std::vector<float> flatRows(std::int64_t count, std::int64_t h) {
    return std::vector<float>(static_cast<std::size_t>(count * h), 0.5f);
}

// Mask row `slot` of the last chunk: where the zeros are.
std::pair<std::int64_t, std::int64_t> openColumns(const ChunkLog& log, std::int64_t slot) {
    // Returns the first open column and how many are open, or {-1, 0} for a row that sees nothing.
    // It also checks that no value other than the two mask values occurs.
    const std::vector<float>& mask = log.masks.back();
    std::int64_t first = -1, count = 0;
    for (std::int64_t j = 0; j < 1024; ++j) {
        const float v = mask[slot * 1024 + j];
        EXPECT_TRUE(v == 0.0f || v == -10000.0f);
        if (v == 0.0f) {
            if (first < 0) first = j;
            ++count;
        }
    }
    return {first, count};
}

TEST(CoreMLTextDecoder, ChunkLayout) {
    Scripted s;
    CoreMLTextDecoder& decoder = s.decoder;
    // A chunk always has 128 slots, so a single row needs 127 of padding. Those take positions 897
    // to 1023, and real rows must stay below: 1024 - 127 = 897.
    EXPECT_EQ(decoder.positionLimit(), 897);

    // 128 rows at 0: no padding.
    const std::vector<float> rows = flatRows(200, 4);
    EXPECT_EQ(decoder.argmax(decoder.decoderPrefill(rows, 0, 128)), 128);
    // Slot k sees itself and what came before, columns 0 to k, hence k + 1 open columns.
    for (std::int64_t slot = 0; slot < 128; ++slot) {
        EXPECT_EQ(s.log->positions.back()[slot], slot);
        EXPECT_EQ(openColumns(*s.log, slot), std::make_pair(std::int64_t{0}, slot + 1));
    }
    // One row at 200: padding at 897 ... 1023, hidden from everything.
    (void)decoder.decoderPrefill(rows, 128, 72);
    // The second call starts at row 128 of the flat source and adds 72 rows: 128 + 72 = 200.
    EXPECT_EQ(decoder.currentPosition(), 200);
    EXPECT_EQ(decoder.argmax(decoder.decoderStep(decoder.embed(7))), 201);
    for (std::int64_t slot = 0; slot < 127; ++slot) {
        EXPECT_EQ(s.log->positions.back()[slot], 897 + slot);
        EXPECT_EQ(openColumns(*s.log, slot).second, 0);
    }
    // The one real row sits in the last slot and sees the 200 earlier rows and itself.
    EXPECT_EQ(s.log->positions.back()[127], 200);
    EXPECT_EQ(openColumns(*s.log, 127), std::make_pair(std::int64_t{0}, std::int64_t{201}));

    // 5 rows at 892 fit; one more does not, and the position stays.
    decoder.resetCache();
    EXPECT_EQ(decoder.currentPosition(), 0);
    // 892 is 6 * 128 + 124, so the loop sends six full chunks and a last one of 124.
    const std::vector<float> many = flatRows(892, 4);
    for (std::int64_t offset = 0; offset < 892; offset += 128) {
        (void)decoder.decoderPrefill(many, offset, std::min<std::int64_t>(128, 892 - offset));
    }
    // The five rows take positions 892 to 896, the last one below the limit, which leaves the
    // position at exactly 897.
    EXPECT_EQ(decoder.argmax(decoder.decoderPrefill(flatRows(5, 4), 0, 5)), 897);
    EXPECT_EQ(openColumns(*s.log, 127), std::make_pair(std::int64_t{0}, std::int64_t{897}));
    // Taken before the refused step: an unchanged count shows that the limit is checked before the
    // chunk reaches the head.
    const std::size_t chunks = s.log->positions.size();
    EXPECT_EQ(errorText([&] { (void)decoder.decoderStep(decoder.embed(1)); }),
              "Inference failed during CoreML decoder: 1 rows at position 897 pass the position "
              "limit 897");
    EXPECT_EQ(decoder.currentPosition(), 897);
    EXPECT_EQ(s.log->positions.size(), chunks);

    // Tokens go in chunks of B; the flat source must hold its rows.
    decoder.resetCache();
    // 130 tokens make a full chunk and one of 2. The second has 126 padding slots, so its slots
    // 126 and 127 hold positions 128 and 129.
    std::vector<std::int32_t> tokens(130, 3);
    EXPECT_EQ(decoder.argmax(decoder.decoderPrefillTokens(tokens)), 130);
    EXPECT_EQ(s.log->positions.back()[126], 128);
    // Eight values of width 4 are rows 0 and 1, so two rows from offset 1 would need a row 2. The
    // refusal leaves the position at 130.
    EXPECT_EQ(errorText([&] { (void)decoder.decoderPrefill(flatRows(2, 4), 1, 2); }),
              "Inference failed during CoreML audio embedding: Requested rows 1 to 2 of 8 values "
              "of hidden size 4");
    EXPECT_EQ(decoder.currentPosition(), 130);
}

TEST(CoreMLTextDecoder, MissingOutputs) {
    // The message must name the half that returned nothing, and warm-up carries a label of its
    // own.
    Scripted s;
    s.part1->dropOutput = true;
    EXPECT_EQ(errorText([&] { (void)s.decoder.decoderPrefillTokens({1}); }),
              "Inference failed during CoreML decoder part1: Missing hidden_state output");
    EXPECT_EQ(errorText([&] { s.decoder.warmUp(); }),
              "Inference failed during CoreML decoder part1 warmup: Missing hidden_state output");
    s.part1->dropOutput = false;
    s.part2->dropOutput = true;
    EXPECT_EQ(errorText([&] { (void)s.decoder.decoderPrefillTokens({1}); }),
              "Inference failed during CoreML decoder part2: Missing logits output");
    s.part2->dropOutput = false;
    // Warm-up leaves the position and the states alone.
    s.decoder.resetCache();
    (void)s.decoder.decoderPrefillTokens({1, 2});
    // Warm-up runs between two prefills of the same sequence. If it moved the position or wrote
    // visible rows into the live states, the next count would not be 3.
    s.decoder.warmUp();
    EXPECT_EQ(s.decoder.currentPosition(), 2);
    EXPECT_EQ(s.decoder.argmax(s.decoder.decoderPrefillTokens({3})), 3);
}

TEST(CoreMLTextDecoder, ScoresAndTheirIndices) {
    Scripted s;
    const CoreMLTextDecoder& d = s.decoder;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    MLMultiArray tie{{1, 1, 4}, std::vector<float>{1, 3, 3, 2}};
    // The first of equal scores wins, at index 1; with 1 as the second argument the answer is the
    // other 3, at index 2.
    EXPECT_EQ(d.argmax(tie), 1);
    EXPECT_EQ(d.argmax(tie, 1), 2);
    // Neither NaN nor minus infinity beats the starting index 0, and in the next check a leading
    // NaN does not block the later 2.
    EXPECT_EQ(d.argmax(MLMultiArray{{3}, std::vector<float>{nan, -inf, nan}}), 0);
    EXPECT_EQ(d.argmax(MLMultiArray{{3}, std::vector<float>{nan, 0.5f, 2}}), 2);
    // Integer scores are not read: argmax stays at 0 although 9 is at index 1, and logit gives
    // minus infinity for the same array.
    EXPECT_EQ(d.argmax(MLMultiArray{{2}, std::vector<std::int32_t>{1, 9}}), 0);
    // Only the first row counts; strided and other float types are read.
    EXPECT_EQ(d.argmax(MLMultiArray{{2, 3}, std::vector<float>{0, 1, 0, 9, 9, 9}}), 1);
    // Strides {6, 2} pick elements 0, 2 and 4, the scores 0, 1 and 9. Reading the buffer in
    // sequence would see 0, 5, 1 and answer 1.
    EXPECT_EQ(d.argmax(MLMultiArray{{1, 3}, std::vector<float>{0, 5, 1, 0, 9, 0}, {6, 2}}), 2);
    EXPECT_EQ(d.argmax(MLMultiArray{{3}, std::vector<double>{0, 2, 1}}), 1);
    EXPECT_EQ(
        d.argmax(MLMultiArray{{2},
                              std::vector<MLXCommon::Float16>{MLXCommon::Float16::fromFloat(1),
                                                              MLXCommon::Float16::fromFloat(4)}}),
        1);
    EXPECT_FLOAT_EQ(d.logit(tie, 3), 2.0f);
    EXPECT_EQ(d.logit(MLMultiArray{{2}, std::vector<std::int32_t>{1, 9}}, 1), -inf);
    // One past the end and a negative index both throw, unlike an unreadable type.
    for (std::int32_t index : {4, -1}) {
        EXPECT_THROW((void)d.logit(tie, index), AudioCommon::AudioModelError) << index;
    }
}

TEST(CoreMLTextDecoder, EmbeddingSourcesAreValidated) {
    Scripted s(1024);
    const CoreMLTextDecoder& d = s.decoder;
    const MLMultiArray audio = MLMultiArray::zeros({1, 390, 1024}, MLMultiArrayDataType::float32);
    // Each case pairs a call with the reason it must give; the loop adds the shared prefix. The
    // last array claims 1 * 2 * 1024 = 2048 values but holds 1000.
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[&] { (void)d.audioEmbeddingsToFloatArray(audio, 391); },
         "Requested 391 embedding rows but buffer shape [1, 390, 1024] holds 390"},
        {[&] { CoreMLTextDecoder::validateEmbeddingSource(audio, 896, 1); },
         "Embedding width mismatch: buffer shape [1, 390, 1024] does not end in hidden size 896"},
        {[&] { (void)d.audioEmbeddingsToFloatArray(audio, -1); }, "Negative row count -1"},
        {[&] {
             (void)d.audioEmbeddingsToFloatArray(
                 MLMultiArray::zeros({1, 2, 1024}, MLMultiArrayDataType::int32), 1);
         },
         "Unsupported embeddings dtype (raw 131104) — expected Float16, Float32 or Float64. "
         "Reading it as Float32 would silently corrupt every value."},
        {[&] { (void)d.audioEmbeddingFromMultiArray(audio, -2); }, "Negative embedding index -2"},
        {[&] {
             (void)d.audioEmbeddingFromMultiArray(MLMultiArray{{}, std::vector<float>{1}}, 0);
         },
         "Embeddings have no trailing dimension (shape [])"},
        {[&] {
             (void)d.audioEmbeddingsToFloatArray(
                 MLMultiArray{{1, 2, 1024}, std::vector<float>(1000)}, 1);
         },
         "Embedding buffer of shape [1, 2, 1024] does not hold its values"},
    };
    for (const auto& [run, reason] : cases) {
        EXPECT_EQ(errorText(run), "Inference failed during CoreML audio embedding: " + reason);
    }
    // Zero rows is a valid request with an empty result; only negative counts are refused.
    EXPECT_TRUE(d.audioEmbeddingsToFloatArray(audio, 0).empty());
    // A step's embedding is checked like any other source.
    EXPECT_THROW(
        (void)s.decoder.decoderStep(MLMultiArray::zeros({1, 1, 4}, MLMultiArrayDataType::float32)),
        AudioCommon::AudioModelError);
    // The rejected step, 4 wide where 1024 is expected, must not advance the position.
    EXPECT_EQ(s.decoder.currentPosition(), 0);
}

TEST(CoreMLTextDecoder, RowsAreReadByTheirStrides) {
    Scripted s(2);
    const CoreMLTextDecoder& d = s.decoder;
    // [1, 3, 2] stored column-major within the batch: element (0, r, c) at r + 3c.
    const MLMultiArray strided{{1, 3, 2}, std::vector<float>{1, 2, 3, 10, 20, 30}, {6, 1, 3}};
    // Row r is read from elements r and r + 3, so row 1 is {2, 20}. The result is packed row by
    // row whatever the source layout.
    EXPECT_EQ(d.audioEmbeddingsToFloatArray(strided, 3), (std::vector<float>{1, 10, 2, 20, 3, 30}));
    const MLMultiArray wide{{1, 2, 2}, std::vector<double>{1.5, 2.5, 3.5, 4.5}};
    EXPECT_EQ(d.audioEmbeddingsToFloatArray(wide, 2), (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f}));
    const MLMultiArray half{{2, 2},
                            std::vector<MLXCommon::Float16>{MLXCommon::Float16::fromFloat(0.5f),
                                                            MLXCommon::Float16::fromFloat(1),
                                                            MLXCommon::Float16::fromFloat(2),
                                                            MLXCommon::Float16::fromFloat(-3)}};
    // A source without a batch dimension works too, and the picked row comes back as [1, 1, 2].
    const MLMultiArray row = d.audioEmbeddingFromMultiArray(half, 1);
    EXPECT_EQ(row.shape, (std::vector<std::int64_t>{1, 1, 2}));
    EXPECT_EQ(row.floats(), (std::vector<float>{2, -3}));
    const MLMultiArray fromTensor =
        d.audioEmbeddingToMultiArray(at::arange(6, at::kFloat).reshape({1, 3, 2}), 2);
    EXPECT_EQ(fromTensor.floats(), (std::vector<float>{4, 5}));
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before anything reads it.
    std::ofstream(path) << text;
}

TEST(CoreMLTextDecoder, ConfigurationFile) {
    struct Case {
        const char* json;
        CoreMLDecoderConfiguration expected;
    };
    // Expected values are in the order maximum length, vocabulary, hidden size, batch. Each
    // unusable key falls back by itself: text, a fraction, a negative number, or a list without
    // numbers. A document that is not an object, or does not parse, gives the defaults throughout.
    const std::vector<Case> cases{
        {R"({"max_seq_length": 512, "vocab_size": 100, "hidden_size": 64})", {512, 100, 64, 128}},
        {R"({"enumerated_t": [64, 1]})", {1024, 151936, 1024, 64}},
        {R"({"hidden_size": "wide", "enumerated_t": []})", {1024, 151936, 1024, 128}},
        {R"({"hidden_size": 2.5, "max_seq_length": -4, "enumerated_t": ["a"]})",
         {1024, 151936, 1024, 128}},
        {R"([1, 2])", {}},
        {R"({"hidden_size": )", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new folder for each case keeps one case's config.json from reaching the next.
        testing::TemporaryFolder folder;
        writeFile(folder.path() / "config.json", c.json);
        const CoreMLDecoderConfiguration read = CoreMLDecoderConfiguration::read(folder.path());
        EXPECT_EQ(read.maxSeqLength, c.expected.maxSeqLength);
        EXPECT_EQ(read.vocabSize, c.expected.vocabSize);
        EXPECT_EQ(read.hiddenSize, c.expected.hiddenSize);
        EXPECT_EQ(read.batchSize, c.expected.batchSize);
    }
    testing::TemporaryFolder none;
    EXPECT_EQ(CoreMLDecoderConfiguration::read(none.path()).batchSize, 128);
}

TEST(CoreMLTextDecoder, Loading) {
    testing::TemporaryFolder folder;
    const auto registry = std::make_shared<MLXCommon::MLNetworkRegistry>();
    const MLXCommon::CoreMLLoader loader(registry);
    // Loads from the folder and registry as they are at the call, so each step below moves the
    // failure one stage further.
    const auto load = [&] {
        (void)CoreMLTextDecoder::load(folder.path(), MLXCommon::MLComputeUnits::all, loader);
    };
    EXPECT_EQ(errorText(load), "Failed to load model 'embedding': CoreML embedding not found in " +
                                   folder.path().string());
    // Empty directories are enough to get past the check that a bundle exists.
    std::filesystem::create_directories(folder.path() / "embedding.mlmodelc");
    std::filesystem::create_directories(folder.path() / "decoder_part1.mlmodelc");
    EXPECT_EQ(errorText(load),
              "Failed to load model 'decoder_part2': CoreML decoder_part2 not found in " +
                  folder.path().string());
    std::filesystem::create_directories(folder.path() / "decoder_part2.mlmodelc");
    // The bundles are now found, but no network is registered under their names yet.
    EXPECT_NE(errorText(load).find("not available on this platform"), std::string::npos);

    auto log = std::make_shared<ChunkLog>();
    registry->registerNetwork("embedding", [](const auto&, const auto&) {
        return std::make_shared<ScriptedEmbedding>(64);
    });
    for (const char* part : {"decoder_part1", "decoder_part2"}) {
        // Captured by value because the factory runs after the loop has moved on; part points to a
        // string literal, so the copied pointer stays valid.
        registry->registerNetwork(part, [log, part](const auto&, const auto&) {
            return std::make_shared<ScriptedPart>(std::string(part) == "decoder_part2", 1024, 128,
                                                  64, log);
        });
    }
    // The bundles are made for H 64; config.json must agree.
    EXPECT_EQ(errorText(load),
              "Failed to load model 'decoder_part1': CoreML decoder_part1 input input_embeds has "
              "shape [1, 128, 64] where config.json gives [1, 128, 1024]");
    // Width 64 now agrees with the [1, 128, 64] that the parts declare, so loading gets through,
    // and three tokens give a count of 3.
    writeFile(folder.path() / "config.json", R"({"hidden_size": 64})");
    auto decoder = CoreMLTextDecoder::load(folder.path(), MLXCommon::MLComputeUnits::all, loader);
    EXPECT_EQ(decoder->hiddenSize(), 64);
    EXPECT_EQ(decoder->prefillBatchSize(), 128);
    EXPECT_EQ(decoder->argmax(decoder->decoderPrefillTokens({5, 6, 7})), 3);
}

}  // namespace
}  // namespace Qwen3ASR
