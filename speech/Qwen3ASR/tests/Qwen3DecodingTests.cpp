/*
 * Checks the logic around the speech recognition network: reading size and bits from a model id,
 * memory limits, prompt building, token picking and the generation loops. No weights are loaded;
 * fakes stand in for the cache limit, the tokenizer and the decoder steps, so expected values can
 * be worked out by hand. Prompt tests compare whole id lists, picking tests feed small logit
 * tensors and fixed random draws to one function, and the loop test runs the greedy and the slow
 * path over the same scripts and demands equal tokens. Fakes are captured by pointer or reference,
 * so they must outlive whatever calls them.
 */
#include "AudioCommon/AudioModelError.h"
#include "MLXCommon/TokenizerProtocol.h"
#include "Qwen3ASR/ASRModelSize.h"
#include "Qwen3ASR/Qwen3ASRCacheLimitCoordinator.h"
#include "Qwen3ASR/Qwen3ASRMemory.h"
#include "Qwen3ASR/Qwen3Decoding.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace Qwen3ASR {
namespace {

using Ids = std::vector<std::int32_t>;
// 2^30 bytes, held in 64 bits so that products such as 64 * GiB do not overflow.
constexpr std::int64_t GiB = 1073741824;

// Size and bits are read from the id text separately, so a row can hit the fallback for one and
// not for the other.
TEST(ASRModelSize, IdsGiveSizeAndBits) {
    struct Row {
        const char* id;
        ASRModelSize size;
        std::int64_t bits;
    };
    // Without a recognised bit count the size decides: 8 for large, 4 for small. A "6bit" id takes
    // that fallback too. Letter case does not matter, "8-bit" counts like "8bit", and 8 wins over
    // 4 when both appear. "1.7 B" with a space is not the large marker, so that id falls back to
    // small.
    const Row rows[] = {
        {"kestrova/Qwen3-ASR-0.6B-MLX-8bit", ASRModelSize::small, 8},
        {"kestrova/Qwen3-ASR-1.7B-MLX-8bit", ASRModelSize::large, 8},
        {"kestrova/Qwen3-ASR-1.7b-MLX-4bit", ASRModelSize::large, 4},
        {"kestrova/Qwen3-ASR-1.7 B-MLX-5bit", ASRModelSize::small, 5},
        {"someone/Qwen3-ASR-1.7B", ASRModelSize::large, 8},
        {"someone/Qwen3-ASR-0.6B", ASRModelSize::small, 4},
        {"someone/Qwen3-ASR-1.7B-6bit", ASRModelSize::large, 8},
        {"someone/Qwen3-ASR-0.6B-6bit", ASRModelSize::small, 4},
        {"someone/model-4bit-8bit", ASRModelSize::small, 8},
        {"someone/MODEL-5BIT", ASRModelSize::small, 5},
        {"someone/model-8-bit", ASRModelSize::small, 8},
        {"someone/model-5-bit-1.7B", ASRModelSize::large, 5},
        {"someone/model-4-bit-1.7B", ASRModelSize::large, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(ASRModelSizes::detect(row.id), row.size);
        EXPECT_EQ(ASRModelSizes::detectBits(row.id), row.bits);
    }
    EXPECT_EQ(ASRModelSizes::textConfig(ASRModelSize::small, 8), TextDecoderConfig::small8bit);
    EXPECT_EQ(ASRModelSizes::textConfig(ASRModelSize::large, 5), TextDecoderConfig::large5bit);
    // 6 bits has no large configuration of its own, so the plain large one is returned instead of
    // an error.
    EXPECT_EQ(ASRModelSizes::textConfig(ASRModelSize::large, 6), TextDecoderConfig::large);
    EXPECT_EQ(ASRModelSizes::audioConfig(ASRModelSize::large), Qwen3AudioEncoderConfig::large);
    EXPECT_EQ(ASRModelSizes::defaultModelId(ASRModelSize::small),
              "kestrova/Qwen3-ASR-0.6B-MLX-4bit");
}

// The ceiling depends on both model size and machine memory: the small model gets 1 GiB at 8 GiB
// and still 1 GiB at 64 GiB, but half of that at 4 GiB.
TEST(Qwen3ASRMemory, CeilingsWarningAndSnapshotLine) {
    struct Row {
        ASRModelSize size;
        std::int64_t memory, ceiling;
    };
    const Row rows[] = {{ASRModelSize::small, 8 * GiB, GiB},
                        {ASRModelSize::small, 64 * GiB, GiB},
                        {ASRModelSize::small, 4 * GiB, 536870912},
                        {ASRModelSize::large, 32 * GiB, 4 * GiB},
                        {ASRModelSize::large, 8 * GiB, 2 * GiB}};
    for (const Row& row : rows)
        EXPECT_EQ(Qwen3ASRMemory::cacheCeiling(row.size, row.memory), row.ceiling);

    // The limit is strict: exactly 24 GiB gives no warning, one byte less does.
    EXPECT_FALSE(Qwen3ASRMemory::needsLargeRAMWarning(24ull * GiB));
    EXPECT_TRUE(Qwen3ASRMemory::needsLargeRAMWarning(24ull * GiB - 1));
    std::ostringstream warning;
    Qwen3ASRMemory::writeLargeRAMWarning(16ull * GiB, warning);
    EXPECT_EQ(warning.str(),
              "[Qwen3ASR] Warning: loading 1.7B variant on 16 GB machine.\n"
              "[Qwen3ASR]   The 1.7B model has been observed to swap and stall on <24 GB systems\n"
              "[Qwen3ASR]   when other apps are running. If you see a hang, consider:\n"
              "[Qwen3ASR]     kestrova/Qwen3-ASR-0.6B-MLX-8bit   (recommended for 8-16 GB)\n"
              "[Qwen3ASR]     kestrova/Qwen3-ASR-1.7B-MLX-4bit   (smaller, similar quality)\n");
    // Byte counts are shown in units of 1048576, in the order active, cache, peak; 1536 * 1048576
    // bytes prints as 1536 MB, not as 1.5 GB.
    EXPECT_EQ(Qwen3ASRMemory::formatSnapshot({3 * 1048576, 0, 1536 * 1048576}, "pre-load"),
              "[Qwen3ASR][mem] pre-load: active=3 MB cache=0 MB peak=1536 MB");
}

// Plays the process-wide cache limit. The coordinator's two callbacks capture this object's
// address, so it must stay in place and outlive the coordinator; the tests declare it first, which
// makes it die last.
struct FakeLimit {
    std::int64_t value;
    // Counts writes as well as keeping the value, because rewriting the same limit would not show
    // in the value alone.
    int writes = 0;
    std::shared_ptr<Qwen3ASRCacheLimitCoordinator> coordinator() {
        return Qwen3ASRCacheLimitCoordinator::make([this] { return value; },
                                                   [this](std::int64_t v) {
                                                       value = v;
                                                       ++writes;
                                                   });
    }
};

TEST(Qwen3ASRCacheLimitCoordinator, SmallestCeilingWhileLeasesLive) {
    // Runs both release orders, since the limit must follow the smallest ceiling still held and
    // not the latest one. Releasing the 1 GiB lease first lifts the limit to 4 GiB; releasing the
    // 4 GiB lease first leaves it at 1 GiB.
    for (bool smallFirst : {true, false}) {
        SCOPED_TRACE(smallFirst);
        FakeLimit limit{8 * GiB};
        auto coordinator = limit.coordinator();
        auto small = coordinator->acquire(GiB);
        auto large = coordinator->acquire(4 * GiB);
        EXPECT_EQ(limit.value, GiB);
        if (smallFirst) {
            small->release();
            EXPECT_EQ(limit.value, 4 * GiB);
            large.reset();  // dropping the lease ends it
        } else {
            large->release();
            EXPECT_EQ(limit.value, GiB);
            small.reset();
        }
        EXPECT_EQ(limit.value, 8 * GiB);
        // Only the lease ended by release() still has a pointer here; the one that was reset is
        // null, hence the checks.
        if (small) small->release();  // a second release is harmless
        if (large) large->release();
        EXPECT_EQ(limit.value, 8 * GiB);
    }

    // The prior limit of half a GiB is already below the 1 GiB ceiling, so the coordinator must
    // neither raise it nor write at all.
    FakeLimit tight{GiB / 2};
    auto coordinator = tight.coordinator();
    auto lease = coordinator->acquire(GiB);
    EXPECT_EQ(tight.value, GiB / 2);  // a smaller prior limit stays
    EXPECT_EQ(tight.writes, 0);
    lease.reset();
    EXPECT_EQ(tight.value, GiB / 2);

    FakeLimit outside{8 * GiB};
    auto other = outside.coordinator();
    // A ceiling of zero or less yields no lease, so callers have to expect a null pointer.
    EXPECT_EQ(other->acquire(0), nullptr);
    EXPECT_EQ(other->acquire(-5), nullptr);
    EXPECT_EQ(outside.writes, 0);
    auto first = other->acquire(GiB);
    outside.value = 3 * GiB;  // someone else sets the limit
    // The limit becomes the minimum of the new baseline and the live ceilings: min(3, 1, 2) = 1
    // GiB. Once the first lease ends it is min(3, 2) = 2 GiB, and with none left it returns to 3
    // GiB, not to the 8 GiB seen at the start.
    auto second = other->acquire(2 * GiB);
    EXPECT_EQ(outside.value, GiB);
    first.reset();
    EXPECT_EQ(outside.value, 2 * GiB);
    second.reset();  // the outside value was taken as the new baseline
    EXPECT_EQ(outside.value, 3 * GiB);
    other->release(12345);  // an unknown id changes nothing
    EXPECT_EQ(outside.value, 3 * GiB);
}

// Encodes every byte as its own id (its value + 1000); decodes to a fixed text.
class OffsetByteTokenizer final : public MLXCommon::TokenizerProtocol {
  public:
    std::string decoded;
    std::vector<std::int64_t> encode(const std::string& text) const override {
        std::vector<std::int64_t> ids;
        // The loop variable is unsigned so that bytes from 128 up map to 1128 and above; a signed
        // char would turn them into ids below 1000.
        for (unsigned char c : text) ids.push_back(1000 + c);
        return ids;
    }
    std::string decode(const std::vector<std::int64_t>&) const override { return decoded; }
};

// Compares the id lists on both sides of the audio. The context goes into the prefix and the
// language into the suffix, so each can be checked alone.
TEST(Qwen3Decoding, PromptIds) {
    const Ids prefix = {151644, 8948, 198, 151645, 198, 151644, 872, 198, 151669};
    const Ids suffix = {151670, 151645, 198, 151644, 77091, 198, 151704};
    const PromptTokenIds bare = buildPromptTokenIds(std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(bare.prefix, prefix);
    EXPECT_EQ(bare.suffix, suffix);
    // Without a tokenizer the language and context cannot be encoded; they are dropped and the
    // bare prompt results, with no error.
    const PromptTokenIds untokenized = buildPromptTokenIds("English", "ctx", nullptr);
    EXPECT_EQ(untokenized.prefix, prefix);
    EXPECT_EQ(untokenized.suffix, suffix);

    OffsetByteTokenizer tokenizer;
    // 'a' is byte 97 and 'b' is 98, so the context appears as 1097, 1098 right before the first
    // 151645. The language is encoded as the text "language de" and sits just before the closing
    // 151704.
    const PromptTokenIds full = buildPromptTokenIds("de", "ab", &tokenizer);
    EXPECT_EQ(full.prefix,
              (Ids{151644, 8948, 198, 1097, 1098, 151645, 198, 151644, 872, 198, 151669}));
    Ids language = {151670, 151645, 198, 151644, 77091, 198};
    for (char c : std::string("language de"))
        language.push_back(1000 + static_cast<unsigned char>(c));
    language.push_back(151704);
    EXPECT_EQ(full.suffix, language);

    const PromptTokenIds empty = buildPromptTokenIds("", "", &tokenizer);
    EXPECT_EQ(empty.prefix, prefix);  // an empty context adds nothing
    // An empty language is not the same as no language: the text "language " with its trailing
    // space is still encoded, where nullopt adds nothing.
    Ids emptyLanguage = {151670, 151645, 198, 151644, 77091, 198};
    for (char c : std::string("language "))
        emptyLanguage.push_back(1000 + static_cast<unsigned char>(c));
    emptyLanguage.push_back(151704);
    EXPECT_EQ(empty.suffix, emptyLanguage);
}

// Encodes any text as the one id it is given.
class OneIdTokenizer final : public MLXCommon::TokenizerProtocol {
  public:
    explicit OneIdTokenizer(std::int64_t id) : id_(id) {}
    std::vector<std::int64_t> encode(const std::string&) const override { return {id_}; }
    std::string decode(const std::vector<std::int64_t>&) const override { return ""; }

  private:
    std::int64_t id_;
};

// Tokenizers return 64-bit ids while prompts hold 32-bit ones, so an id that does not fit must
// raise an error and not be cut to size.
TEST(Qwen3Decoding, PromptIdsOutsideTheTokenRangeAreRefused) {
    const std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    // One past the largest id, a negative id, and 2^40, whose low 32 bits are zero and would pass
    // for a valid id if it were merely cut.
    for (std::int64_t id : {limit + 1, std::int64_t{-1}, std::int64_t{1} << 40}) {
        const OneIdTokenizer tokenizer(id);
        // Exactly one of language and context is set in each round, so both routes into the prompt
        // are tried separately.
        for (bool inContext : {false, true}) {
            try {
                buildPromptTokenIds(inContext ? std::nullopt : std::optional<std::string>("de"),
                                    inContext ? std::optional<std::string>("ctx") : std::nullopt,
                                    &tokenizer);
                // Reached only when nothing was thrown; without it a missing error would let the
                // test pass.
                ADD_FAILURE() << id << " was taken into the prompt";
            } catch (const AudioCommon::AudioModelError& error) {
                EXPECT_EQ(error.kind(), AudioCommon::AudioModelError::Kind::inferenceFailed);
                EXPECT_NE(error.reason().find(std::to_string(id)), std::string::npos)
                    << error.reason();
            }
        }
    }
    const OneIdTokenizer largest(limit);
    // The whole language text becomes one id here, and 151704 closes the suffix, so the id under
    // test is second from the end. The largest 32-bit value itself is accepted.
    EXPECT_EQ(buildPromptTokenIds("de", std::nullopt, &largest).suffix.end()[-2], limit);
}

// The long-input rule switches on n-gram blocking by duration. 240000 samples at 16000 Hz are
// exactly 15 s and do not count as long; one more sample does.
TEST(Qwen3Decoding, LongInputRule) {
    const Qwen3DecodingOptions defaults;
    EXPECT_EQ(effectiveOptions(defaults, 240000, 16000).noRepeatNgramSize, 0);
    EXPECT_EQ(effectiveOptions(defaults, 240001, 16000).noRepeatNgramSize, 3);
    EXPECT_TRUE(effectiveOptions(defaults, 240000, 16000).isPlain());
    EXPECT_FALSE(effectiveOptions(defaults, 240001, 16000).isPlain());
    // The duration is of the samples as given, before any resampling.
    EXPECT_EQ(effectiveOptions(defaults, 720001, 48000).noRepeatNgramSize, 3);
    EXPECT_EQ(effectiveOptions(defaults, 720000, 48000).noRepeatNgramSize, 0);

    // A size the caller set wins over the long-input value, even at 62.5 s of audio.
    Qwen3DecodingOptions explicitTwo;
    explicitTwo.noRepeatNgramSize = 2;
    EXPECT_EQ(effectiveOptions(explicitTwo, 1000000, 16000).noRepeatNgramSize, 2);
    Qwen3DecodingOptions off;
    off.longInputNoRepeatNgramSize = 0;
    EXPECT_EQ(effectiveOptions(off, 1000000, 16000).noRepeatNgramSize, 0);
    EXPECT_EQ(effectiveOptions(defaults, 1000000, 0).noRepeatNgramSize, 0);  // rate 0: duration 0
    Qwen3DecodingOptions negative;
    // With the threshold at -1 even a duration of 0 is above it, which shows that rate 0 still
    // passes through the comparison and does not skip the rule.
    negative.longInputThresholdSeconds = -1;
    EXPECT_EQ(effectiveOptions(negative, 10, 0).noRepeatNgramSize, 3);
}

// Shapes the values as batch 1, one position, n ids. For an empty list the -1 resolves to 0, which
// the last check of PickNextToken relies on.
at::Tensor logitsOf(std::vector<float> values) {
    return at::tensor(values, at::kFloat).reshape({1, 1, -1});
}

TEST(Qwen3Decoding, PickNextToken) {
    // Draws are 24-bit integers from 0 to 2^24 - 1; 2^23 is the middle, used where chance must not
    // matter.
    const RandomDraw middle = [] { return 1u << 23; };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Qwen3DecodingOptions plain;
    EXPECT_EQ(pickNextToken(logitsOf({1, 3, 3, 2}), {}, plain, middle), 1);  // first maximum
    // NaN never wins: ids 0 and 2 are passed over although NaN comes first. When no value lies
    // above minus infinity, as in the next check, id 0 is returned.
    EXPECT_EQ(pickNextToken(logitsOf({nan, 1, nan}), {}, plain, middle), 1);
    EXPECT_EQ(pickNextToken(logitsOf({-inf, -inf, nan}), {}, plain, middle), 0);

    Qwen3DecodingOptions penalty;
    penalty.repetitionPenalty = 2.0f;
    // 4 / 2 = 2 < 3 and -1 * 2 = -2 < -1.5: both signs push the repeated id down.
    EXPECT_EQ(pickNextToken(logitsOf({4, 3, 0}), {0}, penalty, middle), 1);
    // History ids 99 and -4 lie outside the three logits and must be skipped, not used as an
    // index.
    EXPECT_EQ(pickNextToken(logitsOf({-1, -1.5f, -3}), {0, 0, 99, -4}, penalty, middle), 1);

    Qwen3DecodingOptions inert;  // non-plain, yet changes nothing
    inert.repetitionPenalty = 0.5f;
    EXPECT_FALSE(inert.isPlain());
    EXPECT_EQ(pickNextToken(logitsOf({4, 3, 0}), {0}, inert, middle), 0);
    // Dividing by -1 would turn 0, 9, 8 into 0, -9, -8 and pick id 0, so a negative temperature
    // has to be treated as no sampling.
    Qwen3DecodingOptions coldNegative;
    coldNegative.temperature = -1.0f;
    EXPECT_FALSE(coldNegative.isPlain());
    EXPECT_EQ(pickNextToken(logitsOf({0, 9, 8}), {}, coldNegative, [] { return 0u; }), 1);

    Qwen3DecodingOptions bigram;
    bigram.noRepeatNgramSize = 2;
    // Key [5]: the window at 0 is [5], so 7 is blocked; the window at 1 is [7].
    std::vector<float> values(10, 0.0f);
    // Id 7 holds the highest value, so getting 3 proves that the block took effect.
    values[7] = 5;
    values[3] = 4;
    EXPECT_EQ(pickNextToken(logitsOf(values), {5, 7, 5}, bigram, middle), 3);
    Qwen3DecodingOptions unigram;
    // With size 1 the key is empty and any id seen before is blocked: 7 and 3 drop out, the rest
    // tie at 0, and the first one wins.
    unigram.noRepeatNgramSize = 1;
    values[3] = 4;
    EXPECT_EQ(pickNextToken(logitsOf(values), {7, 3}, unigram, middle),
              0);  // every seen id blocked
    EXPECT_EQ(pickNextToken(logitsOf({-inf, -inf}), {}, unigram, middle), 0);

    Qwen3DecodingOptions warm;
    warm.temperature = 1.0f;
    // Extreme draws stay finite: no index wins by an infinite noise term.
    for (std::uint32_t k : {0u, (1u << 24) - 1}) {
        // The same draw for each id adds the same noise to each, so the lead of 1 at index 2 must
        // decide.
        std::vector<float> flat(5, 0.0f);
        flat[2] = 1;
        EXPECT_EQ(pickNextToken(logitsOf(flat), {}, warm, [k] { return k; }), 2) << k;
    }
    // Draws decide between close values.
    std::uint32_t calls = 0;
    // One draw is used per id, in id order. The second call gets the largest draw and the others
    // the smallest, which lifts 0.9 above 1.0.
    const RandomDraw favourSecond = [&calls] { return calls++ == 1 ? (1u << 24) - 1 : 0u; };
    EXPECT_EQ(pickNextToken(logitsOf({1.0f, 0.9f, 0.8f}), {}, warm, favourSecond), 1);
    EXPECT_EQ(pickNextToken(logitsOf({}), {}, warm, middle), 0);
}

// Logits scripted per step; records the tokens it was fed.
class ScriptedSteps final : public DecodingSteps {
  public:
    std::vector<std::int32_t> peaks;  // the arg-max of each step
    std::vector<std::int32_t> fed;
    at::Tensor step(std::int32_t token) override {
        fed.push_back(token);
        // The nth call answers with peaks[n - 1]. The checked access throws when a loop takes more
        // steps than scripted, so a surplus step cannot go unnoticed.
        return oneHot(peaks.at(fed.size() - 1));
    }
    static at::Tensor oneHot(std::int32_t id) {
        // Wide enough for the end token 151645, which the scripts use as a peak.
        at::Tensor t = at::zeros({151936});
        t[id] = 1.0f;
        return t;
    }
};

// Both loops run over the same scripts and must agree on tokens, on the steps taken and on how
// often the check callback runs.
TEST(Qwen3Decoding, LoopsAndTranscriptText) {
    int checks = 0;
    const auto count = [&checks] { ++checks; };
    for (bool greedy : {true, false}) {
        SCOPED_TRACE(greedy);
        Qwen3DecodingOptions slow;
        // The runs here yield at most three tokens, so no 5-gram can repeat and the slow loop must
        // match the greedy one.
        slow.noRepeatNgramSize = 5;
        // The first token comes from the logits passed in, not from a step, so it never appears in
        // peaks. The check counter starts again with each run.
        auto run = [&](ScriptedSteps& steps, std::int32_t first, std::int64_t cap) {
            checks = 0;
            return greedy ? generateGreedy(steps, ScriptedSteps::oneHot(first), cap, count)
                          : generateSlow(steps, ScriptedSteps::oneHot(first), cap, slow,
                                         systemRandomDraw(), count);
        };
        ScriptedSteps steps;
        steps.peaks = {11, 151645, 99};
        // The initial logits give 10, step(10) gives 11, step(11) gives the end token, and the 99
        // is never reached. The check runs once for each of the three tokens.
        EXPECT_EQ(run(steps, 10, 8), (Ids{10, 11, 151645}));  // end token kept
        EXPECT_EQ(steps.fed, (Ids{10, 11}));                  // no step after it
        EXPECT_EQ(checks, 3);
        ScriptedSteps capped;
        capped.peaks = {11, 12, 13};
        // The cap counts returned tokens, the first included. At cap 2 only 10 is fed, since
        // logits after 11 would go unused.
        EXPECT_EQ(run(capped, 10, 2), (Ids{10, 11}));
        EXPECT_EQ(capped.fed, (Ids{10}));
        ScriptedSteps one;
        EXPECT_EQ(run(one, 10, 1), (Ids{10}));
        EXPECT_TRUE(one.fed.empty());
        EXPECT_TRUE(run(one, 10, 0).empty());
        EXPECT_EQ(checks, 0);
        ScriptedSteps ending;
        // An end token from the initial logits stops at once; the script is empty, so any step
        // would throw.
        EXPECT_EQ(run(ending, 151645, 5), (Ids{151645}));
    }

    // Without a tokenizer the ids themselves are returned, joined by spaces, with the end token
    // left in.
    EXPECT_EQ(transcriptText({151645}, nullptr), "151645");
    EXPECT_EQ(transcriptText({10, 11, 151645}, nullptr), "10 11 151645");
    OffsetByteTokenizer tokenizer;
    tokenizer.decoded = "";
    EXPECT_EQ(transcriptText({151645}, &tokenizer), "");
    tokenizer.decoded = "language English<asr_text> \tHello there \t";
    EXPECT_EQ(transcriptText({1}, &tokenizer), "Hello there");
    // Only the first marker splits the text; a later one stays in the transcript. Spaces and tabs
    // are trimmed from the part after the marker, while text without a marker comes back
    // untouched.
    tokenizer.decoded = "a<asr_text>b<asr_text> c ";
    EXPECT_EQ(transcriptText({1}, &tokenizer), "b<asr_text> c");
    tokenizer.decoded = " no marker ";
    EXPECT_EQ(transcriptText({1}, &tokenizer), " no marker ");
}

}  // namespace
}  // namespace Qwen3ASR
