#include "AudioCommon/AudioModelError.h"
#include "CoreMLStandIns.h"
#include "MLXCommon/CoreMLLoader.h"
#include "MLXCommon/Qwen3Tokenizer.h"
#include "Qwen3ASR/CoreMLASRModel.h"
#include "Qwen3ASR/Qwen3ASRModel.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3TestSupport.h"
#include "ZadidiRIR/Community1Networks.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

namespace Qwen3ASR {
namespace {

namespace fs = std::filesystem;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;

using testing::fromTensor;
using testing::StandIn;
using testing::toTensor;

// The tiny encoder on the real frames, padded to 390 rows.
class EncoderStandIn final : public StandIn {
  public:
    explicit EncoderStandIn(std::shared_ptr<Qwen3ASRModel> model) : model_(std::move(model)) {}
    // The type the embeddings are returned in. Tests set it to check which types the recognizer
    // converts and which it refuses.
    MLMultiArrayDataType outputType = MLMultiArrayDataType::float32;
    // When set, replaces the true row count in output_length while the rows stay the same, so a
    // test can report a length that does not fit the array.
    std::optional<std::int32_t> reportedLength;

    MLFeatures prediction(const MLFeatures& in) override {
        const MLMultiArray& mel = in.at("mel");
        EXPECT_EQ(mel.shape, (std::vector<std::int64_t>{1, 128, 3000}));
        const std::int64_t frames = in.at("mel_length").ints().at(0);
        // The mel input has a fixed 3000 frames. Cutting it to mel_length gives the encoder the
        // same frames the MLX road sees; with the padding left in, the rows and the transcript
        // could differ.
        const at::Tensor features = toTensor(mel)[0].narrow(1, 0, frames);
        const at::Tensor rows = model_->audioEncoder()(features.unsqueeze(0));  // [n, D]
        at::Tensor padded = at::zeros({1, 390, rows.size(1)});
        // Rows past the real ones stay zero, so the recognizer has to go by output_length. One
        // second of audio is 100 frames and gives 13 real rows out of 390.
        padded[0].narrow(0, 0, rows.size(0)).copy_(rows);
        const MLMultiArray embeddings = testing::withType(fromTensor(padded), outputType);
        const auto length = reportedLength.value_or(static_cast<std::int32_t>(rows.size(0)));
        return {{"audio_embeddings", embeddings},
                {"output_length", MLMultiArray{{1}, std::vector<std::int32_t>{length}}}};
    }

  private:
    std::shared_ptr<Qwen3ASRModel> model_;
};

class EmbeddingStandIn final : public StandIn {
  public:
    explicit EmbeddingStandIn(std::shared_ptr<Qwen3ASRModel> model) : model_(std::move(model)) {}
    // Counts predictions, one token each, so tests can tell how many tokens went through this
    // bundle and whether it ran at all.
    int calls = 0;
    MLFeatures prediction(const MLFeatures& in) override {
        ++calls;
        // The reshape to [1, 1] also fails if a call brings more than one token.
        const at::Tensor ids = at::tensor(in.at("token_id").ints(), at::kInt).reshape({1, 1});
        return {{"embedding", fromTensor(model_->textDecoder()->embeddings(ids))}};
    }

  private:
    std::shared_ptr<Qwen3ASRModel> model_;
};

// Both halves keep their input rows by position. The first half passes them
// on; the second runs the whole decoder over the rows the newest slot's mask
// shows, in position order, and gives that slot's logits.
class DecoderHalfStandIn final : public StandIn {
  public:
    // The memory of one decoding run. Each makeState call gives an empty map, so a recognizer that
    // resets its decoder sees no rows from an earlier call.
    struct Rows final : MLXCommon::MLState {
        std::map<std::int64_t, at::Tensor> byPosition;
    };

    DecoderHalfStandIn(std::shared_ptr<Qwen3ASRModel> model, bool head, std::int64_t batch)
        : model_(std::move(model)), head_(head), batch_(batch) {
        const std::int64_t h = model_->textConfig().hiddenSize;
        // Declares the shapes for this chunk width. The mask has one row of 1024 positions for
        // each slot of the chunk.
        inputs = {{"input_embeds", {1, batch, h}},
                  {"positions", {batch}},
                  {"attention_mask", {1, 1, batch, 1024}}};
    }
    std::shared_ptr<MLXCommon::MLState> makeState() override { return std::make_shared<Rows>(); }
    // The work depends on rows kept in a state, so a call without one gives no outputs.
    MLFeatures prediction(const MLFeatures&) override { return {}; }
    MLFeatures prediction(const MLFeatures& in, MLXCommon::MLState& state) override {
        // The reference cast throws if the state was not made by this class.
        auto& rows = dynamic_cast<Rows&>(state).byPosition;
        const at::Tensor embeds = toTensor(in.at("input_embeds"))[0];  // [B, H]
        const auto& positions = in.at("positions").ints();
        // Each slot is stored, whether or not a mask will show it, and a later row for the same
        // position replaces the earlier one. Padding slots do no harm as long as the mask hides
        // them.
        for (std::int64_t slot = 0; slot < batch_; ++slot) rows[positions[slot]] = embeds[slot];
        if (!head_) return {{"hidden_state", in.at("input_embeds")}};
        const auto& mask = in.at("attention_mask").floats();
        std::vector<at::Tensor> visible;
        // Reads the mask row of the last slot, where 0 means visible; with 128 slots it starts at
        // 127 * 1024 = 130048. Going through j in ascending order puts the rows in position order.
        // A mask that shows a position never written makes rows.at throw, so a wrong mask fails
        // the test.
        for (std::int64_t j = 0; j < 1024; ++j) {
            if (mask[(batch_ - 1) * 1024 + j] == 0.0f) visible.push_back(rows.at(j));
        }
        // The decoder runs again from the first visible row on each call. Nothing is carried over
        // but the stored rows, so wrong positions or a wrong mask show up as other logits.
        const QuantizedTextModel& decoder = *model_->textDecoder();
        const at::Tensor hidden =
            decoder(std::nullopt, at::stack(visible).unsqueeze(0), std::nullopt, nullptr).hidden;
        // The token table serves as the output head, and only the last visible row gives logits,
        // shaped [1, 1, vocabulary].
        return {{"logits", fromTensor(decoder.embedTokens()
                                          .asLinear(hidden.select(1, hidden.size(1) - 1))
                                          .reshape({1, 1, -1}))}};
    }

  private:
    std::shared_ptr<Qwen3ASRModel> model_;
    bool head_;
    std::int64_t batch_;
};

class CoreMLRecognizer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new testing::TemporaryFolder;
        testing::writeTinyRecognizer(folder_->path());
        ::testing::internal::CaptureStdout();
        model_ = std::shared_ptr<Qwen3ASRModel>(Qwen3ASRModel::loadFromFolder(
            folder_->path(), ASRModelSize::small, testing::tinyEncoderConfig(),
            testing::realVocabularyConfig()));
        (void)::testing::internal::GetCapturedStdout();
        for (const char* bundle : {"encoder", "embedding", "decoder_part1", "decoder_part2"}) {
            fs::create_directories(folder_->path() / (std::string(bundle) + ".mlmodelc"));
            std::ofstream(folder_->path() / (std::string(bundle) + ".mlmodelc") / "model.mil")
                << "x";
        }
        // Written after the MLX model is loaded, so this text is what the CoreML loaders find. The
        // width of 128 is that of the tiny model's rows.
        std::ofstream(folder_->path() / "config.json") << R"({"hidden_size": 128})";
    }
    // Static members outlive the suite, so both are released here, the model before the folder it
    // was loaded from.
    static void TearDownTestSuite() {
        model_.reset();
        delete folder_;
        folder_ = nullptr;
    }

    void SetUp() override {
        encoder_ = std::make_shared<EncoderStandIn>(model_);
        embedding_ = std::make_shared<EmbeddingStandIn>(model_);
        // The encoder and embedding factories hand out the fixture's own objects, so a test can
        // change outputType or reportedLength, or read calls, after the recognizer is built.
        registry_->registerNetwork("encoder",
                                   [this](const auto&, const auto&) { return encoder_; });
        registry_->registerNetwork("embedding",
                                   [this](const auto&, const auto&) { return embedding_; });
        // The decoder halves are made anew at each request, with the batch_ of that moment.
        // PositionLimits relies on this when it widens the chunk.
        registry_->registerNetwork("decoder_part1", [this](const auto&, const auto&) {
            return std::make_shared<DecoderHalfStandIn>(model_, false, batch_);
        });
        registry_->registerNetwork("decoder_part2", [this](const auto&, const auto&) {
            return std::make_shared<DecoderHalfStandIn>(model_, true, batch_);
        });
    }

    // Loading reads the shared folder's config.json, so a test that needs another one must write
    // it before calling this.
    std::unique_ptr<CoreMLASRModel> recognizer() const {
        return std::make_unique<CoreMLASRModel>(
            CoreMLASREncoder::load(folder_->path(), MLXCommon::MLComputeUnits::all, loader_),
            CoreMLTextDecoder::load(folder_->path(), MLXCommon::MLComputeUnits::all, loader_));
    }

    // The same samples on each run: two sines of about 127 Hz and 789 Hz at 16 kHz, never louder
    // than 0.4. The length sets the frame count, 160 samples each.
    static std::vector<float> tone(std::size_t n) {
        std::vector<float> x(n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = 0.3f * std::sin(0.05f * i) + 0.1f * std::sin(0.31f * i);
        return x;
    }

    // Greedy: the runner's recognizer has no long-input rule.
    static std::string mlxText(const std::vector<float>& audio, std::int64_t maxTokens) {
        Qwen3DecodingOptions options;
        options.maxTokens = maxTokens;
        options.longInputNoRepeatNgramSize = 0;
        return model_->transcribe(audio, 16000, options);
    }

    static testing::TemporaryFolder* folder_;
    static std::shared_ptr<Qwen3ASRModel> model_;
    // Must be declared before loader_, which is initialized from it; members are initialized in
    // the order of their declaration.
    std::shared_ptr<MLXCommon::MLNetworkRegistry> registry_ =
        std::make_shared<MLXCommon::MLNetworkRegistry>();
    MLXCommon::CoreMLLoader loader_{registry_};
    std::shared_ptr<EncoderStandIn> encoder_;
    std::shared_ptr<EmbeddingStandIn> embedding_;
    std::int64_t batch_ = 128;
};

testing::TemporaryFolder* CoreMLRecognizer::folder_ = nullptr;
std::shared_ptr<Qwen3ASRModel> CoreMLRecognizer::model_;

// Compares each way of running the bundles with the MLX model's transcript of the same audio, then
// counts embedding calls and checks the limits on the number of tokens.
TEST_F(CoreMLRecognizer, EveryRoadGivesTheMLXTranscript) {
    auto coreML = recognizer();
    const std::vector<float> audio = tone(24000);
    const std::string expected = mlxText(audio, 6);
    // The text is token ids separated by spaces, so five spaces mean six tokens. This shows that
    // decoding ran to its limit and that the comparisons below cover every step.
    ASSERT_EQ(std::count(expected.begin(), expected.end(), ' '), 5) << expected;
    EXPECT_EQ(coreML->transcribe(audio, 16000, std::nullopt, 6), expected);
    EXPECT_EQ(coreML->transcribeWithoutMLX(audio, 16000, std::nullopt, 6), expected);
    // Each call starts from a reset decoder.
    EXPECT_EQ(coreML->transcribe(audio, 16000, std::nullopt, 6), expected);
    // Every prompt and generated token is its own embedding call.
    embedding_->calls = 0;
    (void)coreML->transcribe(audio, 16000, std::nullopt, 6);
    // Nine prompt tokens come before the audio and seven after it. Of the six generated tokens the
    // last is not fed back, which leaves five. Audio rows do not pass through this bundle.
    EXPECT_EQ(embedding_->calls, 9 + 7 + 5);
    // The hybrid road: this encoder before the MLX decoder.
    EXPECT_EQ(model_->transcribe(audio, 16000, std::nullopt, 6, coreML->encoder()), expected);
    // With a limit of one, the token comes straight from the prompt and nothing is fed back.
    EXPECT_EQ(mlxText(tone(16000), 1), coreML->transcribe(tone(16000), 16000, std::nullopt, 1));
    // The hybrid road keeps the long-input rule.
    const std::vector<float> longClip = tone(20 * 16000);
    // The default options leave the long-input rule on, unlike mlxText, which sets its n-gram size
    // to 0.
    Qwen3DecodingOptions defaults;
    defaults.maxTokens = 20;
    const std::string blocked = model_->transcribe(longClip, 16000, defaults);
    // The rule has to change this transcript; if both were equal, the next comparison could not
    // tell whether the hybrid road applies it.
    ASSERT_NE(blocked, mlxText(longClip, 20));
    EXPECT_EQ(model_->transcribe(longClip, 16000, std::nullopt, 20, coreML->encoder()), blocked);
    // A limit of zero is thrown as an error, not returned as bracketed text like a failed
    // inference.
    EXPECT_THROW((void)coreML->transcribe(audio, 16000, std::nullopt, 0),
                 AudioCommon::AudioModelError);
}

// Changes what the encoder bundle returns, by type and by reported length, and checks the
// conversion or the error text on both roads.
TEST_F(CoreMLRecognizer, EmbeddingConversions) {
    auto coreML = recognizer();
    const std::vector<float> audio = tone(16000);
    encoder_->outputType = MLMultiArrayDataType::float16;
    const std::string half = coreML->transcribe(audio, 16000, std::nullopt, 4);
    EXPECT_EQ(coreML->transcribeWithoutMLX(audio, 16000, std::nullopt, 4), half);
    // Failures come back as text that begins with "[CoreML error", so two equal results could both
    // be errors. This check rules that out.
    EXPECT_EQ(half.find("CoreML"), std::string::npos);

    encoder_->outputType = MLMultiArrayDataType::int32;
    EXPECT_EQ(coreML->transcribe(audio, 16000, std::nullopt),
              "[CoreML error: Inference failed during CoreML encoder: Unsupported "
              "audio_embeddings dtype (raw 131104) — expected Float16, Float32 or Float64]");
    // The same wrong type gives another message here, because this road reads the embeddings at a
    // different step from transcribe.
    EXPECT_EQ(coreML->transcribeBackgroundSafe(audio, 16000, std::nullopt),
              "[CoreML error: Inference failed during CoreML audio embedding: Unsupported "
              "embeddings dtype (raw 131104) — expected Float16, Float32 or Float64. Reading it "
              "as Float32 would silently corrupt every value.]");
    encoder_->outputType = MLMultiArrayDataType::float32;

    const std::vector<float> mel(128 * 3000, 0.0f);
    // The reported length is held within the rows that exist: 400 becomes 390, and the -5 below
    // becomes 0.
    encoder_->reportedLength = 400;
    EXPECT_EQ(coreML->encoder().encode(mel, 128, 3000).outputLength, 390);
    encoder_->reportedLength = -5;
    EXPECT_EQ(coreML->encoder().encode(mel, 128, 3000).outputLength, 0);
    // No audio rows: the prompt alone is decoded.
    EXPECT_EQ(coreML->transcribe(audio, 16000, std::nullopt, 2).find("CoreML"), std::string::npos);
    // Back to the true row count, so that the checks below do not depend on the forced length.
    encoder_->reportedLength.reset();

    // 3001 * 160 samples make exactly 3001 frames, one more than the bundle's fixed input takes.
    EXPECT_EQ(coreML->transcribe(std::vector<float>(3001 * 160, 0.0f), 16000, std::nullopt),
              "[CoreML error: Inference failed during CoreML encoder: Audio too long: 3001 mel "
              "frames exceeds fixed shape 3000. Segment with ZadidiRIR or process in 30s "
              "windows.]");
    // Searching backwards from position 0 makes this a prefix test: 31 seconds are 3100 frames,
    // and the rest of the message is left open.
    EXPECT_EQ(
        coreML->transcribeBackgroundSafe(std::vector<float>(31 * 16000, 0.0f), 16000, std::nullopt)
            .rfind("[CoreML error: Inference failed during CoreML encoder: Audio too long: "
                   "3100 mel frames",
                   0),
        0u);
}

TEST_F(CoreMLRecognizer, TheHybridRoadWithoutADecoderAndWithAnotherWidth) {
    auto coreML = recognizer();
    // initializeTextDecoder is not called on this model, so the encoder can run but there is
    // nothing to decode with. The text returned reports the padded shape and the 13 real rows of
    // one second.
    Qwen3ASRModel bare(testing::tinyEncoderConfig(), testing::tinyDecoderConfig(4));
    EXPECT_EQ(bare.transcribe(tone(16000), 16000, std::nullopt, 4, coreML->encoder()),
              "[CoreML encoded: [1, 390, 128] length=13] - Text decoder not loaded");
    // The bundle's rows are 128 wide and this decoder takes 64. The mismatch must be thrown, not
    // decoded.
    TextDecoderConfig narrow = testing::tinyDecoderConfig(4);
    narrow.hiddenSize = 64;
    narrow.headDim = 16;
    Qwen3ASRModel other(testing::tinyEncoderConfig(64), narrow);
    // With the decoder in place, the width is what fails; without it the call would end in the
    // "not loaded" text as above.
    other.initializeTextDecoder();
    EXPECT_THROW((void)other.transcribe(tone(16000), 16000, std::nullopt, 4, coreML->encoder()),
                 AudioCommon::AudioModelError);
}

TEST_F(CoreMLRecognizer, PositionLimits) {
    // Chunks of 640 leave L = 1024 - 640 + 1 = 385 positions.
    batch_ = 640;
    std::ofstream(folder_->path() / "config.json")
        << R"({"hidden_size": 128, "enumerated_t": [640]})";
    auto coreML = recognizer();
    // Puts the shared file back for the other tests. It comes before the first assertion, which
    // could end the test early.
    std::ofstream(folder_->path() / "config.json") << R"({"hidden_size": 128})";
    ASSERT_EQ(coreML->decoder().positionLimit(), 385);
    // 26 s: a prompt of 9 + 338 + 7 = 354 positions leaves room for 31 steps
    // after the first token.
    const std::vector<float> fits = tone(26 * 16000);
    // The limit of 100 tokens is never reached: 385 - 354 = 31 steps after the first token give 32
    // tokens, hence 31 spaces.
    const std::string text = coreML->transcribe(fits, 16000, std::nullopt, 100);
    EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 31) << text;
    // The decoder stops exactly at its limit, with no position left unused.
    EXPECT_EQ(coreML->decoder().currentPosition(), 385);
    EXPECT_EQ(text, mlxText(fits, 32));
    // 30 s: 9 + 390 + 7 = 406 positions, refused before any bundle runs.
    embedding_->calls = 0;
    // Audio gives 13 rows a second, so 30 seconds fill all 390 rows, and the whole prompt is
    // measured against the limit.
    EXPECT_EQ(coreML->transcribe(tone(30 * 16000), 16000, std::nullopt),
              "[CoreML error: Inference failed during CoreML decoder: The prompt's 406 positions "
              "pass the decoder's limit of 385]");
    EXPECT_EQ(embedding_->calls, 0);
}

TEST_F(CoreMLRecognizer, ProfileLines) {
    auto coreML = recognizer();
    // The environment belongs to the whole process, so the variable is removed again after each
    // use and cannot reach other tests.
    setenv("COREML_ASR_PROFILE", "1", 1);
    ::testing::internal::CaptureStdout();
    (void)coreML->transcribe(tone(72000), 48000, std::nullopt, 2);
    const std::string lines = ::testing::internal::GetCapturedStdout();
    unsetenv("COREML_ASR_PROFILE");
    // A prefix test, because the timings that follow differ from run to run. The 72000 samples at
    // 48 kHz are 1.5 seconds, so the length shown is in time and does not depend on the input
    // rate.
    EXPECT_EQ(lines.rfind("[COREML-ASR-PROFILE] audio=1.5s gen=2\n[COREML-ASR-PROFILE] mel=", 0),
              0u)
        << lines;
    EXPECT_NE(lines.find("ms(20tok→"), std::string::npos) << lines;
    EXPECT_NE(lines.find("ms(2tok→"), std::string::npos) << lines;
    // The value "true" does not turn the profile on, so nothing may be printed.
    setenv("COREML_ASR_PROFILE", "true", 1);
    ::testing::internal::CaptureStdout();
    (void)coreML->transcribe(tone(16000), 16000, std::nullopt, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    unsetenv("COREML_ASR_PROFILE");
    // A whole number keeps its ".0", and 0.1 prints without the extra digits of its binary value.
    EXPECT_EQ(shortestDecimal(3.0), "3.0");
    EXPECT_EQ(shortestDecimal(12.5), "12.5");
    EXPECT_EQ(shortestDecimal(0.1), "0.1");
}

// Loads through fromPretrained and follows its progress reports, then checks the errors for a
// bundle with no registered network and for a folder with no bundle.
TEST_F(CoreMLRecognizer, LoadingThroughTheRunner) {
    std::vector<std::pair<double, std::string>> progress;
    auto coreML = CoreMLASRModel::fromPretrained(
        loader_, "kestrova/Qwen3-ASR-CoreML", "kestrova/Qwen3-ASR-CoreML",
        "kestrova/Qwen3-ASR-CoreML", MLXCommon::MLComputeUnits::all, folder_->path(), true,
        [&](double f, const std::string& text) { progress.emplace_back(f, text); });
    // No vocab.json: the ids in decimal.
    const std::string text = coreML->transcribe(tone(16000), 16000, std::nullopt, 3);
    EXPECT_EQ(text, mlxText(tone(16000), 3));
    // front() and back() on an empty list would be undefined, so the test stops here if nothing
    // was reported.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), std::make_pair(0.0, std::string("Loading CoreML encoder...")));
    EXPECT_EQ(progress.back(), std::make_pair(1.0, std::string("Ready")));
    // The decoder's report may stand anywhere between the first and the last, so it is searched
    // for and not indexed.
    EXPECT_NE(std::find(progress.begin(), progress.end(),
                        std::make_pair(0.75, std::string("Loading CoreML decoder..."))),
              progress.end());

    // The application's registry has no network for these bundles.
    auto application = std::make_shared<MLXCommon::MLNetworkRegistry>();
    // The registry is filled with other networks, so the refusal comes from these bundle names and
    // not from an empty registry.
    ZadidiRIR::registerCommunity1Networks(*application);
    const MLXCommon::CoreMLLoader appLoader(application);
    for (const auto& load : std::vector<std::function<void()>>{
             [&] {
                 (void)CoreMLASREncoder::load(folder_->path(), MLXCommon::MLComputeUnits::all,
                                              appLoader);
             },
             [&] {
                 (void)CoreMLTextDecoder::load(folder_->path(), MLXCommon::MLComputeUnits::all,
                                               appLoader);
             }}) {
        // Any other type of exception leaves the loop and fails the test, so the refusal has to be
        // a ModelRunnerError for both bundles.
        try {
            load();
            ADD_FAILURE() << "loaded";
        } catch (const MLXCommon::ModelRunnerError& error) {
            EXPECT_NE(std::string(error.what()).find("is not available on this platform"),
                      std::string::npos);
        }
    }
    // This uses the fixture's loader, which does have an encoder network, so the absent folder is
    // the one reason to fail.
    testing::TemporaryFolder empty;
    try {
        (void)CoreMLASREncoder::load(empty.path(), MLXCommon::MLComputeUnits::all, loader_);
        ADD_FAILURE() << "loaded";
    } catch (const std::exception& error) {
        // The whole message is compared, including the path that was searched.
        EXPECT_EQ(std::string(error.what()),
                  "Failed to load model 'encoder': CoreML encoder not found at " +
                      (empty.path() / "encoder.mlmodelc").string());
    }
}

}  // namespace
}  // namespace Qwen3ASR
