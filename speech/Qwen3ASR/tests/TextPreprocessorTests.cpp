/*
 * Checks how text is cut into words for alignment and then turned into token ids framed by
 * timestamp slots. The first three tests pass text and a language to splitIntoWordPairs and
 * compare the pairs, where the surface keeps attached punctuation and the cleaned form is what
 * cleanToken leaves of it. The language picks the route, so the same kana gives several pieces or
 * one. The last test sends words through prepareForAlignment with a test tokenizer that yields no
 * ids for chosen words.
 */
#include "Qwen3ASR/TextPreprocessor.h"
#include "Qwen3TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace Qwen3ASR;
using namespace Qwen3ASR::TextPreprocessor;

namespace {

using Qwen3ASR::testing::ByteTokenizer;

// Joins with no separator, so the result equals the input minus its white space only if no piece
// was lost, repeated or reordered.
std::string joinedSurfaces(const std::vector<WordPair>& pairs) {
    std::string out;
    for (const auto& p : pairs) out += p.surface;
    return out;
}

}  // namespace

TEST(TextPreprocessor, WordPairsOfSpacedAndChineseText) {
    struct Case {
        std::string text;
        std::string language;
        std::vector<WordPair> pairs;
    };
    // A piece that cleans to nothing joins a neighbour: the lone dash in "one - two" goes to the
    // word before it, giving "one-". In "- one" there is no word before, so the dash is dropped.
    // In Chinese text a mark is carried forward to the next character ("」AI"), and only a final
    // mark joins the one before it ("型，").
    const std::vector<Case> cases = {
        {"Hello, world! It's 5 o'clock.",
         "English",
         {{"Hello,", "Hello"},
          {"world!", "world"},
          {"It's", "It's"},
          {"5", "5"},
          {"o'clock.", "o'clock"}}},
        {"one - two", "English", {{"one-", "one"}, {"two", "two"}}},
        {"- one", "English", {{"one", "one"}}},
        {"「你好」AI模型，",
         "Chinese",
         {{"「你", "你"}, {"好", "好"}, {"」AI", "AI"}, {"模", "模"}, {"型，", "型"}}},
        {"「你好」AI模型，",
         "zh",
         {{"「你", "你"}, {"好", "好"}, {"」AI", "AI"}, {"模", "模"}, {"型，", "型"}}},
        // The typographic apostrophe is not a word character; line breaks cut words.
        {"don\u2019t\nstop\u00A0now",
         "en",
         {{"don\u2019t", "dont"}, {"stop", "stop"}, {"now", "now"}}},
        {"", "English", {}},
        {" \t\n ", "English", {}},
        {"...", "English", {}},
        {"，你", "zh", {{"，你", "你"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitIntoWordPairs(c.text, c.language), c.pairs) << c.text;
    // The literal is split in two because a hex escape would otherwise take the following b as
    // another hex digit.
    EXPECT_EQ(cleanToken("a\xFF"
                         "b"),
              "ab");  // malformed bytes are dropped, not fatal
    // A combining accent (U+0301) and a Roman numeral sign (U+216B) count as word characters; only
    // the exclamation mark goes.
    EXPECT_EQ(cleanToken("e\xCC\x81\xE2\x85\xAB!"), "e\xCC\x81\xE2\x85\xAB");
}

TEST(TextPreprocessor, LanguageSelectsTheSegmenterOrTheWhiteSpacePath) {
    const std::string kana = "ありがとうございます。";
    const auto japanese = splitIntoWordPairs(kana, "Japanese");
    EXPECT_GT(japanese.size(), 1u);  // the segmenter cuts unspaced kana
    EXPECT_EQ(splitIntoWordPairs(kana, "ja"), japanese);
    EXPECT_EQ(splitIntoWordPairs(kana, "JA"), japanese);
    EXPECT_EQ(joinedSurfaces(japanese), kana);
    // Chinese rules cut around each Han character but leave a run of kana whole, so here they
    // agree with the white space path.
    const std::vector<WordPair> whole = {{kana, "ありがとうございます"}};
    EXPECT_EQ(splitIntoWordPairs(kana, "zh"), whole);
    EXPECT_EQ(splitIntoWordPairs(kana, "Chinese"), whole);
    EXPECT_EQ(splitIntoWordPairs(kana, "English"), whole);
}

TEST(TextPreprocessor, SegmentedSentencesKeepOrderAndAttachPunctuation) {
    struct Case {
        std::string text;
        std::string language;
        std::string withoutSpaces;
        std::string lastSurfaceEnd;
    };
    const std::vector<Case> cases = {
        {"私は東京へ行きました。とても楽しかった！", "Japanese",
         "私は東京へ行きました。とても楽しかった！", "！"},
        {"สวัสดีครับ ผมชื่อสมชาย.", "th", "สวัสดีครับผมชื่อสมชาย.", "."},
        {"안녕하세요, 반갑습니다.", "Korean", "안녕하세요,반갑습니다.", "."},
    };
    for (const auto& c : cases) {
        const auto pairs = splitIntoWordPairs(c.text, c.language);
        // Fatal on purpose: pairs.back() below must not run on an empty list.
        ASSERT_GE(pairs.size(), 2u) << c.text;
        // Every character lands in exactly one surface, in text order.
        EXPECT_EQ(joinedSurfaces(pairs), c.withoutSpaces);
        const std::string& last = pairs.back().surface;
        EXPECT_EQ(last.substr(last.size() - c.lastSurfaceEnd.size()), c.lastSurfaceEnd);
        for (const auto& p : pairs) EXPECT_EQ(cleanToken(p.surface), p.cleaned);
    }
    // "。" ends one of the Japanese surfaces instead of standing alone.
    const auto japanese = splitIntoWordPairs(cases[0].text, "ja");
    // The mark takes three bytes in UTF-8, so a size above 3 means that something stands before it
    // in the same surface.
    EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(), [](const WordPair& p) {
        return p.surface.size() > 3 && p.surface.substr(p.surface.size() - 3) == "。";
    }));
    // Tibetan has rules only: ordered pieces of the text.
    const std::string tibetan = "བཀྲ་ཤིས་བདེ་ལེགས།";
    std::string joined = joinedSurfaces(splitIntoWordPairs(tibetan, "bo"));
    // The first three bytes are one whole Tibetan character in UTF-8, so the search below never
    // compares a broken one.
    EXPECT_FALSE(joined.empty());
    EXPECT_NE(tibetan.find(joined.substr(0, 3)), std::string::npos);
}

TEST(TextPreprocessor, SlotsFrameEveryWordAndSilentWordsMerge) {
    ByteTokenizer tokenizer;
    tokenizer.silent = {"um"};
    const auto slotted = prepareForAlignment("um Hi, um yo um", tokenizer, "English");
    constexpr std::int64_t ts = 151705;
    // Each voiced word has its own slot before and after it, so two slots meet between words: 0
    // and 3 frame "Hi", 4 and 7 frame "yo".
    EXPECT_EQ(slotted.tokenIds, (std::vector<std::int64_t>{ts, 'H', 'i', ts, ts, 'y', 'o', ts}));
    EXPECT_EQ(slotted.timestampPositions, (std::vector<std::int64_t>{0, 3, 4, 7}));
    // The leading silent word has nothing to join and is dropped.
    EXPECT_EQ(slotted.words, (std::vector<std::string>{"Hi,um", "youm"}));
    // The tokenizer sees cleaned words ("Hi", not "Hi,"), and silent ones are still passed to it,
    // since only its empty answer shows that they are silent.
    EXPECT_EQ(tokenizer.calls, (std::vector<std::string>{"um", "Hi", "um", "yo", "um"}));

    const auto empty = prepareForAlignment(" ?! ", tokenizer, "English");
    EXPECT_TRUE(empty.tokenIds.empty());
    EXPECT_TRUE(empty.timestampPositions.empty());
    EXPECT_TRUE(empty.words.empty());
}
