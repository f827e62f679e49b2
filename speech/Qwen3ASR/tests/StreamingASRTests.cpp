#include "AudioCommon/AudioModelError.h"
#include "MLXCommon/CoreMLLoader.h"
#include "Qwen3ASR/Qwen3ASRModel.h"
#include "Qwen3ASR/StreamingASR.h"
#include "Qwen3TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

namespace Qwen3ASR {

// Has to stay outside the unnamed namespace: GoogleTest finds it by argument-dependent lookup in
// the namespace of the segment type, and would print raw bytes without it.
void PrintTo(const TranscriptionSegment& s, std::ostream* out) {
    *out << "{\"" << s.text << "\", " << s.startTime << ", " << s.endTime << ", "
         << (s.isFinal ? "final" : "partial") << ", " << s.segmentIndex << "}";
}

namespace {

// A speech probability per 512-sample chunk; chunks past the script are
// silence. Counts its chunks and resets.
class ScriptedVAD final : public AudioCommon::StreamingVADProvider {
  public:
    explicit ScriptedVAD(std::vector<float> script) : script_(std::move(script)) {}
    std::int64_t inputSampleRate() const override { return 16000; }
    std::int64_t chunkSize() const override { return 512; }
    // Past the end of the script the position stays put and the answer is silence, so the padded
    // chunk of a flush needs no entry of its own.
    float processChunk(std::span<const float> chunk) override {
        EXPECT_EQ(chunk.size(), 512u);
        ++chunks;
        return next_ < script_.size() ? script_[next_++] : 0.0f;
    }
    // Rewinds the script, so a second pass over the same object hears the same speech. The chunk
    // count is not cleared and adds up over passes.
    void resetState() override {
        next_ = 0;
        ++resets;
    }

    int chunks = 0;
    int resets = 0;

  private:
    std::vector<float> script_;
    std::size_t next_ = 0;
};

// The audio holds each sample's own position, so the text names the slice
// as "first-end"; `answer` may replace it.
class ScriptedRecognizer final : public StreamingRecognizer {
  public:
    bool ready = true;
    std::function<std::string(const std::string& slice)> answer;
    std::vector<std::int64_t> rates;

    bool canTranscribe() const override { return ready; }
    // The expected language, token limit and context are those config() sets, so each call also
    // checks that the options arrive unchanged. The audio must not be empty, since its first and
    // last samples are read.
    std::string transcribe(std::span<const float> audio, std::int64_t sampleRate,
                           const std::optional<std::string>& language, std::int64_t maxTokens,
                           const std::optional<std::string>& context) override {
        rates.push_back(sampleRate);
        EXPECT_EQ(language, std::optional<std::string>("xx"));
        EXPECT_EQ(maxTokens, 7);
        EXPECT_EQ(context, std::optional<std::string>("ctx"));
        // Adding 1 to the last sample makes the end exclusive: samples 5120 to 30719 give
        // "5120-30720", which is chunks 10 to 59.
        const std::string slice = std::to_string(std::lround(audio.front())) + "-" +
                                  std::to_string(std::lround(audio.back()) + 1);
        return answer ? answer(slice) : slice;
    }
};

// Chunks [from, to) speak.
std::vector<float> speech(std::size_t chunks, std::vector<std::pair<std::size_t, std::size_t>> on) {
    // The ranges are not checked against the script's length, so an end may be at most the chunk
    // count.
    std::vector<float> script(chunks, 0.0f);
    for (auto [from, to] : on) {
        for (std::size_t c = from; c < to; ++c) script[c] = 0.9f;
    }
    return script;
}

// A float holds whole numbers exactly up to 2^24, far above the longest audio here (850 * 512 =
// 435200 samples), so no position is rounded.
std::vector<float> positions(std::size_t count) {
    std::vector<float> audio(count);
    for (std::size_t i = 0; i < count; ++i) audio[i] = static_cast<float>(i);
    return audio;
}

StreamingASRConfig config() {
    StreamingASRConfig c;
    c.language = "xx";
    c.maxTokens = 7;
    c.context = "ctx";
    return c;
}

// The streaming object is built from the other two members, and members are initialized in
// declaration order, so it has to stay last. The tests keep the shared pointers to change the
// answers and read the counters.
struct ScriptedStreaming {
    std::shared_ptr<ScriptedVAD> vad;
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    StreamingASR asr;

    explicit ScriptedStreaming(std::vector<float> script)
        : vad(std::make_shared<ScriptedVAD>(std::move(script))), asr(recognizer, vad) {}
};

void expectSegments(const std::vector<TranscriptionSegment>& actual,
                    const std::vector<TranscriptionSegment>& expected) {
    // A differing size ends this helper before the loop could index past the shorter list; the
    // calling test still runs on.
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_FLOAT_EQ(actual[i].startTime, expected[i].startTime);
        EXPECT_FLOAT_EQ(actual[i].endTime, expected[i].endTime);
        EXPECT_EQ(actual[i].isFinal, expected[i].isFinal);
        EXPECT_EQ(actual[i].segmentIndex, expected[i].segmentIndex);
    }
}

TEST(StreamingASR, OneRegionAndTwoEqualPasses) {
    // Speech in chunks 10 ... 59: it starts at 0.32 s and its pause at 1.92 s.
    ScriptedStreaming run(speech(80, {{10, 60}}));
    const std::vector<float> audio = positions(80 * 512);
    const std::vector<TranscriptionSegment> first =
        run.asr.transcribeStream(audio, 16000, config());
    expectSegments(first, {{"5120-30720", 0.32f, 1.92f, true, 0}});
    EXPECT_EQ(run.recognizer->rates, std::vector<std::int64_t>{16000});
    // Each pass starts the voice activity model afresh.
    EXPECT_EQ(run.asr.transcribeStream(audio, 16000, config()), first);
    EXPECT_EQ(run.vad->resets, 2);
    // No audio: nothing at all.
    EXPECT_TRUE(run.asr.transcribeStream({}, 16000, config()).empty());
}

TEST(StreamingASR, LongRegionsAreCutAndCloseAtTheLatestCut) {
    // 25 s of speech from 0.32 s (chunks 10 ... 790), the pause at 25.312 s.
    ScriptedStreaming run(speech(850, {{10, 791}}));
    // Cuts fall on the first chunk boundary at least 10 s after the segment's start: 0.32 + 10 =
    // 10.32 s is reached by chunk 323, at 323 * 0.032 = 10.336 s. The next one counts from there,
    // 20.336 s giving 20.352 s.
    expectSegments(run.asr.transcribeStream(positions(850 * 512), 16000, config()),
                   {{"5120-165376", 0.32f, 10.336f, true, 0},
                    {"165376-325632", 10.336f, 20.352f, true, 1},
                    {"325632-404992", 20.352f, 25.312f, true, 2}});
}

TEST(StreamingASR, PartialResults) {
    struct Case {
        const char* name;
        float maxSegmentDuration;
        std::function<std::string(const std::string&)> answer;
        std::vector<TranscriptionSegment> expected;
    };
    // A partial comes at the first chunk boundary a second or more after the last mark: 1.32 s
    // becomes 1.344 s, then 2.344 s becomes 2.368 s. With a limit of 2 s the cut at 2.336 s comes
    // before that second partial, and the mark and the index move on with it.
    const std::vector<Case> cases{
        {"every second from the region start",
         10.0f,
         {},
         {{"5120-21504", 0.32f, 1.344f, false, 0},
          {"5120-37888", 0.32f, 2.368f, false, 0},
          {"5120-54272", 0.32f, 3.392f, false, 0},
          {"5120-56320", 0.32f, 3.52f, true, 0}}},
        {"from the latest cut",
         2.0f,
         {},
         {{"5120-21504", 0.32f, 1.344f, false, 0},
          {"5120-37376", 0.32f, 2.336f, true, 0},
          {"37376-53760", 2.336f, 3.36f, false, 1},
          {"37376-56320", 2.336f, 3.52f, true, 1}}},
        {"white space moves the mark; words are single-spaced",
         10.0f,
         [](const std::string& slice) -> std::string {
             // A blank partial emits nothing yet still counts as the mark, so the next attempt is
             // at 2.368 s and not at the following chunk.
             if (slice == "5120-21504") return " \n\t ";
             if (slice == "5120-37888") return "  two   words \n";
             return slice;
         },
         {{"two words", 0.32f, 2.368f, false, 0},
          {"5120-54272", 0.32f, 3.392f, false, 0},
          {"5120-56320", 0.32f, 3.52f, true, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedStreaming run(speech(150, {{10, 110}}));
        run.recognizer->answer = c.answer;
        StreamingASRConfig partial = config();
        partial.emitPartialResults = true;
        partial.maxSegmentDuration = c.maxSegmentDuration;
        expectSegments(run.asr.transcribeStream(positions(150 * 512), 16000, partial), c.expected);
    }
}

// The first region's text is only white space, so it yields no segment and the second region still
// gets index 0.
TEST(StreamingASR, AnEmptyFinalConsumesNoIndex) {
    ScriptedStreaming run(speech(120, {{10, 30}, {60, 90}}));
    run.recognizer->answer = [](const std::string& slice) -> std::string {
        return slice == "5120-15360" ? "\n " : slice;
    };
    expectSegments(run.asr.transcribeStream(positions(120 * 512), 16000, config()),
                   {{"30720-46080", 1.92f, 2.88f, true, 0}});
}

TEST(StreamingASR, TheFlushClosesAndOpensRegions) {
    // Speech up to the last whole chunk: the flush ends it at 1.6 s.
    {
        ScriptedStreaming run(speech(50, {{10, 50}}));
        expectSegments(run.asr.transcribeStream(positions(50 * 512), 16000, config()),
                       {{"5120-25600", 0.32f, 1.6f, true, 0}});
    }
    // Speech from chunk 43 is confirmed only by the padded remainder of 300
    // samples; its end is clamped to the audio.
    {
        ScriptedStreaming run(speech(51, {{10, 30}, {43, 51}}));
        // The slice stops at the last real sample, 50 * 512 + 300 = 25900, while the reported time
        // is the end of the padded chunk, 51 * 512 / 16000 = 1.632 s.
        expectSegments(
            run.asr.transcribeStream(positions(50 * 512 + 300), 16000, config()),
            {{"5120-15360", 0.32f, 0.96f, true, 0}, {"22016-25900", 1.376f, 1.632f, true, 1}});
        EXPECT_EQ(run.vad->chunks, 51);
    }
}

TEST(StreamingASR, OtherRatesAreResampledFirst) {
    ScriptedStreaming run(speech(80, {{10, 60}}));
    // Constant audio carries no positions, so a fixed text replaces the slice and the times alone
    // show where the region lies.
    run.recognizer->answer = [](const std::string&) { return std::string("words"); };
    const std::vector<float> audio(80 * 512 * 3, 0.25f);  // 48 kHz
    expectSegments(run.asr.transcribeStream(audio, 48000, config()),
                   {{"words", 0.32f, 1.92f, true, 0}});
    // The detector saw the 16 kHz buffer: about 80 chunks, not 240.
    EXPECT_GE(run.vad->chunks, 79);
    EXPECT_LE(run.vad->chunks, 81);
    EXPECT_EQ(run.recognizer->rates, std::vector<std::int64_t>{16000});
}

TEST(StreamingASR, ARecognizerThatCannotTranscribeFailsTheWholePass) {
    ScriptedStreaming run(speech(80, {{10, 60}}));
    run.recognizer->ready = false;
    EXPECT_THROW((void)run.asr.transcribeStream(positions(80 * 512), 16000, config()),
                 AudioCommon::AudioModelError);
    // No rate was recorded, so the pass failed before any audio reached transcribe.
    EXPECT_TRUE(run.recognizer->rates.empty());

    // The real recognizer without a decoder, and after unloading.
    auto model = std::make_shared<Qwen3ASRModel>(testing::tinyEncoderConfig(),
                                                 testing::tinyDecoderConfig(4));
    StreamingASR withoutDecoder(model, run.vad);
    EXPECT_THROW((void)withoutDecoder.transcribeStream(positions(80 * 512), 16000, config()),
                 AudioCommon::AudioModelError);
    // The streaming object shares this model, so it sees the decoder come and go without being
    // rebuilt.
    model->initializeTextDecoder();
    model->unload();
    EXPECT_THROW((void)withoutDecoder.transcribeStream(positions(80 * 512), 16000, config()),
                 AudioCommon::AudioModelError);
}

TEST(StreamingASR, LoadingPassesTheRecognizersErrorOn) {
    testing::TemporaryFolder empty;
    const MLXCommon::CoreMLLoader coreML(std::make_shared<MLXCommon::MLNetworkRegistry>());
    try {
        (void)StreamingASR::fromPretrained(coreML, "kestrova/Qwen3-ASR-0.6B-MLX-8bit",
                                           "kestrova/Silero-VAD-v6.2.1-MLX", empty.path(), true);
        // Without this the test would pass if loading did not throw.
        ADD_FAILURE() << "loaded";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("offline cache miss"), std::string::npos)
            << error.what();
    }
}

TEST(StreamingASR, LongestCommonPrefix) {
    using Words = std::vector<std::string>;
    // Words match regardless of case, also beyond ASCII, and the result takes its spelling from
    // the second list.
    EXPECT_EQ(longestCommonPrefix({"Hello", "world", "again"}, {"hello", "WORLD", "there"}),
              (Words{"hello", "WORLD"}));
    EXPECT_EQ(longestCommonPrefix({"Éclair", "x"}, {"éCLAIR"}), (Words{"éCLAIR"}));
    EXPECT_TRUE(longestCommonPrefix({}, {"a"}).empty());
    EXPECT_TRUE(longestCommonPrefix({"a"}, {}).empty());
    // The equal second words do not count, because the comparison ends at the first mismatch.
    EXPECT_TRUE(longestCommonPrefix({"a", "b"}, {"b", "b"}).empty());
}

}  // namespace
}  // namespace Qwen3ASR
