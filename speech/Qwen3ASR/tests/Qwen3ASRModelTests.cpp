/*
 * Checks speech recognition from checkpoint loading to decoded text, comparing the model's loops
 * with a slow decoder that keeps no cache. Tests on the shared fixture load one tiny checkpoint,
 * and since it brings no tokenizer, transcripts come back as token ids separated by spaces, which
 * the tests split and compare as numbers. Batched decoding is driven either with the real decoder,
 * wrapped to force or forbid an end token, or with a scripted decoder whose ids are known
 * beforehand. The checkpoint must be written before the first load and stay in place until the
 * last one.
 */
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/DownloadError.h"
#include "Error/Error.h"
#include "Log/Log.h"
#include "MLXCommon/GrowingTensor.h"
#include "MLXCommon/Memory.h"
#include "Qwen3ASR/Qwen3ASRModel.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"
#include "Qwen3TestSupport.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace Qwen3ASR {
namespace {

namespace fs = std::filesystem;

using Folder = testing::TemporaryFolder;

using testing::realVocabularyConfig;

// A sharded tiny checkpoint folder, written once for the suite.
class TinyRecognizer : public ::testing::Test {
  protected:
    // GoogleTest calls this once before the fixture's first test, so the cost of writing the
    // shards is paid once. The tests only read the folder, which is what lets them share it in any
    // order.
    static void SetUpTestSuite() {
        folder_ = new Folder;
        testing::writeTinyRecognizer(folder_->path());
    }
    // Clearing the pointer after the delete keeps a repeated teardown harmless, as deleting null
    // does nothing.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // Standard output is captured around the load so that whatever it prints stays out of the test
    // log. GoogleTest allows one stdout capture at a time, so a test must not hold its own while
    // calling this.
    static std::unique_ptr<Qwen3ASRModel> load(const LoadProgressHandler& progress = {}) {
        ::testing::internal::CaptureStdout();
        auto model = Qwen3ASRModel::loadFromFolder(folder_->path(), ASRModelSize::small,
                                                   testing::tinyEncoderConfig(),
                                                   realVocabularyConfig(), progress);
        (void)::testing::internal::GetCapturedStdout();
        return model;
    }

    // A repeatable signal: two sines whose sum stays within 0.4 of zero. The frequencies are in
    // radians per sample, so the length alone decides the clip, and tone(8000) is the first half
    // of tone(16000).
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
    // The reference for the cached loops. Since nothing is carried from one token to the next, an
    // error in cache growth or positions cannot show up here too. The price is a full pass over
    // prompt, audio and all earlier ids for each token, so callers keep maxTokens small.
    WhisperFeatureExtractor extractor;
    // The extractor's result lacks a batch axis and the encoder's result is [rows, width], so one
    // is added before the encoder and another after it. The second makes the audio joinable with
    // the prompt embeddings along axis 1.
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
        // The order is prefix, audio, suffix, then the ids generated so far. New ids go behind the
        // suffix because they continue the text that follows the audio.
        const at::Tensor sequence = at::cat({embed(prompt.prefix), embeds, embed(tail)}, 1);
        const at::Tensor hidden = decoder(std::nullopt, sequence, std::nullopt, nullptr).hidden;
        // Only the last position predicts the next token, so the other rows of hidden are never
        // turned into logits.
        const at::Tensor logits = decoder.embedTokens().asLinear(hidden[0][hidden.size(1) - 1]);
        generated.push_back(static_cast<std::int32_t>(logits.argmax().item<std::int64_t>()));
        // The end token is appended before this test, so it stays in the result. The model's
        // transcripts contain it as well, and the comparisons rely on that.
        if (generated.back() == Qwen3ASRTokens::eosTokenId) break;
    }
    return generated;
}

// Gives the form the model returns when it has no tokenizer: {5, 6} becomes "5 6", and an empty
// list becomes an empty string.
std::string joined(const std::vector<std::int32_t>& ids) {
    std::ostringstream text;
    for (std::size_t i = 0; i < ids.size(); ++i) text << (i ? " " : "") << ids[i];
    return text.str();
}

TEST_F(TinyRecognizer, LoadsReportsAndReleases) {
    // Taken before the load, because the test ends by checking that unloading puts exactly this
    // limit back.
    const std::int64_t limitBefore = MLXCommon::Memory::cacheLimit();
    std::vector<std::pair<double, std::string>> progress;
    std::vector<std::string> lines;
    // Guards lines, so that the sink may be called from more than one thread.
    std::mutex lock;
    platform::setMinimumLogLevel(platform::LogLevel::info);
    platform::setLogSink([&](const platform::LogRecord& record) {
        std::lock_guard guard(lock);
        if (record.category == "ModelLoading") lines.push_back(record.message);
    });
    auto model = load([&](double f, const std::string& text) { progress.emplace_back(f, text); });
    // The sink refers to local variables of this test, so it has to be removed before they go out
    // of scope. The level is reset with it, to keep later tests unaffected.
    platform::setLogSink(nullptr);
    platform::setMinimumLogLevel(platform::LogLevel::defaultLevel);

    EXPECT_EQ(progress, (std::vector<std::pair<double, std::string>>{
                            {0.8, "Loading tokenizer..."},
                            {0.85, "Loading audio encoder weights..."},
                            {0.92, "Loading text decoder weights..."},
                            {1.0, "Ready"}}));
    // An assertion rather than an expectation, because the next lines index the vector and would
    // read past its end if fewer messages had arrived.
    ASSERT_EQ(lines.size(), 3u);
    // Calling rfind with position 0 can match only at the start, so a result of 0 means the line
    // begins with this text. The byte counts behind it vary and are left out.
    EXPECT_EQ(lines[0].rfind("[Qwen3ASR][mem] pre-load: active=", 0), 0u);
    EXPECT_EQ(lines[1].rfind("[Qwen3ASR][mem] post-load: active=", 0), 0u);
    EXPECT_EQ(lines[2].rfind("[Qwen3ASR][mem] load delta (active): ", 0), 0u);
    EXPECT_FALSE(model->hasTokenizer());
    EXPECT_TRUE(model->isLoaded());
    EXPECT_EQ(model->memoryFootprint(), model->audioEncoder().parameterMemoryBytes() +
                                            model->textDecoder()->parameterMemoryBytes());
    // A loaded model may lower the cache limit but not raise it. The maximum with 1 covers a limit
    // of 0 before the load, where a value of 1 is still accepted.
    EXPECT_LE(MLXCommon::Memory::cacheLimit(), std::max<std::int64_t>(limitBefore, 1));

    // The second call checks that unloading an already unloaded model changes nothing and does not
    // fail.
    model->unload();
    model->unload();
    EXPECT_FALSE(model->isLoaded());
    EXPECT_EQ(model->memoryFootprint(), 0);
    EXPECT_EQ(MLXCommon::Memory::cacheLimit(), limitBefore);  // the lease is gone
    // The two entry points treat an unloaded model differently: the plain call returns empty text,
    // while the cancellable one throws. A caller that must tell silence from a missing model needs
    // the second.
    EXPECT_EQ(model->transcribe(tone(16000), 16000, Qwen3DecodingOptions{}), "");
    EXPECT_THROW(model->transcribeCheckingCancellation(tone(16000), 16000, {}, std::stop_token{}),
                 AudioCommon::AudioModelError);
}

// Runs the cached loop and the reference on the same samples and caps. The check for a non-empty
// transcript matters because two empty strings would also be equal.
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
    // One id has no separator, so a space here would mean that a second token slipped past the
    // cap.
    EXPECT_EQ(single.find(' '), std::string::npos);
    options.maxTokens = 0;
    EXPECT_EQ(model->transcribe(audio, 16000, options), "");
    // Under 160 samples nothing runs.
    EXPECT_EQ(model->transcribe(tone(159), 16000, Qwen3DecodingOptions{}), "");
    EXPECT_EQ(model->transcribe(std::vector<float>{}, 16000, Qwen3DecodingOptions{}), "");

    // The slower loop with inert settings decodes the same ids.
    Qwen3DecodingOptions inert;
    inert.maxTokens = 4;
    // A penalty of 0.5 has to act as no penalty at all: the ids must equal the transcript decoded
    // above with the options otherwise alike.
    inert.repetitionPenalty = 0.5f;
    EXPECT_EQ(model->transcribe(audio, 16000, inert), transcript);
}

// First counts how often the hook is called in a full run, then repeats the run once per check and
// throws at exactly that one. This way each place where cancellation can happen is shown to let
// the exception through.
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
    // Ids are separated by single spaces, so the number of spaces plus one is the number of
    // tokens. A run that uses all 3 tokens has 2 spaces and must make 3 + 3 = 6 checks.
    EXPECT_EQ(checks, 3 + tokens);
    for (int stopAt = 1; stopAt <= checks; ++stopAt) {
        SCOPED_TRACE(stopAt);
        int seen = 0;
        EXPECT_THROW(
            model->transcribeCheckingCancellation(audio, 16000, options,
                                                  [&] {
                                                      // The counter rises before the comparison, so stopAt
                                                      // = 1 throws at the very first check, before the
                                                      // features are computed.
                                                      if (++seen == stopAt) {
                                                          throw platform::CancellationError();
                                                      }
                                                  }),
            platform::CancellationError);
    }
    // Stop is requested before the call, so the first check already sees it.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(model->transcribeCheckingCancellation(audio, 16000, options, stop.get_token()),
                 platform::CancellationError);
    // A default stop token has no stop state and can never ask for a stop. Getting the full text
    // again also shows that the interrupted runs above left nothing behind in the model.
    EXPECT_EQ(model->transcribeCheckingCancellation(audio, 16000, options, std::stop_token{}),
              whole);
}

// Clips of 13, 26, 13 and 19 encoded rows: tones, and noise as the third.
std::vector<std::vector<float>> batchClips() {
    std::vector<std::vector<float>> clips;
    // Each pair is a sample count and a frequency, where 0 selects noise. The first and third
    // clips have equal lengths on purpose: batching by length puts them together, which the
    // merged-cache tests need.
    const std::vector<std::pair<std::size_t, float>> shapes{
        {16000, 0.07f}, {32000, 0.05f}, {16000, 0.0f}, {24000, 0.02f}};
    std::uint32_t seed = 7;
    for (auto [n, w] : shapes) {
        std::vector<float> x(n);
        for (std::size_t i = 0; i < n; ++i) {
            // A linear congruential generator in unsigned arithmetic, which wraps by definition,
            // so the noise is the same on every platform. It advances for the tone samples too, so
            // changing the length of an earlier clip changes the noise as well.
            seed = seed * 1664525u + 1013904223u;
            // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24
            // gives values from 0 up to but not including 1, and the shift by 0.5 centres them on
            // zero.
            x[i] = w > 0 ? 0.3f * std::sin(w * i) + 0.1f * std::sin(0.31f * i)
                         : static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        }
        clips.push_back(std::move(x));
    }
    return clips;
}

// The environment variable set for one scope.
struct ExperimentalMode {
    // A null value means unset, which is a different case from a variable that is set to some
    // text.
    explicit ExperimentalMode(const char* value) {
        if (value) {
            setenv("QWEN3_ASR_EXPERIMENTAL_BATCH_DECODE", value, 1);
        } else {
            unsetenv("QWEN3_ASR_EXPERIMENTAL_BATCH_DECODE");
        }
    }
    // The environment belongs to the whole process, so the variable is removed here even when an
    // expectation in the scope failed. It ends up unset whatever it held before the scope.
    ~ExperimentalMode() { unsetenv("QWEN3_ASR_EXPERIMENTAL_BATCH_DECODE"); }
};

TEST(Qwen3ASRModel, SeqLenBatches) {
    using Batches = std::vector<std::vector<std::size_t>>;
    // Shorter clips come first, equal lengths keep their input order, and a batch never mixes
    // lengths. With size 2 the three clips of length 13 split into {0, 2} and {3}; clip 3 does not
    // share a batch with clip 1, although there is room, because clip 1 has length 26.
    EXPECT_EQ(Qwen3ASRModel::makeSeqLenBatches({13, 26, 13, 13}, 2), (Batches{{0, 2}, {3}, {1}}));
    EXPECT_EQ(Qwen3ASRModel::makeSeqLenBatches({13, 26, 13, 13}, 4), (Batches{{0, 2, 3}, {1}}));
    // A size of zero or less behaves like 1, so each clip gets a batch of its own, still ordered
    // by length.
    for (std::int64_t size : {0, 1, -3}) {
        EXPECT_EQ(Qwen3ASRModel::makeSeqLenBatches({13, 26, 13, 13}, size),
                  (Batches{{0}, {2}, {3}, {1}}));
    }
    EXPECT_TRUE(Qwen3ASRModel::makeSeqLenBatches({}, 3).empty());

    // Only the exact text "1" switches the mode on; neither "true" nor a longer text that begins
    // with 1 does.
    const std::vector<std::pair<const char*, bool>> values{
        {"1", true}, {"true", false}, {"11", false}, {"", false}, {nullptr, false}};
    for (auto [value, on] : values) {
        ExperimentalMode mode(value);
        EXPECT_EQ(Qwen3ASRModel::isExperimentalBatchedDecodeEnabled(), on)
            << (value ? value : "unset");
    }
}

TEST_F(TinyRecognizer, BothBatchModesGiveEveryClipItsOwnGreedyText) {
    auto model = load();
    const std::vector<std::vector<float>> clips = batchClips();
    Qwen3DecodingOptions options;
    options.maxTokens = 5;
    std::vector<std::string> alone;
    // The single-clip texts are the reference: batching may change the speed but not a clip's ids
    // or the order of the results.
    for (const auto& clip : clips) alone.push_back(model->transcribe(clip, 16000, options));
    // The cast gives both list elements the type const char*. With a bare nullptr the element
    // types would differ and the list would not compile.
    for (const char* mode : {static_cast<const char*>(nullptr), "1"}) {
        SCOPED_TRACE(mode ? mode : "lock-step");
        ExperimentalMode set(mode);
        EXPECT_EQ(model->transcribeBatch(clips, 16000, std::nullopt, 5), alone);
        // The cap from the options when no argument overrides it.
        EXPECT_EQ(
            model->transcribeBatch(clips, 16000, std::nullopt, std::nullopt, std::nullopt, options),
            alone);
        // With a cap of 0 there is still one entry per clip, so callers can match results to clips
        // by index.
        EXPECT_EQ(model->transcribeBatch(clips, 16000, std::nullopt, 0),
                  std::vector<std::string>(4, ""));
        EXPECT_TRUE(model->transcribeBatch({}, 16000).empty());
    }
    // A clip under 160 samples gets "" beside the others.
    EXPECT_EQ(
        model->transcribeBatch({clips[0], std::vector<float>(100, 0.1f)}, 16000, std::nullopt, 5),
        (std::vector<std::string>{alone[0], ""}));
}

// The real decoder, except that the token `ending` is read as the end token.
class EndsAtToken final : public RecognizerTextDecoding {
  public:
    EndsAtToken(const QuantizedTextModel& model, std::int32_t ending)
        : inner_(model), ending_(ending) {}
    at::Tensor embeddings(const at::Tensor& ids) const override { return inner_.embeddings(ids); }
    DecoderOutput decode(const at::Tensor& embeds, const KVCache* cache) const override {
        return inner_.decode(embeds, cache);
    }
    at::Tensor logits(const at::Tensor& hidden) const override {
        // The clone keeps the edit below away from the tensor the inner decoder returned.
        at::Tensor logits = inner_.logits(hidden).clone();
        at::Tensor flat = logits.view({-1});
        if (flat.argmax().item<std::int64_t>() == ending_) {
            // flat is a view, so this write lands in the logits that are returned. One above the
            // largest score makes the end token the greedy choice exactly where `ending` would
            // have won; at other steps the scores pass through unchanged. The view spans all rows,
            // so the input has to be a single position.
            flat[Qwen3ASRTokens::eosTokenId] = flat.max().item<float>() + 1.0f;
        }
        return logits;
    }

  private:
    QuantizedTextDecoding inner_;
    std::int32_t ending_;
};

// The real decoder, which never ends, noting the room of every cache it is
// given to step on.
class RoomNoting final : public RecognizerTextDecoding {
  public:
    explicit RoomNoting(const QuantizedTextModel& model) : inner_(model) {}
    at::Tensor embeddings(const at::Tensor& ids) const override { return inner_.embeddings(ids); }
    DecoderOutput decode(const at::Tensor& embeds, const KVCache* cache) const override {
        if (cache != nullptr) {
            // The room is read before the step runs, so each entry describes the cache as handed
            // in. Axis 2 is the sequence axis. A step adds two entries per layer, keys first, and
            // the index arithmetic of the test depends on that.
            for (const auto& [keys, values] : *cache) {
                rooms.push_back(MLXCommon::growingCapacity(keys, 2));
                rooms.push_back(MLXCommon::growingCapacity(values, 2));
            }
        }
        return inner_.decode(embeds, cache);
    }
    at::Tensor logits(const at::Tensor& hidden) const override {
        at::Tensor logits = inner_.logits(hidden).clone();
        // Minus infinity can never be the largest score, so decoding always runs to its cap and
        // the number of steps is known.
        logits.view({-1})[Qwen3ASRTokens::eosTokenId] = -std::numeric_limits<float>::infinity();
        return logits;
    }
    // Mutable because decode is const in the interface. Tests clear it between runs, after the
    // prefill.
    mutable std::vector<std::int64_t> rooms;

  private:
    QuantizedTextDecoding inner_;
};

// Told how many steps it will take, a full cache grows to hold just those
// rather than doubling, and the ids stay the same.
TEST_F(TinyRecognizer, StepsToldTheirCountGrowTheCacheOnlyForThem) {
    auto model = load();
    WhisperFeatureExtractor extractor;
    const at::Tensor embeds =
        model->audioEncoder()(extractor.extractFeatures(tone(16000)).unsqueeze(0)).unsqueeze(0);
    const AudioEmbedding audio{embeds, embeds.size(1)};
    const PromptTokenIds prompt = buildPromptTokenIds(std::nullopt, std::nullopt, nullptr);
    const RoomNoting decoder(*model->textDecoder());
    // held is the number of positions the prompt and audio fill, while room is what the cache has
    // allocated. They come from two separate prefills, which give the same sizes for the same
    // input.
    const std::int64_t held = prefillPrompt(decoder, prompt, audio).cache[0].first.size(2);
    const std::int64_t room =
        MLXCommon::growingCapacity(prefillPrompt(decoder, prompt, audio).cache[0].first, 2);
    ASSERT_LT(held, room);
    // Past the prefill's room, short of twice it.
    const std::int64_t tokens = room - held + 3;
    auto decode = [&](std::int64_t stepsAtMost) {
        Prefill first = prefillPrompt(decoder, prompt, audio);
        decoder.rooms.clear();
        CachedDecodingSteps steps(decoder, std::move(first.cache), stepsAtMost);
        return generateGreedy(steps, first.logits, tokens, [] {});
    };
    // A count of 0 gives no usable bound, so the cache doubles when it is full. These ids are the
    // reference for the runs that follow.
    const std::vector<std::int32_t> doubling = decode(0);
    ASSERT_EQ(static_cast<std::int64_t>(doubling.size()), tokens);
    EXPECT_EQ(*std::max_element(decoder.rooms.begin(), decoder.rooms.end()), 2 * room);
    EXPECT_EQ(decode(tokens), doubling);
    const std::int64_t layers = static_cast<std::int64_t>(model->textDecoder()->layers().size());
    // Two entries per layer for each step. This has to hold before the loop below, which indexes
    // the vector directly.
    ASSERT_EQ(static_cast<std::int64_t>(decoder.rooms.size()), 2 * layers * (tokens - 1));
    // Every key and value holds what the prompt and the steps need.
    for (std::int64_t i = 2 * layers * (room - held); i < 2 * layers * (tokens - 1); ++i) {
        // Starts at the step that would have met a full cache. With held 100, room 128 and 31
        // tokens, steps 28 and 29 must both see 131 places, which means the room was enlarged
        // before the decoder was called.
        EXPECT_EQ(decoder.rooms[static_cast<std::size_t>(i)], held + tokens) << i;
    }
    // Steps that fit the doubled room leave the doubling to the cache.
    EXPECT_EQ(decode(2 * room), doubling);
    // A count of 2 * room added to what is already held exceeds the doubled room, and the cache
    // still only doubles. A large count therefore does not reserve everything at once.
    EXPECT_EQ(decoder.rooms.back(), 2 * room);
}

// The inverse of joined for transcripts made of ids. Reading stops at the first word that is not a
// number.
std::vector<std::int32_t> idsOf(const std::string& text) {
    std::vector<std::int32_t> ids;
    std::istringstream words(text);
    for (std::int32_t id; words >> id;) ids.push_back(id);
    return ids;
}

TEST_F(TinyRecognizer, AClipThatEndsEarlyKeepsItsIdsInBothLoops) {
    auto model = load();
    std::vector<AudioEmbedding> entries;
    for (const auto& clip : batchClips()) entries.push_back(*model->encodeAudio(clip, 16000));
    const QuantizedTextDecoding plain(*model->textDecoder());
    // A run with the unchanged decoder, used only to learn which ids the fourth clip produces, so
    // that one of them can be made its end.
    const std::vector<std::string> free =
        model->generateTextBatchedBulkSync(entries, plain, std::nullopt, 6, std::nullopt);
    // The first token of the fourth clip not seen before in it ends it there.
    const std::vector<std::int32_t> fourth = idsOf(free[3]);
    // The chosen id must not occur earlier, or the clip would end at that earlier place. For ids 9
    // 9 4 the search passes index 1, as 9 was seen, and stops at 2. Starting at 1 leaves at least
    // one ordinary token before the end.
    std::size_t at = 1;
    while (at < fourth.size() &&
           std::find(fourth.begin(), fourth.begin() + at, fourth[at]) != fourth.begin() + at) {
        ++at;
    }
    ASSERT_LT(at, fourth.size());
    const EndsAtToken decoder(*model->textDecoder(), fourth[at]);
    const PromptTokenIds prompt = buildPromptTokenIds(std::nullopt, std::nullopt, nullptr);
    std::vector<std::string> alone;
    for (const AudioEmbedding& entry : entries) {
        Prefill first = prefillPrompt(decoder, prompt, entry);
        CachedDecodingSteps steps(decoder, std::move(first.cache));
        alone.push_back(joined(generateGreedy(steps, first.logits, 6, [] {})));
    }
    // The ids before `at` are unchanged and the end token takes the place of the one found there,
    // which makes at + 1 in all.
    ASSERT_EQ(idsOf(alone[3]).size(), at + 1);
    EXPECT_EQ(idsOf(alone[3]).back(), Qwen3ASRTokens::eosTokenId);
    // The first clip has to reach the cap. Otherwise no clip would still be running after the
    // fourth has ended, and the batch would not exercise that case.
    EXPECT_EQ(idsOf(alone[0]).size(), 6u);
    EXPECT_EQ(model->generateTextBatchedBulkSync(entries, decoder, std::nullopt, 6, std::nullopt),
              alone);
    // Clips 0 and 2 share a length: one merged cache.
    EXPECT_EQ(model->generateTextBatched({entries[0], entries[2]}, decoder, std::nullopt, 6,
                                         std::nullopt),
              (std::vector<std::string>{alone[0], alone[2]}));
}

// Scripted ids per clip, read from the clip's marker (its audio rows hold
// the clip's number) and the step (cache length past the prompt); a negative
// id makes that step fail. Counts decoder calls and their rows.
class CountingDecoder final : public RecognizerTextDecoding {
  public:
    // promptLength must count the audio rows too, since logits subtracts it from the whole cache
    // length to find the step.
    CountingDecoder(std::vector<std::vector<std::int32_t>> script, std::int64_t promptLength)
        : script_(std::move(script)), promptLength_(promptLength) {}

    mutable std::vector<std::int64_t> rows;  // per decoder call

    at::Tensor embeddings(const at::Tensor& ids) const override {
        // Each token becomes the pair (-1, id). Audio rows hold the clip's number, 0 or more, so
        // the largest first component over the sequence is always the marker and never a prompt
        // token.
        return at::stack({at::full(ids.sizes(), -1.0f), ids.to(at::kFloat)}, -1);
    }
    DecoderOutput decode(const at::Tensor& embeds, const KVCache* cache) const override {
        rows.push_back(embeds.size(0));
        const at::Tensor added = embeds.unsqueeze(1);  // [B, 1, L, 2]
        // The cache is simply the embeddings seen so far, with an axis of size 1 in the place of
        // the heads. Length is on axis 2, the same axis on which the real caches are measured.
        const at::Tensor keys = cache ? at::cat({(*cache)[0].first, added}, 2) : added;
        const at::Tensor marker = std::get<0>(keys.select(3, 0).select(1, 0).max(1));  // [B]
        const at::Tensor count = at::full_like(marker, static_cast<float>(keys.size(2)));
        const at::Tensor last = at::stack({marker, count}, -1).unsqueeze(1);  // [B, 1, 2]
        // Every position gets the same (marker, length) pair, so whichever position the caller
        // takes as the last one, logits can read clip and step from it. Keys and values are the
        // same tensor, as only the length matters.
        return {last.expand({embeds.size(0), embeds.size(1), 2}).contiguous(),
                KVCache{{keys, keys}}};
    }
    at::Tensor logits(const at::Tensor& hidden) const override {
        const at::Tensor row = hidden.reshape({-1, 2});
        EXPECT_EQ(row.size(0), 1);
        const auto& ids = script_.at(static_cast<std::size_t>(row[0][0].item<float>()));
        // Right after the prefill the cache length equals promptLength, which gives step 0. Each
        // decoded token adds 1.
        const std::size_t step = static_cast<std::size_t>(row[0][1].item<float>()) -
                                 static_cast<std::size_t>(promptLength_);
        // Past the end of the script the last id repeats. A clip that has ended goes on giving the
        // end token when a merged batch carries it further.
        const std::int32_t id = ids[std::min(step, ids.size() - 1)];
        if (id < 0) throw std::runtime_error("scripted failure");
        // The end token's id is the largest one scripted, so eosTokenId + 1 entries are enough.
        // The chosen id scores 1 against zeros and wins the greedy choice.
        at::Tensor logits = at::zeros({1, Qwen3ASRTokens::eosTokenId + 1});
        logits[0][id] = 1.0f;
        return logits;
    }

  private:
    std::vector<std::vector<std::int32_t>> script_;
    std::int64_t promptLength_;
};

TEST(Qwen3ASRModel, LockStepCarriesEndedClipsAndTheMergedCacheRunsThemOn) {
    Qwen3ASRModel model(testing::tinyEncoderConfig(), testing::tinyDecoderConfig(4));
    const PromptTokenIds prompt = buildPromptTokenIds(std::nullopt, std::nullopt, nullptr);
    // The 3 added at the end are the audio rows of each entry built below.
    const std::int64_t length =
        static_cast<std::int64_t>(prompt.prefix.size() + prompt.suffix.size()) + 3;
    const std::int32_t end = Qwen3ASRTokens::eosTokenId;
    const std::vector<std::vector<std::int32_t>> script{{5, 6, end}, {7, 8, 9, 10, end}};
    std::vector<AudioEmbedding> entries;
    // The value k fills the rows, which is how the scripted decoder knows whose ids to give.
    for (int k = 0; k < 2; ++k) entries.push_back({at::full({1, 3, 2}, static_cast<float>(k)), 3});
    const std::vector<std::string> expected{"5 6 151645", "7 8 9 10 151645"};

    CountingDecoder lockStep(script, length);
    EXPECT_EQ(model.generateTextBatchedBulkSync(entries, lockStep, std::nullopt, 10, std::nullopt),
              expected);
    // Two prefills, then a call per token for each clip still going.
    EXPECT_EQ(lockStep.rows, std::vector<std::int64_t>(8, 1));

    CountingDecoder merged(script, length);
    EXPECT_EQ(model.generateTextBatched(entries, merged, std::nullopt, 10, std::nullopt), expected);
    // The two prefills run singly, then the four steps for the longer clip carry both rows. Clip 0
    // ended after the second step but stays in the batch, and its extra end tokens do not reach
    // its text.
    EXPECT_EQ(merged.rows, (std::vector<std::int64_t>{1, 1, 2, 2, 2, 2}));

    // The cap ends both; no cap gives empty texts; no clips give nothing.
    CountingDecoder capped(script, length);
    // With a cap of 2 neither script reaches its end token, so the texts hold ordinary ids only.
    EXPECT_EQ(model.generateTextBatchedBulkSync(entries, capped, std::nullopt, 2, std::nullopt),
              (std::vector<std::string>{"5 6", "7 8"}));
    EXPECT_EQ(model.generateTextBatched(entries, capped, std::nullopt, 0, std::nullopt),
              (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(
        model.generateTextBatchedBulkSync({}, capped, std::nullopt, 5, std::nullopt).empty());
    EXPECT_EQ(Qwen3ASRModel::decodeTokenBatch({{1, 2}, {}}, nullptr),
              (std::vector<std::string>{"1 2", ""}));
}

TEST(Qwen3ASRModel, AFailingClipLeavesTheOthersTheirTexts) {
    Qwen3ASRModel model(testing::tinyEncoderConfig(), testing::tinyDecoderConfig(4));
    const PromptTokenIds prompt = buildPromptTokenIds(std::nullopt, std::nullopt, nullptr);
    const std::int64_t length =
        static_cast<std::int64_t>(prompt.prefix.size() + prompt.suffix.size()) + 3;
    const std::int32_t end = Qwen3ASRTokens::eosTokenId;
    // Clip 1 fails at its prefill, clip 2 at its third token; 0 and 3 finish.
    const std::vector<std::vector<std::int32_t>> script{
        {5, 6, end}, {-1}, {7, 8, -1}, {9, 10, 11, 12, end}};
    std::vector<AudioEmbedding> entries;
    for (int k = 0; k < 4; ++k) entries.push_back({at::full({1, 3, 2}, static_cast<float>(k)), 3});
    CountingDecoder decoder(script, length);
    // The tokens 7 and 8 that clip 2 had already produced are dropped: a failed clip yields empty
    // text rather than a part of it. The call itself does not throw, and results keep their input
    // positions.
    EXPECT_EQ(model.generateTextBatchedBulkSync(entries, decoder, std::nullopt, 10, std::nullopt),
              (std::vector<std::string>{"5 6 151645", "", "", "9 10 11 12 151645"}));
}

TEST_F(TinyRecognizer, ALongClipInABatchGetsTheLongInputRule) {
    auto model = load();
    // 20 seconds of a periodic tone, long enough for the rule that blocks repeated n-grams on long
    // input and likely to make greedy decoding repeat itself.
    const std::vector<float> longClip = tone(20 * 16000);
    const std::vector<float> shortClip = batchClips()[0];
    Qwen3DecodingOptions options;
    options.maxTokens = 40;
    Qwen3DecodingOptions greedy = options;
    greedy.longInputNoRepeatNgramSize = 0;
    const std::string blocked = model->transcribe(longClip, 16000, options);
    // Without a difference between the blocked and the plain text, the batch comparison below
    // would pass whether or not the rule was applied.
    ASSERT_NE(blocked, model->transcribe(longClip, 16000, greedy))
        << "the clip's greedy text repeats no 3-gram";
    // The rule is decided for each clip by itself: the long one must match its blocked text while
    // the short one matches its own single run.
    EXPECT_EQ(model->transcribeBatch({longClip, shortClip}, 16000, std::nullopt, 40),
              (std::vector<std::string>{blocked, model->transcribe(shortClip, 16000, options)}));
}

TEST_F(TinyRecognizer, ReportsTheTokenCountAndWhetherTheBudgetCutIt) {
    auto model = load();
    const std::vector<float> audio = tone(16000);
    // The budgets cover runs cut at once and, with 40, one that has room to end by itself. The
    // expected flag is worked out from the reference ids, so the test need not know in advance
    // which case occurs.
    for (const std::int64_t budget : {1, 2, 4, 40}) {
        SCOPED_TRACE(budget);
        Qwen3DecodingOptions options;
        options.maxTokens = budget;
        const std::vector<std::int32_t> ids = naiveGreedy(*model, audio, budget);
        const Qwen3Transcription report = model->transcribeReporting(audio, 16000, options, {});
        EXPECT_EQ(report.text, joined(ids));
        EXPECT_EQ(report.generatedTokens, static_cast<std::int64_t>(ids.size()));
        // Using the whole budget is not enough to count as cut off. If the last permitted token is
        // the end token, the text is complete and the flag stays false.
        EXPECT_EQ(report.reachedMaxTokens, static_cast<std::int64_t>(ids.size()) == budget &&
                                               ids.back() != Qwen3ASRTokens::eosTokenId);
    }
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(model->transcribeReporting(audio, 16000, {}, stop.get_token()),
                 platform::CancellationError);
    model->unload();
    // An unloaded model gives an empty report here and does not throw, unlike
    // transcribeCheckingCancellation.
    const Qwen3Transcription unloaded = model->transcribeReporting(audio, 16000, {}, {});
    EXPECT_EQ(unloaded.text, "");
    EXPECT_EQ(unloaded.generatedTokens, 0);
    EXPECT_FALSE(unloaded.reachedMaxTokens);
}

TEST(Qwen3ASRModel, WithoutADecoderItReportsTheEncodedShape) {
    // Built directly from the configurations, the model has an encoder but no text decoder, and it
    // still counts as loaded.
    Qwen3ASRModel model(testing::tinyEncoderConfig(), testing::tinyDecoderConfig(4));
    EXPECT_TRUE(model.isLoaded());
    // 16000 samples make 100 frames and hence 13 encoded rows. The message depends only on the
    // shape, so the encoder's values do not matter.
    std::vector<float> audio(16000, 0.1f);
    EXPECT_EQ(model.transcribe(audio, 16000, Qwen3DecodingOptions{}),
              "[Audio encoded: [1, 13, 128]] - Text decoder not loaded");
    EXPECT_EQ(model.inputSampleRate(), 16000);
}

TEST(Qwen3ASRModel, LoadingFailuresAreTyped) {
    Folder empty;
    try {
        (void)Qwen3ASRModel::fromPretrained("kestrova/Qwen3-ASR-0.6B-MLX-8bit", empty.path(), true);
        // Reached only if no exception came. It records a failure without leaving the test, so the
        // check after the try block still runs.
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
