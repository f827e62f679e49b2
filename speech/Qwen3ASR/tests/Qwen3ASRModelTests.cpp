#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/DownloadError.h"
#include "Error/Error.h"
#include "Log/Log.h"
#include "MLXCommon/Memory.h"
#include "Qwen3ASR/Qwen3ASRModel.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"
#include "Qwen3TestSupport.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace Qwen3ASR {
namespace {

namespace fs = std::filesystem;

using Folder = testing::TemporaryFolder;

TextDecoderConfig realVocabularyConfig() {
    TextDecoderConfig config = testing::tinyDecoderConfig(4);
    config.vocabSize = 151936;  // prompt ids index the table
    return config;
}

// A sharded tiny checkpoint folder, written once for the suite.
class TinyRecognizer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new Folder;
        Qwen3AudioEncoder encoder(testing::tinyEncoderConfig());
        QuantizedTextModel decoder(realVocabularyConfig());
        testing::randomizeParameters(encoder, 31);
        testing::randomizeParameters(decoder, 32);
        testing::writeCheckpoint(folder_->path(),
                                 {{"audio_tower.", &encoder}, {"model.", &decoder}},
                                 testing::CheckpointLayout{false, false, true});
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static std::unique_ptr<Qwen3ASRModel> load(const LoadProgressHandler& progress = {}) {
        ::testing::internal::CaptureStdout();
        auto model = Qwen3ASRModel::loadFromFolder(folder_->path(), ASRModelSize::small,
                                                   testing::tinyEncoderConfig(),
                                                   realVocabularyConfig(), progress);
        (void)::testing::internal::GetCapturedStdout();
        return model;
    }

    static std::vector<float> tone(std::size_t n) {
        std::vector<float> x(n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = 0.3f * std::sin(0.07f * i) + 0.1f * std::sin(0.31f * i);
        return x;
    }

    static Folder* folder_;
};

Folder* TinyRecognizer::folder_ = nullptr;

// Greedy decoding without a cache: the whole sequence again for every token.
std::vector<std::int32_t> naiveGreedy(Qwen3ASRModel& model, const std::vector<float>& audio,
                                      std::int64_t maxTokens) {
    WhisperFeatureExtractor extractor;
    const at::Tensor embeds =
        model.audioEncoder()(extractor.extractFeatures(audio).unsqueeze(0)).unsqueeze(0);
    const PromptTokenIds prompt = buildPromptTokenIds(std::nullopt, std::nullopt, nullptr);
    QuantizedTextModel& decoder = *model.textDecoder();
    auto embed = [&](const std::vector<std::int32_t>& ids) {
        return decoder.embeddings(at::tensor(ids, at::kInt).unsqueeze(0));
    };
    std::vector<std::int32_t> generated;
    while (static_cast<std::int64_t>(generated.size()) < maxTokens) {
        std::vector<std::int32_t> tail = prompt.suffix;
        tail.insert(tail.end(), generated.begin(), generated.end());
        const at::Tensor sequence = at::cat({embed(prompt.prefix), embeds, embed(tail)}, 1);
        const at::Tensor hidden = decoder(std::nullopt, sequence, std::nullopt, nullptr).hidden;
        const at::Tensor logits = decoder.embedTokens().asLinear(hidden[0][hidden.size(1) - 1]);
        generated.push_back(static_cast<std::int32_t>(logits.argmax().item<std::int64_t>()));
        if (generated.back() == Qwen3ASRTokens::eosTokenId) break;
    }
    return generated;
}

std::string joined(const std::vector<std::int32_t>& ids) {
    std::ostringstream text;
    for (std::size_t i = 0; i < ids.size(); ++i) text << (i ? " " : "") << ids[i];
    return text.str();
}

TEST_F(TinyRecognizer, LoadsReportsAndReleases) {
    const std::int64_t limitBefore = MLXCommon::Memory::cacheLimit();
    std::vector<std::pair<double, std::string>> progress;
    std::vector<std::string> lines;
    std::mutex lock;
    platform::setMinimumLogLevel(platform::LogLevel::info);
    platform::setLogSink([&](const platform::LogRecord& record) {
        std::lock_guard guard(lock);
        if (record.category == "ModelLoading") lines.push_back(record.message);
    });
    auto model = load([&](double f, const std::string& text) { progress.emplace_back(f, text); });
    platform::setLogSink(nullptr);
    platform::setMinimumLogLevel(platform::LogLevel::defaultLevel);

    EXPECT_EQ(progress, (std::vector<std::pair<double, std::string>>{
                            {0.8, "Loading tokenizer..."},
                            {0.85, "Loading audio encoder weights..."},
                            {0.92, "Loading text decoder weights..."},
                            {1.0, "Ready"}}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("[Qwen3ASR][mem] pre-load: active=", 0), 0u);
    EXPECT_EQ(lines[1].rfind("[Qwen3ASR][mem] post-load: active=", 0), 0u);
    EXPECT_EQ(lines[2].rfind("[Qwen3ASR][mem] load delta (active): ", 0), 0u);
    EXPECT_FALSE(model->hasTokenizer());
    EXPECT_TRUE(model->isLoaded());
    EXPECT_EQ(model->memoryFootprint(), model->audioEncoder().parameterMemoryBytes() +
                                            model->textDecoder()->parameterMemoryBytes());
    EXPECT_LE(MLXCommon::Memory::cacheLimit(), std::max<std::int64_t>(limitBefore, 1));

    model->unload();
    model->unload();
    EXPECT_FALSE(model->isLoaded());
    EXPECT_EQ(model->memoryFootprint(), 0);
    EXPECT_EQ(MLXCommon::Memory::cacheLimit(), limitBefore);  // the lease is gone
    EXPECT_EQ(model->transcribe(tone(16000), 16000, Qwen3DecodingOptions{}), "");
    EXPECT_THROW(model->transcribeCheckingCancellation(tone(16000), 16000, {}, std::stop_token{}),
                 AudioCommon::AudioModelError);
}

TEST_F(TinyRecognizer, GreedyIdsEqualANaiveReference) {
    auto model = load();
    const std::vector<float> audio = tone(16000);
    Qwen3DecodingOptions options;
    options.maxTokens = 4;
    const std::string transcript = model->transcribe(audio, 16000, options);
    EXPECT_EQ(transcript, joined(naiveGreedy(*model, audio, 4)));
    EXPECT_FALSE(transcript.empty());

    options.maxTokens = 1;
    const std::string single = model->transcribe(audio, 16000, options);
    EXPECT_EQ(single, joined(naiveGreedy(*model, audio, 1)));
    EXPECT_EQ(single.find(' '), std::string::npos);
    options.maxTokens = 0;
    EXPECT_EQ(model->transcribe(audio, 16000, options), "");
    // Under 160 samples nothing runs.
    EXPECT_EQ(model->transcribe(tone(159), 16000, Qwen3DecodingOptions{}), "");
    EXPECT_EQ(model->transcribe(std::vector<float>{}, 16000, Qwen3DecodingOptions{}), "");

    // The slower loop with inert settings decodes the same ids.
    Qwen3DecodingOptions inert;
    inert.maxTokens = 4;
    inert.repetitionPenalty = 0.5f;
    EXPECT_EQ(model->transcribe(audio, 16000, inert), transcript);
}

TEST_F(TinyRecognizer, CancellationAtEveryCheck) {
    auto model = load();
    const std::vector<float> audio = tone(8000);
    Qwen3DecodingOptions options;
    options.maxTokens = 3;
    int checks = 0;
    const std::string whole =
        model->transcribeCheckingCancellation(audio, 16000, options, [&checks] { ++checks; });
    // Before the features, after them, before the prefill, before each token.
    const int tokens = static_cast<int>(std::count(whole.begin(), whole.end(), ' ')) + 1;
    EXPECT_EQ(checks, 3 + tokens);
    for (int stopAt = 1; stopAt <= checks; ++stopAt) {
        SCOPED_TRACE(stopAt);
        int seen = 0;
        EXPECT_THROW(
            model->transcribeCheckingCancellation(audio, 16000, options,
                                                  [&] {
                                                      if (++seen == stopAt) {
                                                          throw platform::CancellationError();
                                                      }
                                                  }),
            platform::CancellationError);
    }
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(model->transcribeCheckingCancellation(audio, 16000, options, stop.get_token()),
                 platform::CancellationError);
    EXPECT_EQ(model->transcribeCheckingCancellation(audio, 16000, options, std::stop_token{}),
              whole);
}

TEST(Qwen3ASRModel, WithoutADecoderItReportsTheEncodedShape) {
    Qwen3ASRModel model(testing::tinyEncoderConfig(), testing::tinyDecoderConfig(4));
    EXPECT_TRUE(model.isLoaded());
    std::vector<float> audio(16000, 0.1f);
    EXPECT_EQ(model.transcribe(audio, 16000, Qwen3DecodingOptions{}),
              "[Audio encoded: [1, 13, 128]] - Text decoder not loaded");
    EXPECT_EQ(model.inputSampleRate(), 16000);
}

TEST(Qwen3ASRModel, LoadingFailuresAreTyped) {
    Folder empty;
    try {
        (void)Qwen3ASRModel::fromPretrained("kestrova/Qwen3-ASR-0.6B-MLX-8bit", empty.path(), true);
        ADD_FAILURE() << "loaded";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("offline cache miss"), std::string::npos)
            << error.what();
    }
    // An encoder whose output is not the decoder's width.
    EXPECT_THROW((void)Qwen3ASRModel::loadFromFolder(empty.path(), ASRModelSize::small,
                                                     testing::tinyEncoderConfig(64),
                                                     testing::tinyDecoderConfig(4)),
                 AudioCommon::AudioModelError);
}

}  // namespace
}  // namespace Qwen3ASR
