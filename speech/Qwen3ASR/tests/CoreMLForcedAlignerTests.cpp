/*
 * Exercises the CoreML forced aligner with networks written in C++ that the loader's registry
 * returns for the "audio_encoder" and "text_decoder" bundles. One alignment goes from mel frames
 * to encoder rows, splices those rows into the looked-up token embeddings, runs the decoder, takes
 * the best class at two slots per word and turns the classes into times. The fixture and the
 * loaded aligner share the two networks, so a test scripts their outputs and afterwards reads what
 * they were given. Folder files and the declared decoder shape count at load time and must be set
 * before an aligner is built; the scripted outputs may change between calls. The last two tests
 * call the argmax and splice steps directly on small arrays.
 */
#include "AudioCommon/AudioModelError.h"
#include "CoreMLStandIns.h"
#include "MLXCommon/CoreMLLoader.h"
#include "MLXCommon/Layers.h"
#include "Qwen3ASR/CoreMLForcedAligner.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3ForcedAligner.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3TestSupport.h"
#include "ZadidiRIR/Community1Networks.h"
#include "testing/ErrorOf.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace Qwen3ASR {
namespace {

namespace fs = std::filesystem;
using AudioCommon::AlignedWord;
using AudioCommon::AudioModelError;
using MLXCommon::Float16;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;
using testing::fromTensor;
using testing::toTensor;
using Words = std::vector<AlignedWord>;

// Passed for both bundles; the networks registered by the fixture ignore it.
constexpr auto units = MLXCommon::MLComputeUnits::all;

// Turns an expected failure into its message, so that tests can compare the whole text, including
// the stage it names and the numbers in it.
std::string platformErrorText(const std::function<void()>& body) {
    return ::platform::testing::errorOf<::platform::Error>(body, ::platform::Error("")).what();
}

// Half-precision values, little-endian, row after row.
void writeTable(const fs::path& file, const std::vector<Float16>& values) {
    std::ofstream out(file, std::ios::binary);
    for (Float16 v : values) {
        // The low byte goes first whatever the host's byte order: 1.0 has the bits 0x3C00 and is
        // written as 00 3C.
        const char bytes[2] = {static_cast<char>(v.bits & 0xFF), static_cast<char>(v.bits >> 8)};
        out.write(bytes, 2);
    }
}

// The folder must exist for the loader to pick it, but its content is a placeholder, since the
// registered network gives the answers. The temporary stream closes at the end of its statement,
// so the file is complete on return.
void makeBundle(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "model.mil") << "x";
}

// The audio encoder bundle: the tiny aligner's encoder on the real frames,
// padded to 390 rows, or (without one) `rows` rows whose values are k + c / 8.
class AlignerEncoderStandIn final : public testing::StandIn {
  public:
    // Borrowed, not owned. Null selects the scripted rows.
    Qwen3AudioEncoder* network = nullptr;
    // Has to match the width of the aligner's token table, because these rows replace table rows
    // in the decoder input: 8 for the scripted folder, 64 for the tiny aligner.
    std::int64_t hidden = 8;
    // Number of scripted rows; with a network set, the row count comes from its output instead.
    std::int32_t rows = 5;
    MLMultiArrayDataType outputType = MLMultiArrayDataType::float32;
    bool dropLength = false;
    // Gains one entry per run, so an empty list also proves that a call failed before reaching the
    // encoder.
    std::vector<std::int64_t> melLengths;

    MLFeatures prediction(const MLFeatures& in) override {
        const MLMultiArray& mel = in.at("mel");
        EXPECT_EQ(mel.shape, (std::vector<std::int64_t>{1, 128, 3000}));
        // The mel array has 3000 frames whatever the audio's length; this count says how many at
        // the front are real.
        const std::int64_t frames = in.at("mel_length").ints().at(0);
        melLengths.push_back(frames);
        at::Tensor padded = at::zeros({1, 390, hidden});
        std::int32_t real = rows;
        if (network != nullptr) {
            // Cuts off the padding, so the network sees just the real frames. With the padding
            // left in, its rows could differ from those of the MLX aligner on the same audio.
            const at::Tensor features = toTensor(mel)[0].narrow(1, 0, frames);
            const at::Tensor out = (*network)(features.unsqueeze(0));
            // Rows past the real ones stay zero; output_length tells the aligner where the real
            // ones end.
            padded[0].narrow(0, 0, out.size(0)).copy_(out);
            real = static_cast<std::int32_t>(out.size(0));
        } else {
            // Row 2 of width 8 reads 2, 2.125 … 2.875. Such eighths are exact in half precision
            // too, which lets the tests compare with plain equality after a conversion.
            for (std::int64_t k = 0; k < rows; ++k)
                padded[0][k] = at::arange(hidden, at::kFloat) / 8.0 + static_cast<double>(k);
        }
        MLFeatures out{{"audio_embeddings", testing::withType(fromTensor(padded), outputType)}};
        if (!dropLength) out["output_length"] = MLMultiArray{{1}, std::vector<std::int32_t>{real}};
        return out;
    }
};

// The text decoder bundle: the tiny decoder and head over every row, or
// (without them) logits of `classes` zeros with a 1 at the scripted class of
// a position.
class AlignerDecoderStandIn final : public testing::StandIn {
  public:
    // Set together with `head`: once this is not null, `head` is dereferenced without a check.
    Qwen3TextModel* network = nullptr;
    MLXCommon::Linear* head = nullptr;
    // Must be larger than each class in `peaks`, which is used directly as an index into this
    // dimension.
    std::int64_t classes = 10;
    // Unset, the logits cover as many positions as the input; a smaller number imitates an output
    // that ends before a slot.
    std::optional<std::int64_t> logitSteps;
    std::map<std::int64_t, std::int64_t> peaks;  // position -> class
    bool dropLogits = false;
    int calls = 0;
    MLMultiArray lastInput;

    MLFeatures prediction(const MLFeatures& in) override {
        ++calls;
        // Recorded before the early return below, so the input and the call count are there even
        // when the logits are dropped.
        lastInput = in.at("inputs_embeds");
        EXPECT_EQ(lastInput.dataType(), MLMultiArrayDataType::float32);
        if (dropLogits) return {};
        if (network != nullptr) {
            const at::Tensor hidden =
                network->decode(toTensor(lastInput), std::nullopt, nullptr).hidden;
            return {{"logits", fromTensor((*head)(hidden))}};
        }
        const std::int64_t steps = logitSteps.value_or(lastInput.shape.at(1));
        at::Tensor logits = at::zeros({1, steps, classes});
        // Peaks past a shortened output are skipped, as indexing them would throw here instead of
        // letting the aligner report the missing position. Rows without a peak are all zeros.
        for (auto [position, peak] : peaks)
            if (position < steps) logits[0][position][peak] = 1.0f;
        return {{"logits", fromTensor(logits)}};
    }
};

// Works with two folders. The suite's folder is built once and serves both the MLX aligner and the
// CoreML one with the same weights, for comparing results. The scripted folder is made anew for
// each test, so a test may damage or delete its files without touching the others.
class CoreMLAligner : public ::testing::Test {
  protected:
    // The tiny float aligner with its token table rounded to half precision,
    // written as its checkpoint; the runner's folder holds the same table as
    // "embed_tokens.fp16.bin".
    static void SetUpTestSuite() {
        // Held by a raw static pointer, because the folder has to outlive the single tests;
        // TearDownTestSuite deletes it.
        network_ = new testing::TemporaryFolder;
        const fs::path folder = network_->path();
        {
            // The source aligner lives just for this block. What remains of it is the checkpoint
            // and the table on disk, from which both aligners are then loaded.
            Qwen3ForcedAligner source(testing::tinyEncoderConfig(64),
                                      testing::tinyAlignerDecoderConfig(0), 60, true);
            testing::randomizeParameters(source.audioEncoder(), 71);
            testing::randomizeParameters(source.textDecoder(), 72);
            testing::randomizeParameters(source.classifyHead(), 73);
            // Slots hold one token; a head without bias and with a strong
            // weight lets their small differences of context pick classes.
            source.classifyHead().updateParameters(
                {{"weight", source.classifyHead().parameter("weight") * 30.0},
                 {"bias", at::zeros({60})}});
            // The cast to a reference throws std::bad_cast if the decoder is of another type, so
            // setup stops instead of going on with a wrong object.
            auto& table = dynamic_cast<FloatTextModel&>(source.textDecoder()).embedTokens();
            // The loop below walks the raw data by a flat index, which is right only for a gapless
            // row-major layout.
            const at::Tensor weight = table.parameter("weight").contiguous();
            std::vector<Float16> half;
            half.reserve(static_cast<std::size_t>(weight.numel()));
            std::vector<float> rounded;
            for (std::int64_t i = 0; i < weight.numel(); ++i) {
                // Each weight is narrowed and widened again, and both results are kept: 0.1
                // becomes 0.09997559 in the table file and in the checkpoint alike. Without this
                // the two aligners would embed slightly different tokens, and their times could
                // not be compared exactly.
                half.push_back(Float16::fromFloat(weight.data_ptr<float>()[i]));
                rounded.push_back(half.back().toFloat());
            }
            // Has to come before writeCheckpoint, which would otherwise save the unrounded
            // weights.
            table.updateParameters(
                {{"weight", at::tensor(rounded, at::kFloat).reshape(weight.sizes())}});
            writeTable(folder / "embed_tokens.fp16.bin", half);
            testing::writeCheckpoint(folder, {{"audio_tower.", &source.audioEncoder()},
                                              {"model.", &source.textDecoder()},
                                              {"lm_head.", &source.classifyHead()}});
        }
        ::testing::internal::CaptureStdout();
        // Output is captured around the load to keep its messages out of the test log. The release
        // hands ownership to the static pointer.
        mlx_ = Qwen3ForcedAligner::loadFromFolder(folder, testing::tinyEncoderConfig(64),
                                                  testing::tinyAlignerDecoderConfig(0), 60, true)
                   .release();
        (void)::testing::internal::GetCapturedStdout();
        // Both aligners get the same kind of tokenizer, so the same text gives the same prompt on
        // either side.
        mlx_->setTokenizer(std::make_shared<testing::ByteTokenizer>());
        makeBundle(folder / "audio_encoder.mlmodelc");
        makeBundle(folder / "text_decoder.mlmodelc");
        // Agrees with the 60 outputs of the head written above; a larger number would be refused
        // against the decoder's logits.
        std::ofstream(folder / "config.json") << R"({"classify_num": 60})";
    }
    static void TearDownTestSuite() {
        // The aligner goes before the folder it was loaded from.
        delete mlx_;
        mlx_ = nullptr;
        delete network_;
        network_ = nullptr;
    }

    // A small folder for the scripted stand-ins: a 16 × 8 table whose row r
    // holds r + c / 16, and ten classes.
    void SetUp() override {
        // Writes 16 × 8 × 2 = 256 bytes of table. The largest value, 15 + 7 / 16 = 15.4375, is
        // still exact in half precision, so lookups can be compared without a tolerance.
        const fs::path folder = scripted_.path();
        std::vector<Float16> values;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 8; ++c)
                values.push_back(Float16::fromFloat(static_cast<float>(r) + c / 16.0f));
        writeTable(folder / "embed_tokens.fp16.bin", values);
        makeBundle(folder / "audio_encoder.mlmodelc");
        makeBundle(folder / "text_decoder.mlmodelc");
        std::ofstream(folder / "config.json") << R"({"classify_num": 10})";
        // The factory hands out the fixture's own object, not a new one. That is what lets a test
        // change the outputs of an aligner that is already loaded.
        registry_->registerNetwork("audio_encoder", [this](const fs::path& bundle, const auto&) {
            loadedBundles_.push_back(bundle);
            return encoder_;
        });
        registry_->registerNetwork("text_decoder", [this](const fs::path& bundle, const auto&) {
            loadedBundles_.push_back(bundle);
            // The shape is copied into the network's declared inputs at load time, so a change to
            // declaredShape_ reaches only aligners built after it.
            decoder_->inputs = {{"inputs_embeds", declaredShape_}};
            return decoder_;
        });
    }

    // Loads the folder afresh on each call and so picks up whatever the test has just changed
    // there. The last argument gives the table's geometry, 16 rows of 8. Without the tokenizer
    // argument the aligner keeps what it found in the folder, which the vocab.json checks rely on.
    std::unique_ptr<CoreMLForcedAligner> scriptedAligner(bool withTokenizer = true) {
        auto aligner =
            CoreMLForcedAligner::fromDirectory(scripted_.path(), units, units, loader_, {16, 8});
        if (withTokenizer) aligner->setTokenizer(std::make_shared<testing::ByteTokenizer>());
        return aligner;
    }

    // "hi" with five audio rows: 9 + 5 + 6 + 4 = 24 positions, the slots at
    // 20 and 23.
    static constexpr std::int64_t firstSlot = 20, secondSlot = 23;

    static testing::TemporaryFolder* network_;
    static Qwen3ForcedAligner* mlx_;
    testing::TemporaryFolder scripted_;
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry_ =
        std::make_shared<MLXCommon::MLNetworkRegistry>();
    // Must be declared after registry_: members are initialised in the order of declaration, and
    // the loader takes the registry at that moment.
    MLXCommon::CoreMLLoader loader_{registry_};
    std::shared_ptr<AlignerEncoderStandIn> encoder_ = std::make_shared<AlignerEncoderStandIn>();
    std::shared_ptr<AlignerDecoderStandIn> decoder_ = std::make_shared<AlignerDecoderStandIn>();
    // 24 positions are just what "hi" with five audio rows needs, so one more token is already too
    // many.
    std::vector<std::int64_t> declaredShape_ = {1, 24, 8};
    // Paths in the order of loading, across all aligners built in the test unless it is cleared.
    std::vector<fs::path> loadedBundles_;
};

testing::TemporaryFolder* CoreMLAligner::network_ = nullptr;
Qwen3ForcedAligner* CoreMLAligner::mlx_ = nullptr;

// Runs the same weights through both aligners and demands identical times. Padding of the mel and
// the prompt, the half-precision table and the splice must therefore leave the chosen classes
// unchanged.
TEST_F(CoreMLAligner, GivesTheMLXAlignersWordTimes) {
    encoder_->network = &mlx_->audioEncoder();
    encoder_->hidden = 64;
    decoder_->network = &mlx_->textDecoder();
    decoder_->head = &mlx_->classifyHead();
    declaredShape_ = {1, 192, 64};
    // The table in this folder has 151936 rows of 64, and the byte count is checked against the
    // geometry given here.
    auto aligner =
        CoreMLForcedAligner::fromDirectory(network_->path(), units, units, loader_, {151936, 64});
    aligner->setTokenizer(std::make_shared<testing::ByteTokenizer>());
    EXPECT_EQ(aligner->classifyNum(), 60);
    EXPECT_EQ(aligner->textDecoder().fixedT(), 192);

    const std::string text = "Hello, world! It's five o'clock - time to go.";
    // Audio long enough that no class of the head is held to the duration.
    for (auto [samples, rate] :
         {std::pair<std::size_t, std::int64_t>{16000 * 5 + 123, 16000}, {8000 * 6, 8000}}) {
        SCOPED_TRACE(rate);
        // The highest class is 59, at 59 × 0.08 = 4.72 s, while the clips last about 5.008 s and 6
        // s. The second clip's rate of 8000 makes the aligners deal with a rate other than 16000.
        const std::vector<float> audio = testing::tone(samples);
        const Words expected = mlx_->align(audio, text, rate, std::string("English"));
        const Words words = aligner->align(audio, text, rate, "English");
        // Eight words: the lone dash is not one, and "It's" and "o'clock" stay whole. These are
        // assertions that stop the test, because the loop below indexes both lists.
        ASSERT_EQ(expected.size(), 8u);
        ASSERT_EQ(words.size(), expected.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i].text, expected[i].text) << i;
            EXPECT_EQ(words[i].startTime, expected[i].startTime) << i;
            EXPECT_EQ(words[i].endTime, expected[i].endTime) << i;
        }
    }
    // The words do not all share one time.
    std::set<float> starts;
    // If the head chose one class everywhere, the comparison above would pass while showing
    // little; at least two different starts rule that out.
    for (const auto& word : aligner->align(testing::tone(16000 * 5), text, 16000, "English"))
        starts.insert(word.startTime);
    EXPECT_GT(starts.size(), 1u);
}

// Takes the folder apart piece by piece. A step that breaks a file is followed by its repair or
// removal, so that the next message comes from the next piece and not from an earlier one.
TEST_F(CoreMLAligner, LoadingTheFolder) {
    const fs::path folder = scripted_.path();
    // Both forms: the compiled one is taken; the package serves alone.
    makeBundle(folder / "audio_encoder.mlpackage");
    auto aligner = scriptedAligner(false);
    // Also pins the order, encoder first, and that the compiled form wins where both exist.
    EXPECT_EQ(loadedBundles_, (std::vector<fs::path>{folder / "audio_encoder.mlmodelc",
                                                     folder / "text_decoder.mlmodelc"}));
    fs::remove_all(folder / "audio_encoder.mlmodelc");
    // Cleared so that front() belongs to the next load and not to the first one.
    loadedBundles_.clear();
    (void)scriptedAligner(false);
    EXPECT_EQ(loadedBundles_.front(), folder / "audio_encoder.mlpackage");
    fs::remove_all(folder / "audio_encoder.mlpackage");
    EXPECT_EQ(platformErrorText([&] { (void)scriptedAligner(); }),
              "Failed to load model 'audio_encoder': Neither " +
                  (folder / "audio_encoder.mlmodelc").string() + " nor " +
                  (folder / "audio_encoder.mlpackage").string() + " exists");
    // Put back so that the loads below get past the encoder; the registry check at the end needs
    // the folder as well.
    makeBundle(folder / "audio_encoder.mlmodelc");

    // Without vocab.json the aligner loads and cannot align.
    EXPECT_EQ(aligner->tokenizer(), nullptr);
    encoder_->melLengths.clear();
    EXPECT_EQ(platformErrorText(
                  [&] { (void)aligner->align(testing::tone(16000), "hi", 16000, "English"); }),
              "Inference failed during CoreML forced aligner: Tokenizer not loaded");
    // The missing tokenizer is noticed before the encoder does any work.
    EXPECT_TRUE(encoder_->melLengths.empty());
    std::ofstream(folder / "vocab.json") << R"({"h": 0, "i": 1})";
    // A new aligner is needed here: the tokenizer is read from vocab.json during loading, so
    // `aligner` from above stays without one.
    EXPECT_NE(scriptedAligner(false)->tokenizer(), nullptr);
    // Valid JSON of the wrong kind, an array instead of an object, is an error and not the same as
    // a missing file.
    std::ofstream(folder / "vocab.json") << "[1, 2]";
    EXPECT_NE(
        platformErrorText([&] { (void)scriptedAligner(); }).find("Expected {token: id} dictionary"),
        std::string::npos);
    // Removed so that its error cannot hide the table errors checked next.
    fs::remove(folder / "vocab.json");

    // The table's byte count decides before anything is read.
    const fs::path table = folder / "embed_tokens.fp16.bin";
    // One byte short of the 256 that 16 × 8 half-precision values take.
    fs::resize_file(table, 255);
    EXPECT_EQ(platformErrorText([&] { (void)scriptedAligner(); }),
              "Failed to load model 'embed_tokens.fp16.bin': Embedding binary is 255 bytes, "
              "expected 256 (16 × 8 × 2)");
    // Without a geometry argument the default of 152064 × 1024 applies, and the expected size
    // follows from it.
    EXPECT_EQ(platformErrorText(
                  [&] { (void)CoreMLForcedAligner::fromDirectory(folder, units, units, loader_); }),
              "Failed to load model 'embed_tokens.fp16.bin': Embedding binary is 255 bytes, "
              "expected 311427072 (152064 × 1024 × 2)");
    // An absent table gets its own message with advice on exporting, not a size of zero bytes.
    fs::remove(table);
    EXPECT_EQ(platformErrorText([&] { (void)scriptedAligner(); }),
              "Failed to load model 'embed_tokens.fp16.bin': Missing embed_tokens.fp16.bin in " +
                  folder.string() +
                  ". The CoreML aligner runtime no longer reads embedding.mlpackage — re-export "
                  "with the latest convert_coreml.py.");

    // The application's registry has no network for these bundles.
    auto application = std::make_shared<MLXCommon::MLNetworkRegistry>();
    // This registry holds other networks but none for these two names. The bundle folders exist at
    // this point, so the error comes from the registry lookup and not from a missing path.
    ZadidiRIR::registerCommunity1Networks(*application);
    const MLXCommon::CoreMLLoader appLoader(application);
    EXPECT_EQ(platformErrorText(
                  [&] { (void)CoreMLForcedAlignerEncoder::load(folder, units, appLoader); }),
              "Model 'audio_encoder' is not available on this platform");
    EXPECT_EQ(platformErrorText(
                  [&] { (void)CoreMLForcedAlignerDecoder::load(folder, units, appLoader); }),
              "Model 'text_decoder' is not available on this platform");
}

// Unusable values do not stop a load. The decoder length falls back to 768, classify_num to 5000
// and the segment time to 0.08.
TEST_F(CoreMLAligner, FixedLengthAndSettingsFromTheFolder) {
    struct ShapeCase {
        std::vector<std::int64_t> declared;
        std::int64_t fixedT;
    };
    // The middle number counts only if the shape has exactly three dimensions and that number is
    // positive: [1, 200, 8] gives 200, while the same 200 in two or four dimensions, or a -1 or 0
    // in its place, gives 768.
    for (const ShapeCase& c : std::vector<ShapeCase>{{{1, 200, 8}, 200},
                                                     {{200, 8}, 768},
                                                     {{1, 1, 200, 8}, 768},
                                                     {{1, -1, 8}, 768},
                                                     {{1, 0, 8}, 768}}) {
        declaredShape_ = c.declared;
        EXPECT_EQ(scriptedAligner()->textDecoder().fixedT(), c.fixedT) << c.declared.size();
    }

    // The two settings are judged separately, so a bad or absent one leaves the other in force.
    // Only JSON that does not parse, or is not an object, costs both.
    struct SettingsCase {
        const char* json;
        std::int64_t classifyNum;
        float segmentTime;
    };
    // Strings are not converted, and zero or negative numbers are refused. A whole number such as
    // 1 is fine as a time, but 2.5 is no class count. 1e39 exceeds the largest float, about
    // 3.4e38, and 18446744073709551615 exceeds a signed 64-bit integer.
    for (const SettingsCase& c : std::vector<SettingsCase>{
             {R"({"classify_num": 7, "timestamp_segment_time": 0.04})", 7, 0.04f},
             {R"({"timestamp_segment_time": 1})", 5000, 1.0f},
             {R"({"classify_num": "7", "timestamp_segment_time": "0.04"})", 5000, 0.08f},
             {R"({"classify_num": 0, "timestamp_segment_time": 0})", 5000, 0.08f},
             {R"({"classify_num": -3, "timestamp_segment_time": -0.5})", 5000, 0.08f},
             {R"({"classify_num": 2.5, "timestamp_segment_time": 1e39})", 5000, 0.08f},
             {R"({"classify_num": 18446744073709551615})", 5000, 0.08f},
             {R"([7, 0.04])", 5000, 0.08f},
             {R"({"classify_num": 7)", 5000, 0.08f}}) {
        // Opening the stream truncates the file, so each case replaces the one before; the aligner
        // must be built after it.
        std::ofstream(scripted_.path() / "config.json") << c.json;
        auto aligner = scriptedAligner();
        EXPECT_EQ(aligner->classifyNum(), c.classifyNum) << c.json;
        EXPECT_EQ(aligner->segmentTime(), c.segmentTime) << c.json;
    }
    fs::remove(scripted_.path() / "config.json");
    EXPECT_EQ(scriptedAligner()->classifyNum(), 5000);
}

// Goes through the download entry point without a network and stops at the table check, which is
// enough to see the progress reports up to that point.
TEST_F(CoreMLAligner, FetchingReportsItsStepsAndLoadsTheExportedTable) {
    // The network folder holds a checkpoint, so the offline fetch is
    // satisfied; its table is the tiny one, not the exported geometry.
    std::vector<std::pair<double, std::string>> progress;
    // The file has 151936 × 64 × 2 = 19447808 bytes, but this entry point is given no geometry and
    // so expects the default one.
    EXPECT_EQ(platformErrorText([&] {
                  (void)CoreMLForcedAligner::fromPretrained(
                      loader_, "kestrova/Qwen3-ForcedAligner-CoreML", units, units,
                      network_->path(), true,
                      [&](double f, const std::string& text) { progress.emplace_back(f, text); });
              }),
              "Failed to load model 'embed_tokens.fp16.bin': Embedding binary is 19447808 bytes, "
              "expected 311427072 (152064 × 1024 × 2)");
    // The fetch fills the range from 0.0 to 0.8 and loading starts at 0.8. Nothing follows, since
    // the load fails.
    EXPECT_EQ(progress,
              (std::vector<std::pair<double, std::string>>{{0.0, "Downloading CoreML aligner..."},
                                                           {0.8, "Downloading CoreML aligner..."},
                                                           {0.8, "Loading CoreML models..."}}));
}

// Tests both sides of each limit: a prompt of 24 and of 25 positions, and audio of 2900 and of
// 3100 frames.
TEST_F(CoreMLAligner, PromptAndAudioLimits) {
    auto aligner = scriptedAligner();
    decoder_->peaks = {{firstSlot, 3}, {secondSlot, 5}};
    // "hi" needs exactly the 24 positions; "hij" one more.
    const Words words = aligner->align(testing::tone(16000), "hi", 16000, "English");
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].text, "hi");
    // Single-precision products: 0.24 s and 0.4 s.
    EXPECT_EQ(words[0].startTime, 0.08f * 3.0f);
    EXPECT_EQ(words[0].endTime, 0.08f * 5.0f);
    // The checks above want the very product the aligner computes; these compare with the decimal
    // literal, which may differ from that product in the last bits and so gets a tolerance.
    EXPECT_FLOAT_EQ(words[0].startTime, 0.24f);
    EXPECT_FLOAT_EQ(words[0].endTime, 0.4f);
    // One more letter is one more token for the byte tokenizer: 9 + 5 + 7 + 4 = 25.
    EXPECT_EQ(platformErrorText(
                  [&] { (void)aligner->align(testing::tone(16000), "hij", 16000, "English"); }),
              "Inference failed during CoreML forced aligner: Prompt length 25 exceeds the "
              "exported fixed T=24. Trim text or chunk the audio (the 30 s audio encoder takes "
              "care of audio-side chunking, but a single align() pass still has to fit T "
              "tokens).");

    encoder_->melLengths.clear();
    // 29 s give 2900 frames, 100 per second. The prompt still fits because the scripted encoder
    // returns five rows however long the audio is.
    EXPECT_EQ(aligner->align(testing::tone(29 * 16000), "hi", 16000, "English").size(), 1u);
    EXPECT_EQ(encoder_->melLengths, (std::vector<std::int64_t>{2900}));
    EXPECT_EQ(platformErrorText(
                  [&] { (void)aligner->align(testing::tone(31 * 16000), "hi", 16000, "English"); }),
              "Inference failed during CoreML forced aligner encoder: Audio too long: 3100 mel "
              "frames exceeds fixed 3000. Segment with VAD or process in 30 s windows.");
    EXPECT_EQ(encoder_->melLengths.size(), 1u);  // refused before the bundle runs

    // No words: nothing for the decoder to do.
    decoder_->calls = 0;
    // Punctuation and spaces leave no words, which is an empty result and not an error.
    EXPECT_TRUE(aligner->align(testing::tone(16000), " ?! - ", 16000, "English").empty());
    EXPECT_EQ(decoder_->calls, 0);
    EXPECT_EQ(
        platformErrorText([&] { (void)aligner->align(testing::tone(16000), "hi", 0, "English"); }),
        "Inference failed during CoreML forced aligner: Sample rate 0 is not positive");
}

TEST_F(CoreMLAligner, ClassesBecomeTimesWithinTheAudio) {
    // startClass is what the decoder picks at position 20 and endClass at 23. The expected times
    // are written as float products, to equal the aligner's own arithmetic bit for bit.
    struct Case {
        std::int64_t startClass, endClass;
        std::size_t samples;
        float start, end;
    };
    for (const Case& c :
         std::vector<Case>{{3, 5, 16000, 0.08f * 3.0f, 0.08f * 5.0f},
                           {5, 3, 16000, 0.08f * 3.0f, 0.08f * 3.0f},  // corrected to one time
                           {9, 9, 8000, 0.5f, 0.5f},  // class 7 at most, 0.56 s, held to 0.5 s
                           {0, 9, 16000, 0.0f, 0.08f * 9.0f}}) {
        auto aligner = scriptedAligner();
        // Setting the peaks after the load is in time, because the decoder reads them during each
        // prediction.
        decoder_->peaks = {{firstSlot, c.startClass}, {secondSlot, c.endClass}};
        const Words words = aligner->align(testing::tone(c.samples), "hi", 16000, "English");
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0].startTime, c.start) << c.startClass << " " << c.endClass;
        EXPECT_EQ(words[0].endTime, c.end) << c.startClass << " " << c.endClass;
    }
    // Classes past classify_num are not scanned: the end slot's 5 is out of
    // reach, its row reads 0 everywhere, and [3, 0] is corrected to [0, 0].
    std::ofstream(scripted_.path() / "config.json") << R"({"classify_num": 4})";
    decoder_->peaks = {{firstSlot, 3}, {secondSlot, 5}};
    // Needs a new aligner, as classify_num is read from config.json while loading.
    const Words limited = scriptedAligner()->align(testing::tone(16000), "hi", 16000, "English");
    ASSERT_EQ(limited.size(), 1u);
    EXPECT_EQ(limited[0].startTime, 0.0f);
    EXPECT_EQ(limited[0].endTime, 0.0f);
}

// Looks at the decoder's input row by row, then spoils one network output at a time. A setting is
// mostly put back before the next, so that each message has a single cause.
TEST_F(CoreMLAligner, TheDecoderSeesThePromptWithTheAudioSpliced) {
    auto aligner = scriptedAligner();
    (void)aligner->align(testing::tone(16000), "hi", 16000, "English");
    const MLMultiArray& input = decoder_->lastInput;
    ASSERT_EQ(input.shape, (std::vector<std::int64_t>{1, 24, 8}));
    const auto& values = input.floats();
    // Row t starts at t × 8 in the flat data, so row 9 covers the values 72 to 79.
    auto row = [&](std::int64_t t) {
        return std::vector<float>(values.begin() + t * 8, values.begin() + (t + 1) * 8);
    };
    auto tableRow = [](std::int64_t r) {
        std::vector<float> out;
        for (int c = 0; c < 8; ++c) out.push_back(Float16::fromFloat(r + c / 16.0f).toFloat());
        return out;
    };
    // Repeats the scripted encoder's formula. Its steps of 1/8 differ from the table's 1/16, so an
    // audio row cannot be mistaken for a table row.
    auto audioRow = [](std::int64_t k) {
        std::vector<float> out;
        for (int c = 0; c < 8; ++c) out.push_back(static_cast<float>(k) + c / 8.0f);
        return out;
    };
    // The prompt's ids lie outside the 16 rows and read row 0; the five audio
    // rows sit at 9 … 13.
    for (std::int64_t t : {0, 8, 14, 19, 20, 23}) EXPECT_EQ(row(t), tableRow(0)) << t;
    // Audio row 0 lands at position 9 and row 4 at 13. The check above holds positions 8 and 14 to
    // table values, so the splice is neither shifted nor too wide.
    for (std::int64_t k = 0; k < 5; ++k) EXPECT_EQ(row(9 + k), audioRow(k)) << k;

    // Half-precision audio rows are widened.
    encoder_->outputType = MLMultiArrayDataType::float16;
    (void)aligner->align(testing::tone(16000), "hi", 16000, "English");
    EXPECT_EQ(row(12), audioRow(3));
    // An integer type is refused instead of converted; the message gives the number of the type,
    // not its name.
    encoder_->outputType = MLMultiArrayDataType::int32;
    EXPECT_EQ(platformErrorText(
                  [&] { (void)aligner->align(testing::tone(16000), "hi", 16000, "English"); }),
              "Inference failed during CoreML forced aligner: Unsupported audio embeddings dtype "
              "131104");
    encoder_->outputType = MLMultiArrayDataType::float32;

    // Outputs that do not fit are refused.
    encoder_->dropLength = true;
    EXPECT_EQ(platformErrorText(
                  [&] { (void)aligner->align(testing::tone(16000), "hi", 16000, "English"); }),
              "Inference failed during CoreML forced aligner encoder: Missing audio_embeddings or "
              "output_length output");
    encoder_->dropLength = false;
    // 21 positions cover the start slot at 20 but not the end slot at 23, so the message names 23.
    decoder_->logitSteps = 21;
    EXPECT_EQ(platformErrorText(
                  [&] { (void)aligner->align(testing::tone(16000), "hi", 16000, "English"); }),
              "Inference failed during CoreML forced aligner decoder: Timestamp position 23 lies "
              "outside the logits' 21 positions");
    decoder_->logitSteps.reset();
    // Six classes are fewer than the configured ten. The aligner refuses this instead of scanning
    // only the six that exist.
    decoder_->classes = 6;  // config.json says 10
    EXPECT_EQ(platformErrorText(
                  [&] { (void)aligner->align(testing::tone(16000), "hi", 16000, "English"); }),
              "Inference failed during CoreML forced aligner decoder: classify_num 10 exceeds the "
              "logits' 6 classes");
    decoder_->dropLogits = true;
    EXPECT_EQ(platformErrorText(
                  [&] { (void)aligner->align(testing::tone(16000), "hi", 16000, "English"); }),
              "Inference failed during CoreML forced aligner decoder: Missing logits output");
}

// The two environment variables are set after the aligner is built, so they take effect at
// align(), not at loading.
TEST_F(CoreMLAligner, ProfileAndDebugLines) {
    auto aligner = scriptedAligner();
    decoder_->peaks = {{firstSlot, 3}, {secondSlot, 5}};
    ::setenv("COREML_ALIGN_PROFILE", "1", 1);
    ::setenv("ALIGN_DEBUG", "1", 1);
    ::testing::internal::CaptureStdout();
    (void)aligner->align(testing::tone(24000), "hi", 48000, "English");
    // The capture ends and the variables are unset before the comparison, so they do not leak into
    // later tests.
    const std::string lines = ::testing::internal::GetCapturedStdout();
    ::unsetenv("COREML_ALIGN_PROFILE");
    ::unsetenv("ALIGN_DEBUG");
    // The durations change from run to run and are matched as digits with one decimal; the rest is
    // literal. 24000 samples at 48000 per second give audio=0.5s.
    const std::regex expected(
        "\\[COREML-ALIGN-PROFILE\\] mel=[0-9]+\\.[0-9]ms encoder=[0-9]+\\.[0-9]ms "
        "embedding=[0-9]+\\.[0-9]ms splice=[0-9]+\\.[0-9]ms decoder=[0-9]+\\.[0-9]ms "
        "argmax=[0-9]+\\.[0-9]ms lis=[0-9]+\\.[0-9]ms total=[0-9]+\\.[0-9]ms \\(audio=0\\.5s, 5 "
        "audioTokens, T=24\\)\n"
        "\\[coreml-align-debug\\] seqLen=24 fixedT=24 numAudioTokens=5 audioStart=9 "
        "slottedStart=20 timestamps=2 words=1\n"
        "\\[coreml-align-debug\\] raw:       \\[3, 5\\]\n"
        "\\[coreml-align-debug\\] corrected: \\[3, 5\\]\n");
    // regex_match has to cover the whole output, so an extra line or another order fails too.
    EXPECT_TRUE(std::regex_match(lines, expected)) << lines;
    ::setenv("COREML_ALIGN_PROFILE", "true", 1);
    ::testing::internal::CaptureStdout();
    (void)aligner->align(testing::tone(16000), "hi", 16000, "English");
    // The value "true" does not switch the profile line on, unlike "1" above.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ::unsetenv("COREML_ALIGN_PROFILE");
}

// Warming up takes one pass through each network: 100 mel frames, as many as one second of audio
// gives, and a decoder input of the full 24 positions, the shape that real calls use.
TEST_F(CoreMLAligner, WarmUpRunsEveryPart) {
    auto aligner = scriptedAligner();
    aligner->warmUp();
    EXPECT_EQ(encoder_->melLengths, (std::vector<std::int64_t>{100}));
    EXPECT_EQ(decoder_->calls, 1);
    EXPECT_EQ(decoder_->lastInput.shape, (std::vector<std::int64_t>{1, 24, 8}));
}

TEST_F(CoreMLAligner, TableLookups) {
    const CoreMLForcedAlignerEmbedding table(scripted_.path() / "embed_tokens.fp16.bin", 16, 8);
    EXPECT_TRUE(table.isMapped());
    // Holds the last valid row, 15, and one id just outside on either side, -1 and 16. Four ids
    // for six positions also leave two to be padded.
    const std::vector<std::int32_t> ids = {15, -1, 16, 2};
    const MLMultiArray out = table.embed(ids, 6, 8);
    ASSERT_EQ(out.shape, (std::vector<std::int64_t>{1, 6, 8}));
    const auto& values = out.floats();
    // Out-of-range ids and the positions past the ids read row 0.
    for (auto [position, row] :
         std::vector<std::pair<int, int>>{{0, 15}, {1, 0}, {2, 0}, {3, 2}, {4, 0}, {5, 0}}) {
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(values[position * 8 + c], Float16::fromFloat(row + c / 16.0f).toFloat())
                << position << " " << c;
    }
    EXPECT_EQ(platformErrorText([&] { (void)table.embed(ids, 6, 4); }),
              "Inference failed during CoreML forced aligner embedding: Hidden size mismatch: "
              "requested 4, table has 8");
    // Too many ids are refused, not cut off, whereas too few are padded.
    EXPECT_EQ(platformErrorText([&] { (void)table.embed(ids, 3, 8); }),
              "Inference failed during CoreML forced aligner embedding: Token count 4 exceeds "
              "fixed T 3");
    // Half precision's extremes are widened exactly.
    writeTable(scripted_.path() / "edge.bin",
               {Float16{0x0001}, Float16{0xFBFF}, Float16{0x7C00}, Float16{0x8000}});
    // One row of four values, in order the smallest subnormal, the lowest finite number, infinity
    // and negative zero.
    const CoreMLForcedAlignerEmbedding edges(scripted_.path() / "edge.bin", 1, 4);
    const std::vector<std::int32_t> zero = {0};
    EXPECT_EQ(edges.embed(zero, 1, 4).floats(),
              (std::vector<float>{std::ldexp(1.0f, -24), -65504.0f, INFINITY, -0.0f}));
    // Here the constructor itself meets the absent file, so the message differs from the one
    // fromDirectory gives for a folder without a table. Only a part of the text is compared.
    EXPECT_NE(platformErrorText([&] {
                  CoreMLForcedAlignerEmbedding missing(scripted_.path() / "none.bin", 1, 4);
              }).find("Cannot read"),
              std::string::npos);
}

TEST(CoreMLForcedAlignerSteps, ArgmaxAtPositions) {
    // [1, 3, 4] logits: position 0 has equal maxima at 1 and 3; position 2
    // peaks at 3, beyond a classifyNum of 3.
    const std::vector<float> values = {0, 2, 1, 2, 5, 4, 3, 2, -1, -2, -3, 9};
    const MLMultiArray logits{{1, 3, 4}, values};
    const std::vector<std::int64_t> positions = {0, 1, 2};
    // Position 0 holds 0, 2, 1, 2, and the first of the equal maxima wins. Position 1 peaks at its
    // first class, and position 2 has its 9 in class 3.
    EXPECT_EQ(CoreMLForcedAligner::argmaxAtPositions(logits, positions, 4),
              (std::vector<std::int64_t>{1, 0, 3}));
    // With three classes position 2 offers -1, -2 and -3, so class 0 wins; the 9 is out of reach.
    EXPECT_EQ(CoreMLForcedAligner::argmaxAtPositions(logits, positions, 3),
              (std::vector<std::int64_t>{1, 0, 0}));
    // Positions may repeat and come in any order; the results follow the request one by one.
    EXPECT_EQ(CoreMLForcedAligner::argmaxAtPositions(logits, {2, 2, 0}, 4),
              (std::vector<std::int64_t>{3, 3, 1}));
    EXPECT_EQ(CoreMLForcedAligner::argmaxAtPositions(
                  testing::withType(logits, MLMultiArrayDataType::float16), positions, 4),
              (std::vector<std::int64_t>{1, 0, 3}));
    // The same logits stored class-major, read through the strides.
    std::vector<float> transposed(12);
    // Value (t, j) goes to j × 3 + t, which matches the strides 12, 1 and 3 given below: the 9 at
    // t = 2, j = 3 sits at index 11. Reading this array as if it were gapless and row-major would
    // give other classes.
    for (int t = 0; t < 3; ++t)
        for (int j = 0; j < 4; ++j) transposed[j * 3 + t] = values[t * 4 + j];
    EXPECT_EQ(CoreMLForcedAligner::argmaxAtPositions(
                  MLMultiArray{{1, 3, 4}, transposed, {12, 1, 3}}, positions, 4),
              (std::vector<std::int64_t>{1, 0, 3}));
    // NaN never wins; nothing above the lowest float leaves class 0.
    const MLMultiArray odd{{1, 1, 3}, std::vector<float>{NAN, -INFINITY, 1.0f}};
    EXPECT_EQ(CoreMLForcedAligner::argmaxAtPositions(odd, {0}, 3), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(CoreMLForcedAligner::argmaxAtPositions(odd, {0}, 2), (std::vector<std::int64_t>{0}));

    // Logits without the batch dimension give an empty result and no error, unlike the cases
    // below.
    EXPECT_TRUE(
        CoreMLForcedAligner::argmaxAtPositions(MLMultiArray{{3, 4}, values}, {0}, 4).empty());
    struct Bad {
        MLMultiArray logits;
        std::vector<std::int64_t> positions;
        std::int64_t classifyNum;
        const char* reason;
    };
    // Position 3 is the first one past the end, and it is found although 0 before it is valid.
    // Five classes are one more than the logits have, and 11 values are one fewer than 1 × 3 × 4
    // needs.
    for (const Bad& bad : std::vector<Bad>{
             {logits, {0, 3}, 4, "Timestamp position 3 lies outside the logits' 3 positions"},
             {logits, {-1}, 4, "Timestamp position -1 lies outside the logits' 3 positions"},
             {logits, {0}, 5, "classify_num 5 exceeds the logits' 4 classes"},
             {testing::withType(logits, MLMultiArrayDataType::int32),
              {0},
              4,
              "Unsupported logits dtype 131104"},
             {MLMultiArray{{1, 3, 4}, std::vector<float>(11)},
              {0},
              4,
              "Inconsistent logits [1, 3, 4]"}}) {
        EXPECT_EQ(
            platformErrorText([&] {
                (void)CoreMLForcedAligner::argmaxAtPositions(bad.logits, bad.positions,
                                                             bad.classifyNum);
            }),
            std::string("Inference failed during CoreML forced aligner decoder: ") + bad.reason);
    }
}

TEST(CoreMLForcedAlignerSteps, SpliceAudioEmbeddings) {
    // Filled with -1, a value that does not occur in the audio, so each untouched position shows
    // in the result.
    const auto tokens = [] { return MLMultiArray{{1, 6, 2}, std::vector<float>(12, -1.0f)}; };
    // Audio rows k = (10k, 10k + 1), stored column-major: strides given.
    const MLMultiArray audio{{1, 3, 2}, std::vector<float>{0, 10, 20, 1, 11, 21}, {6, 1, 3}};
    MLMultiArray into = tokens();
    // Three rows of width 2 go in from position 2 and overwrite the values 4 to 9. The source is
    // read through its strides: row 1 takes the indexes 1 and 4, which hold 10 and 11.
    CoreMLForcedAligner::spliceAudioEmbeddings(into, audio, 2, 3, 2);
    EXPECT_EQ(into.floats(), (std::vector<float>{-1, -1, -1, -1, 0, 1, 10, 11, 20, 21, -1, -1}));
    MLMultiArray half = tokens();
    // Positions 4 and 5 are the last ones, so this splice just fits. It takes two of the three
    // audio rows, and the third is left out.
    CoreMLForcedAligner::spliceAudioEmbeddings(
        half, testing::withType(audio, MLMultiArrayDataType::float16), 4, 2, 2);
    EXPECT_EQ(half.floats(), (std::vector<float>{-1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 10, 11}));
    // No audio rows: nothing is checked or changed.
    MLMultiArray untouched = tokens();
    // The start of 99, the one-dimensional audio and the width of 7 would each be refused if the
    // count were not zero.
    CoreMLForcedAligner::spliceAudioEmbeddings(untouched, MLMultiArray{{5}, std::vector<float>(5)},
                                               99, 0, 7);
    EXPECT_EQ(untouched.floats(), tokens().floats());

    struct Bad {
        MLMultiArray audio;
        std::int64_t tokenStart, count, hidden;
        const char* reason;
    };
    // Covers a wrong width or rank, a range that leaves either array (4 + 3 = 7 of 6 positions, 4
    // of 3 rows, a start of -1), integer and double types, and five values where 1 × 3 × 2 needs
    // six.
    for (const Bad& bad : std::vector<Bad>{
             {audio, 2, 3, 3, "Embedding shape mismatch: token=[1, 6, 2] audio=[1, 3, 2] hidden=3"},
             {MLMultiArray{{3, 2}, std::vector<float>(6)}, 0, 1, 2,
              "Embedding shape mismatch: token=[1, 6, 2] audio=[3, 2] hidden=2"},
             {audio, 4, 3, 2,
              "Audio splice out of bounds: tokenStart=4 audioTokenCount=3 tokenT=6 audioT=3"},
             {audio, 0, 4, 2,
              "Audio splice out of bounds: tokenStart=0 audioTokenCount=4 tokenT=6 audioT=3"},
             {audio, -1, 1, 2,
              "Audio splice out of bounds: tokenStart=-1 audioTokenCount=1 tokenT=6 audioT=3"},
             {testing::withType(audio, MLMultiArrayDataType::int32), 0, 1, 2,
              "Unsupported audio embeddings dtype 131104"},
             {testing::withType(audio, MLMultiArrayDataType::float64), 0, 1, 2,
              "Unsupported audio embeddings dtype 65600"},
             {MLMultiArray{{1, 3, 2}, std::vector<float>(5)}, 0, 1, 2,
              "Inconsistent embeddings: token=[1, 6, 2] audio=[1, 3, 2]"}}) {
        // A fresh target per case, so that a write in one case could not show up in another.
        MLMultiArray target = tokens();
        EXPECT_EQ(platformErrorText([&] {
                      CoreMLForcedAligner::spliceAudioEmbeddings(target, bad.audio, bad.tokenStart,
                                                                 bad.count, bad.hidden);
                  }),
                  std::string("Inference failed during CoreML forced aligner: ") + bad.reason);
        // A refused splice leaves the embeddings as they were: the checks come before the first
        // write.
        EXPECT_EQ(target.floats(), tokens().floats()) << bad.reason;
    }
}

}  // namespace
}  // namespace Qwen3ASR
