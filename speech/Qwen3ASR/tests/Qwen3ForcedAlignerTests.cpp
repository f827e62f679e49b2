/*
 * Checks forced alignment, which gives each word of a known text a start and end time in the
 * audio. Small random models are written to a folder, loaded again and compared with a plain
 * second computation of the same pass; a model whose head always picks one class makes clamping
 * and time conversion predictable. The long-audio tests replace the model by a scripted pass, so
 * that they examine only where the audio is cut, which words go into the next pass and how times
 * are shifted back. Models need a tokenizer set before align can find words.
 */
#include "AudioCommon/AudioModelError.h"
#include "MLXCommon/Layers.h"
#include "Qwen3ASR/ForcedAlignmentSteps.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3Decoding.h"
#include "Qwen3ASR/Qwen3ForcedAligner.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3ASR/TextPreprocessor.h"
#include "Qwen3ASR/TimestampCorrection.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"
#include "Qwen3TestSupport.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Qwen3ASR {
namespace {

using AudioCommon::AlignedWord;
using Words = std::vector<AlignedWord>;

// Number of time classes of the tiny head, so valid classes are 0 to 59. At 0.08 s each they reach
// 4.72 s, beyond the 3 s clips used here, so the clamp comes from the audio and not from the class
// count.
constexpr std::int64_t tinyClasses = 60;

// Runs the body and returns what it printed, either to hide load messages or to compare them.
// GoogleTest allows one stdout capture at a time, so calls must not be nested.
std::string quiet(const std::function<void()>& body) {
    ::testing::internal::CaptureStdout();
    // Results leave the body through captured references, because the return value is the printed
    // text.
    body();
    return ::testing::internal::GetCapturedStdout();
}

// The single pass written out plainly: the whole prompt through the decoder,
// the head as loops over the slot rows, arg-max, clamp, correction, times.
Words naiveAlign(Qwen3ForcedAligner& aligner, const std::vector<float>& audio,
                 const std::string& text) {
    // The inner unsqueeze adds the batch axis the encoder expects; the outer one puts it back on
    // the result, so that it can be joined with the token embeddings along axis 1.
    const at::Tensor audioEmbeds =
        aligner.audioEncoder()(aligner.featureExtractor().extractFeatures(audio).unsqueeze(0))
            .unsqueeze(0);
    const std::int64_t frames = audioEmbeds.size(1);
    const SlottedText slotted =
        TextPreprocessor::prepareForAlignment(text, *aligner.tokenizer(), "English");
    // The fixed ids around the audio: nine before it and six after it, followed by the slotted
    // text. The sum in textStart depends on these two counts.
    std::vector<std::int32_t> before = {151644, 8948, 198, 151645, 198, 151644, 872, 198, 151669};
    std::vector<std::int32_t> after = {151670, 151645, 198, 151644, 77091, 198};
    for (auto id : slotted.tokenIds) after.push_back(static_cast<std::int32_t>(id));
    auto embed = [&](const std::vector<std::int32_t>& ids) {
        return aligner.textDecoder().embeddings(at::tensor(ids, at::kInt).unsqueeze(0));
    };
    const at::Tensor hidden =
        aligner.textDecoder()
            .decode(at::cat({embed(before), audioEmbeds, embed(after)}, 1), std::nullopt, nullptr)
            .hidden[0];
    // Slot positions count from the first slotted id, while rows of hidden count from the start of
    // the prompt. With 25 audio frames, position 0 would be row 9 + 25 + 6 = 40.
    const std::int64_t textStart = 9 + frames + 6;
    // The loops below index raw memory as c * width + k, which needs contiguous row-major data of
    // exactly the type passed to data_ptr. Double keeps rounding in the long sums small.
    const at::Tensor weight = aligner.classifyHead().weight().to(at::kDouble).contiguous();
    const at::Tensor bias = aligner.classifyHead().bias().to(at::kDouble).contiguous();
    const std::int64_t classes = weight.size(0), width = weight.size(1);
    std::vector<std::int64_t> raw;
    for (std::int64_t position : slotted.timestampPositions) {
        const at::Tensor row = hidden[textStart + position].to(at::kDouble).contiguous();
        std::int64_t best = 0;
        double bestValue = -INFINITY;
        for (std::int64_t c = 0; c < classes; ++c) {
            double v = bias.data_ptr<double>()[c];
            for (std::int64_t k = 0; k < width; ++k)
                v += weight.data_ptr<double>()[c * width + k] * row.data_ptr<double>()[k];
            // The strict comparison keeps the lowest class on a tie.
            if (v > bestValue) best = c, bestValue = v;
        }
        raw.push_back(best);
    }
    const float duration = static_cast<float>(audio.size()) / 16000.0f;
    // The last class that touches the audio. For 32123 samples the duration is about 2.008 s, and
    // 2.008 / 0.08 = 25.1 rounds up to 26, well below class 59.
    const auto highest =
        std::min<std::int64_t>(classes - 1, static_cast<std::int64_t>(std::ceil(duration / 0.08f)));
    for (auto& r : raw) r = std::min(r, highest);
    // Clamping comes first, so the correction works on classes that already fit the audio.
    const auto corrected = TimestampCorrection::enforceMonotonicity(raw);
    Words words;
    // Each word owns two slots: entry 2j is its start and 2j + 1 its end.
    for (std::size_t j = 0; j < slotted.words.size(); ++j) {
        // Rounding up can place the last class past the end: 26 * 0.08 = 2.08 s is held to 2.008
        // s. The end is also kept from falling before the start. The arithmetic stays in float
        // because the results are compared for exact equality.
        const float start = std::min(duration, 0.08f * static_cast<float>(corrected[2 * j]));
        const float end =
            std::max(start, std::min(duration, 0.08f * static_cast<float>(corrected[2 * j + 1])));
        words.push_back({slotted.words[j], start, end});
    }
    return words;
}

// Demands exact equality of times, not closeness. The ASSERT leaves only this helper, so a caller
// that indexes into the words has to check the size itself.
void expectSameWords(const Words& actual, const Words& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].text, expected[i].text) << i;
        EXPECT_EQ(actual[i].startTime, expected[i].startTime) << i;
        EXPECT_EQ(actual[i].endTime, expected[i].endTime) << i;
    }
}

// Round trip per decoder kind: fill a model with random values, write it, load it and compare
// align with naiveAlign. Because the reference runs on the loaded model, it tests the alignment
// pass, while the load is covered by the progress messages and by completing at all.
TEST(Qwen3ForcedAligner, TinyCheckpointsMatchThePlainReference) {
    struct Case {
        std::int64_t bits;  // 0: float decoder
        testing::CheckpointLayout layout;
    };
    // Quantized decoders with 4, 5 and 8 bits and one float decoder, spread over different
    // checkpoint layouts.
    const std::vector<Case> cases = {
        {4, {}}, {5, {}}, {8, {false, false, true}}, {0, {true, true, false}}};
    const std::string text = "Hello, world! It's five o'clock - time to go.";
    // The 123 extra samples keep the duration off a whole second and off a multiple of 0.08 s.
    const std::vector<float> audio = testing::tone(16000 * 2 + 123);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        testing::TemporaryFolder folder;
        {
            // Lives in an inner scope, so the source model is gone before loading starts and the
            // aligner can depend only on the folder.
            Qwen3ForcedAligner source(testing::tinyEncoderConfig(64),
                                      testing::tinyAlignerDecoderConfig(c.bits), tinyClasses,
                                      c.bits == 0);
            testing::randomizeParameters(source.audioEncoder(), 40 + c.bits);
            testing::randomizeParameters(source.textDecoder(), 50 + c.bits);
            testing::randomizeParameters(source.classifyHead(), 60 + c.bits);
            // The prefixes are the tensor name spaces of the three modules: encoder, decoder and
            // head.
            testing::writeCheckpoint(folder.path(),
                                     {{"audio_tower.", &source.audioEncoder()},
                                      {"model.", &source.textDecoder()},
                                      {"lm_head.", &source.classifyHead()}},
                                     c.layout);
        }
        std::unique_ptr<Qwen3ForcedAligner> aligner;
        std::vector<std::pair<double, std::string>> progress;
        quiet([&] {
            // Takes the same configurations, class count and float flag as the source model, so
            // that the shapes fit the stored tensors.
            aligner = Qwen3ForcedAligner::loadFromFolder(
                folder.path(), testing::tinyEncoderConfig(64),
                testing::tinyAlignerDecoderConfig(c.bits), tinyClasses, c.bits == 0,
                [&](double f, const std::string& m) { progress.emplace_back(f, m); });
        });
        // The callback must report these fractions and texts exactly, in this order, ending at
        // 1.0.
        EXPECT_EQ(progress, (std::vector<std::pair<double, std::string>>{
                                {0.8, "Loading tokenizer..."},
                                {0.85, "Loading audio encoder weights..."},
                                {1.0, "Ready"}}));
        EXPECT_EQ(aligner->tokenizer(), nullptr);  // no vocab.json in the folder
        aligner->setTokenizer(std::make_shared<testing::ByteTokenizer>());

        const Words words = aligner->align(audio, text, 16000, std::string("English"));
        expectSameWords(words, naiveAlign(*aligner, audio, text));
        ASSERT_EQ(words.size(), 8u);
        EXPECT_EQ(words[3].text, "five");
        // The free-standing dash is no word of its own; it is attached to the word before it,
        // which leaves eight words.
        EXPECT_EQ(words[4].text, "o'clock-");
        const float duration = static_cast<float>(audio.size()) / 16000.0f;
        // Holds for any weights: a word never ends before it starts or after the audio, and starts
        // never go backwards.
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_LE(words[i].startTime, words[i].endTime);
            EXPECT_LE(words[i].endTime, duration);
            if (i > 0) {
                EXPECT_LE(words[i - 1].startTime, words[i].startTime);
            }
        }
    }
}

// Every slot picks `peak` whatever the input: the head only has a bias.
std::unique_ptr<Qwen3ForcedAligner> constantAligner(std::int64_t peak) {
    auto aligner = std::make_unique<Qwen3ForcedAligner>(
        testing::tinyEncoderConfig(64), testing::tinyAlignerDecoderConfig(4), tinyClasses, false);
    // The encoder and decoder still run with random values; only the head is made independent of
    // them.
    testing::randomizeParameters(aligner->audioEncoder(), 3);
    testing::randomizeParameters(aligner->textDecoder(), 4);
    at::Tensor bias = at::zeros({tinyClasses});
    // With zero weights the logits equal the bias, so this one entry wins in each slot. The peak
    // has to lie within 0 to 59.
    bias[peak] = 1.0f;
    aligner->classifyHead().updateParameters(
        {{"weight", at::zeros({tinyClasses, 64})}, {"bias", bias}});
    aligner->setTokenizer(std::make_shared<testing::ByteTokenizer>());
    return aligner;
}

// Class 50 would mean 4.0 s in a 3.0 s clip, so both the clamp to class 38 and the later cut to
// the duration are needed to end at 3.0 s.
TEST(Qwen3ForcedAligner, ClampsToTheAudioAndReportsSlotsWhenDebugging) {
    auto aligner = constantAligner(50);
    const std::vector<float> audio =
        testing::tone(48000);  // 3.0 s: highest class ceil(3 / 0.08) = 38
    ::setenv("ALIGN_DEBUG", "1", 1);
    Words words;
    const std::string printed =
        quiet([&] { words = aligner->align(audio, "one two", 16000, std::string("English")); });
    ::unsetenv("ALIGN_DEBUG");
    ASSERT_EQ(words.size(), 2u);
    for (const auto& w : words) {
        EXPECT_EQ(w.startTime, 3.0f);  // 38 * 0.08 = 3.04, held to the duration
        EXPECT_EQ(w.endTime, 3.0f);
    }
    // The audio token count follows from the number of feature frames, so the expected text is
    // computed and not written in.
    const std::int64_t frames = aligner->audioEncoder().getOutputLength(
        aligner->featureExtractor().extractFeatures(audio).size(1));
    // Two words make four slots, fewer than ten, so the "first 10" and "last 60" lines both show
    // the full list. Raw values are printed before the clamp, corrected ones after it.
    EXPECT_EQ(printed, "[align-debug] indices=4 numAudioTokens=" + std::to_string(frames) +
                           "\n"
                           "[align-debug] first 10 raw:       [50, 50, 50, 50]\n"
                           "[align-debug] first 10 corrected: [38, 38, 38, 38]\n"
                           "[align-debug] last 60 raw:       [50, 50, 50, 50]\n"
                           "[align-debug] last 60 corrected: [38, 38, 38, 38]\n");
    ::setenv("ALIGN_DEBUG", "true", 1);
    // Setting the variable is not enough: the value "1" turns the output on, "true" does not.
    EXPECT_EQ(quiet([&] { aligner->align(audio, "one two", 16000, std::string("English")); }), "");
    ::unsetenv("ALIGN_DEBUG");

    // Within the audio the class is the time; another rate is resampled but
    // the duration is the input's.
    auto early = constantAligner(10);
    // 24000 samples at 8000 Hz are 3 s, so class 10 lies well inside the audio and needs no clamp.
    const Words resampled =
        early->align(testing::tone(24000), "a b c", 8000, std::string("English"));
    ASSERT_EQ(resampled.size(), 3u);
    // Written as the product and not as 0.8f, so that it rounds the same way as the code under
    // test.
    EXPECT_EQ(resampled[2].startTime, 0.08f * 10.0f);
    EXPECT_EQ(resampled[2].endTime, 0.08f * 10.0f);
}

// Covers the language fallback and the cases where align returns an empty list and does not throw.
TEST(Qwen3ForcedAligner, LanguageDefaultAndEmptyResults) {
    auto aligner = constantAligner(5);
    const std::vector<float> audio = testing::tone(16000);
    const std::string kana = "ありがとうございます。";
    const Words byDefault = aligner->align(audio, kana, 16000, std::nullopt);
    ASSERT_EQ(byDefault.size(), 1u);  // English: white space only
    EXPECT_EQ(byDefault[0].text, kana);
    // The same text splits into several words once the language is given as Japanese, so the
    // single word above comes from the English default.
    EXPECT_GT(aligner->align(audio, kana, 16000, std::optional<std::string>("ja")).size(), 1u);

    // Starts non-empty, so that an empty list afterwards must have come from align.
    Words words = {{"x", 0, 0}};
    EXPECT_EQ(quiet([&] { words = aligner->align(audio, " ?! ", 16000, "English"); }),
              "Warning: no words found in text\n");
    EXPECT_TRUE(words.empty());
    // A rate below 1 gives no duration to time words by.
    for (std::int64_t rate : {0, -16000}) {
        // Rate 0 would divide by zero and a negative rate would give a negative duration; both
        // alignment entry points return before that matters.
        EXPECT_TRUE(aligner->align(audio, "hello world", rate, "English").empty()) << rate;
        EXPECT_TRUE(aligner->alignLong(audio, "hello world", rate, "English").empty()) << rate;
    }
    // Removing the tokenizer afterwards is allowed; align then prints an error and returns
    // nothing.
    aligner->setTokenizer(nullptr);
    words = {{"x", 0, 0}};
    EXPECT_EQ(quiet([&] { words = aligner->align(audio, "hello", 16000, std::string("English")); }),
              "Error: tokenizer not loaded\n");
    EXPECT_TRUE(words.empty());
}

// Byte ids moved up by `shift`: by 2^32 they wrap to the plain byte ids.
class ShiftedByteTokenizer final : public MLXCommon::TokenizerProtocol {
  public:
    explicit ShiftedByteTokenizer(std::int64_t shift) : shift_(shift) {}
    std::vector<std::int64_t> encode(const std::string& text) const override {
        std::vector<std::int64_t> ids;
        for (unsigned char c : text) ids.push_back(shift_ + c);
        return ids;
    }
    std::string decode(const std::vector<std::int64_t>&) const override { return {}; }

  private:
    std::int64_t shift_;
};

// Slotted ids are narrowed to 32 bits for the prompt, so those outside the range must be caught.
// promptIds throws, while align returns an empty result for the same cause.
TEST(Qwen3ForcedAligner, SlottedIdsOutsideTheTokenRangeAreRefused) {
    const std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    // The last value keeps 104, the byte for 'h', in its low 32 bits; plain narrowing would turn
    // it into a valid id.
    for (std::int64_t id : {limit + 1, std::int64_t{-1}, (std::int64_t{1} << 32) + 104}) {
        SlottedText slotted;
        // The bad id sits between two valid timestamp ids, so a check of only the first or last id
        // would miss it.
        slotted.tokenIds = {Qwen3ASRTokens::timestampTokenId, id, Qwen3ASRTokens::timestampTokenId};
        try {
            (void)ForcedAlignmentSteps::promptIds(3, slotted);
            ADD_FAILURE() << id << " was taken into the prompt";
        } catch (const AudioCommon::AudioModelError& error) {
            EXPECT_EQ(error.kind(), AudioCommon::AudioModelError::Kind::inferenceFailed);
            EXPECT_NE(error.reason().find(std::to_string(id)), std::string::npos) << error.reason();
        }
    }
    SlottedText largest;
    largest.tokenIds = {limit};
    // Slotted ids close the prompt, so the id given is its last entry. The largest 32-bit value is
    // still allowed.
    EXPECT_EQ(ForcedAlignmentSteps::promptIds(3, largest).back(), limit);

    // Cut to 32 bits these ids would be the plain bytes and align as they do.
    auto aligner = constantAligner(5);
    const std::vector<float> audio = testing::tone(16000);
    // A shift of 0 is the control: it shows that the tokenizer and text align normally, so the
    // empty result below is due to the shift.
    aligner->setTokenizer(std::make_shared<ShiftedByteTokenizer>(0));
    EXPECT_EQ(aligner->align(audio, "hello world", 16000, "English").size(), 2u);
    aligner->setTokenizer(std::make_shared<ShiftedByteTokenizer>(std::int64_t{1} << 32));
    EXPECT_TRUE(aligner->align(audio, "hello world", 16000, "English").empty());
}

// A scripted single pass: every word of the text (as the preprocessor cuts
// it) gets the times `timing` gives for its index and the piece's duration.
struct ScriptedAlign {
    // The index starts at 0 again in each pass, and so do the times, which are relative to the
    // piece. The call number starts at 1.
    std::function<AlignedWord(std::size_t index, float duration, int call)> timing;
    std::vector<std::pair<std::size_t, std::string>> calls;  // samples, text

    Qwen3ForcedAligner::AlignFunction function() {
        return [this](std::span<const float> audio, const std::string& text, std::int64_t rate,
                      const std::string& language) {
            // Recorded before timing is asked, so that calls.size() is already 1 during the first
            // pass.
            calls.emplace_back(audio.size(), text);
            Words words;
            const float duration = static_cast<float>(audio.size()) / static_cast<float>(rate);
            // Uses the same splitter as the aligner, so word counts and surfaces fit what the
            // cutting code expects.
            const auto pairs = TextPreprocessor::splitIntoWordPairs(text, language);
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                AlignedWord w = timing(i, duration, static_cast<int>(calls.size()));
                // Overwrites the text, which is why the timing functions can leave it empty.
                w.text = pairs[i].surface;
                words.push_back(w);
            }
            return words;
        };
    }
};

// Gives distinct words, so that a lost, doubled or swapped one shows: a count of 3 gives "w0 w1
// w2".
std::string numberedText(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += (i ? " w" : "w") + std::to_string(i);
    return text;
}

std::vector<std::string> texts(const Words& words) {
    std::vector<std::string> out;
    for (const auto& w : words) out.push_back(w.text);
    return out;
}

// Two conditions each lead to a single pass: 30 words over exactly 15 s, and nine words over 60 s.
// Empty audio makes no pass at all.
TEST(Qwen3ForcedAligner, AlignLongShortOrFewWordsTakeOnePass) {
    // Word i covers 0.5 * i to 0.5 * i + 0.4 s, which leaves gaps and shows no saturation.
    ScriptedAlign script{[](std::size_t i, float, int) {
                             return AlignedWord{"", 0.5f * i, 0.5f * i + 0.4f};
                         },
                         {}};
    const Words short15 = Qwen3ForcedAligner::alignLong(
        script.function(), testing::tone(16000 * 15), numberedText(30), 16000, "English");
    EXPECT_EQ(script.calls.size(), 1u);
    ASSERT_EQ(short15.size(), 30u);
    EXPECT_EQ(short15[29].startTime, 14.5f);
    script.calls.clear();
    const Words few = Qwen3ForcedAligner::alignLong(script.function(), testing::tone(16000 * 60),
                                                    numberedText(9), 16000, "English");
    EXPECT_EQ(script.calls.size(), 1u);
    EXPECT_EQ(few.size(), 9u);
    EXPECT_EQ(few[8].endTime, 4.4f);
    script.calls.clear();
    EXPECT_TRUE(
        Qwen3ForcedAligner::alignLong(script.function(), {}, "a b", 16000, "English").empty());
    EXPECT_TRUE(script.calls.empty());
}

// When the model piles up words at one time, the good words before that point are kept, and the
// rest is aligned again on the remaining audio.
TEST(Qwen3ForcedAligner, AlignLongCutsWhereStartsSaturate) {
    // First pass: words from 40 on all start at 20.0 s; later passes are clean.
    ScriptedAlign script{[](std::size_t i, float, int call) {
                             // The starts creep up by only 0.001 s per word, so saturation has to
                             // be detected with a tolerance and not by equal values.
                             if (call == 1 && i >= 40)
                                 return AlignedWord{"", 20.0f + 0.001f * (i - 40), 20.05f};
                             return AlignedWord{"", 0.5f * i, 0.5f * i + 0.4f};
                         },
                         {}};
    std::vector<std::string> messages;
    const Words words = Qwen3ForcedAligner::alignLong(
        script.function(), testing::tone(16000 * 60), numberedText(60), 16000, "English",
        [&](const std::string& m) { messages.push_back(m); });
    ASSERT_EQ(script.calls.size(), 2u);
    // Word 39 is the last good one, ending at 19.5 + 0.4 = 19.9 s. The cut falls there and not at
    // the saturated 20.0 s, so the second pass gets about 40.1 s of audio.
    const float lastEnd = 0.5f * 39 + 0.4f;
    const auto cutSample = static_cast<std::size_t>(lastEnd * 16000.0f);
    EXPECT_EQ(script.calls[1].first, 16000 * 60 - cutSample);
    std::string rest;
    // The remaining text is rebuilt from the words not yet kept, joined by single spaces.
    for (int i = 40; i < 60; ++i) rest += (i > 40 ? " w" : "w") + std::to_string(i);
    EXPECT_EQ(script.calls[1].second, rest);
    // The word number in the message is the count of words kept, so "word 40" means index 39.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Audio 60.0s saturated after word 40 (19.9s); chunking remaining "
                            "40.1s (pass 2)"}));
    EXPECT_EQ(texts(words), texts(Qwen3ForcedAligner::offsetWords(
                                [] {
                                    Words all;
                                    for (int i = 0; i < 60; ++i)
                                        all.push_back({"w" + std::to_string(i), 0, 0});
                                    return all;
                                }(),
                                0.0f)));
    EXPECT_EQ(words[39].endTime, lastEnd);
    EXPECT_EQ(words[40].startTime, lastEnd);  // second pass word 0, shifted by the cut
    // Word 59 is index 19 of the second pass: 9.5 + 0.4 = 9.9 s there, plus the 19.9 s offset
    // gives 29.8 s.
    EXPECT_EQ(words[59].endTime, lastEnd + 0.5f * 19 + 0.4f);

    // Words that run past the audio cut as well.
    ScriptedAlign late{[](std::size_t i, float duration, int call) {
                           // Word 30 ends at 51 s in a 50 s clip, although its start looks normal.
                           // Words 0 to 29 are kept, the last of them ending at 29.5 s, and word
                           // 30 then starts the second pass at that time.
                           if (call == 1 && i == 30) return AlignedWord{"", 29.0f, duration + 1.0f};
                           return AlignedWord{"", 1.0f * i, 1.0f * i + 0.5f};
                       },
                       {}};
    const Words lateWords = Qwen3ForcedAligner::alignLong(
        late.function(), testing::tone(16000 * 50), numberedText(40), 16000, "English");
    EXPECT_EQ(late.calls.size(), 2u);
    EXPECT_EQ(lateWords.size(), 40u);
    EXPECT_EQ(lateWords[30].startTime, 29.5f);
}

// However the passes go, the result must hold the words of the text once each and in order; a cut
// that makes no progress must not loop or drop words.
TEST(Qwen3ForcedAligner, AlignLongKeepsEveryWordOnceInOrder) {
    // Saturated from the first word: nothing to cut before, all kept.
    {
        ScriptedAlign script{[](std::size_t, float, int) {
                                 return AlignedWord{"", 3.0f, 3.05f};
                             },
                             {}};
        const Words words = Qwen3ForcedAligner::alignLong(
            script.function(), testing::tone(16000 * 40), numberedText(25), 16000, "English");
        EXPECT_EQ(script.calls.size(), 1u);
        EXPECT_EQ(texts(words).size(), 25u);
        EXPECT_EQ(words[24].text, "w24");
    }
    // Every pass saturates after two words: ten passes, then the rest kept.
    {
        ScriptedAlign script{[](std::size_t i, float, int) {
                                 // Each pass keeps two words and moves on by 0.8 s, far too slow
                                 // to finish 40 words.
                                 return i < 2 ? AlignedWord{"", 0.4f * i, 0.4f * i + 0.4f}
                                              : AlignedWord{"", 0.8f, 0.85f};
                             },
                             {}};
        std::vector<std::string> messages;
        const Words words = Qwen3ForcedAligner::alignLong(
            script.function(), testing::tone(16000 * 300), numberedText(40), 16000, "English",
            [&](const std::string& m) { messages.push_back(m); });
        // Nine cuts keep 18 words; the tenth pass gets the remaining 22 and its result is taken
        // whole, saturated words included. No eleventh pass follows, though more than 290 s of
        // audio are left.
        EXPECT_EQ(script.calls.size(), 10u);
        EXPECT_EQ(messages.size(), 10u);
        std::vector<std::string> expected;
        for (int i = 0; i < 40; ++i) expected.push_back("w" + std::to_string(i));
        EXPECT_EQ(texts(words), expected);
        // Later passes are shifted by the sum of the cuts before them, so the starts stay in order
        // across the joins.
        for (std::size_t i = 1; i < words.size(); ++i)
            EXPECT_LE(words[i - 1].startTime, words[i].startTime);
    }
    // Chinese without spaces: the rest of the text is the remaining characters.
    {
        const std::string text = "我们今天去公园玩了很开心大家都笑了然后回家吃饭";
        ScriptedAlign script{[](std::size_t i, float, int call) {
                                 // Words 0 to 2 are good and the last ends at 2.9 s; from index 3
                                 // on the starts stand still, so the second pass begins with the
                                 // fourth character.
                                 if (call == 1 && i >= 3) return AlignedWord{"", 2.8f, 2.9f};
                                 return AlignedWord{"", 1.0f * i, 1.0f * i + 0.9f};
                             },
                             {}};
        const Words words = Qwen3ForcedAligner::alignLong(
            script.function(), testing::tone(16000 * 30), text, 16000, "Chinese");
        ASSERT_EQ(script.calls.size(), 2u);
        std::string joined;
        for (const auto& w : words) joined += w.text;
        EXPECT_EQ(joined, text);
        // Also shows that "Chinese" and "zh" split the text the same way.
        EXPECT_EQ(words.size(), TextPreprocessor::splitIntoWordPairs(text, "zh").size());
        // The remaining words are joined with spaces even though the input had none. Each of these
        // characters takes three bytes in UTF-8, so seven bytes are two characters and the space.
        EXPECT_EQ(script.calls[1].second.substr(0, 7), "天 去");
    }
}

// Start and end move by the same amount. The values are exact in binary, so strict equality holds,
// and an offset of 0 leaves the times as they are.
TEST(Qwen3ForcedAligner, OffsetWords) {
    const Words words = {{"a", 1.0f, 2.0f}, {"b", 2.0f, 2.5f}};
    const Words moved = Qwen3ForcedAligner::offsetWords(words, 1.5f);
    EXPECT_EQ(moved[1].startTime, 3.5f);
    EXPECT_EQ(moved[1].endTime, 4.0f);
    EXPECT_EQ(Qwen3ForcedAligner::offsetWords(words, 0.0f)[0].startTime, 1.0f);
}

}  // namespace
}  // namespace Qwen3ASR
