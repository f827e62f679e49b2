/*
 * Exercises Qwen3Tokenizer end to end with tiny vocabularies, merge lists and configs written to
 * disk, so each expected id can be traced by hand. The file-based tests start from an emptied
 * directory, write their files there and only then call load, which is given the path of
 * vocab.json alone and picks up merges.txt and tokenizer_config.json beside it. Most of them share
 * one fixture, while those that need special merges or broken input write their own files. The
 * byte table is checked through static calls without loading anything.
 */
#include "Files/Files.h"
#include "MLXCommon/Qwen3Tokenizer.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace MLXCommon;
namespace fs = std::filesystem;
using Ids = std::vector<std::int64_t>;

namespace {

// The directory is wiped first because load picks up neighbouring files: a merges.txt or config
// left by an earlier use of the same name would change the result. Removing a path that does not
// exist is not an error.
fs::path freshDir(const std::string& name) {
    auto dir = platform::testing::processFolder() / "tokenizer" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Binary mode keeps "\n" and "\r\n" exactly as given, which the line-ending tests depend on. The
// temporary stream is destroyed at the end of the statement, so the text is flushed and closed
// before a later load reads it.
void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A small byte-level vocabulary: single byte characters, a few merged words,
// control tokens and multi-byte pieces ("Ã©" is the byte form of "é").
const char* kVocab = R"({
  "h": 0, "e": 1, "l": 2, "o": 3, "w": 4, "r": 5, "d": 6, "Ġ": 7,
  "he": 8, "ll": 9, "hell": 10, "hello": 11, "Ġw": 12, "or": 13, "Ġwor": 14,
  "ld": 15, "Ġworld": 16, "Ċ": 17, "ĉ": 18,
  "<": 20, "|": 21, ">": 22, "_": 23, "s": 24, "t": 25, "a": 26, "i": 27, "m": 28,
  "Ã": 30, "©": 31, "Ã©": 32, "č": 33, "čĊ": 34, "b": 35, "zz": 40,
  "<|im_start|>": 100, "<|endoftext|>": 101, "<asr_text>": 102
})";

// Line numbers are the ranks: the version comment is line 0.
const std::vector<std::string> kMergeLines = {
    "#version: 0.2", "h e",     "l l", "he ll", "hell o", "Ġ w",  "o r",   "Ġw or",
    "l d",           "Ġwor ld", "Ã ©", "č Ċ",   "a b c",  "a  b", "# a b", " a b"};

// Keys are ids in text form. "40" collides with "zz" in the vocabulary and takes its place, "+41"
// still parses as 41, "x42" is not a number and is dropped, and "43" is dropped for having no
// content.
const char* kConfig = R"({
  "added_tokens_decoder": {
    "40": {"content": "<zz>", "special": false},
    "+41": {"content": "<|audio_pad|>"},
    "x42": {"content": "skipped"},
    "43": {"special": true}
  }
})";

// The separator also follows the last line, so the resulting file ends with a line end.
std::string joined(const std::vector<std::string>& lines, const std::string& separator) {
    std::string out;
    for (const auto& line : lines) out += line + separator;
    return out;
}

// Changing lineEnd alters only merges.txt, so two fixtures can differ in merge ranks and nothing
// else. All three files must exist before load runs.
Qwen3Tokenizer loadFixture(const fs::path& dir, const std::string& lineEnd = "\n") {
    write(dir / "vocab.json", kVocab);
    write(dir / "merges.txt", joined(kMergeLines, lineEnd));
    write(dir / "tokenizer_config.json", kConfig);
    Qwen3Tokenizer tokenizer;
    tokenizer.load(dir / "vocab.json");
    return tokenizer;
}

}  // namespace

// Printable bytes map to themselves; the other 68 take code points from U+0100 upwards in byte
// order. Bytes 0x00 to 0x20 fill U+0100 to U+0120, 0x7F to 0xA0 continue to U+0142, and 0xAD gets
// U+0143.
TEST(Qwen3Tokenizer, ByteToUnicodeFollowsTheGpt2Rule) {
    const auto& table = Qwen3Tokenizer::byteToUnicode();
    EXPECT_EQ(table[0x20], "Ġ");
    EXPECT_EQ(table[0x0A], "Ċ");
    EXPECT_EQ(table[0x09], "\u0109");
    EXPECT_EQ(table[0x00], "\u0100");
    EXPECT_EQ(table[0x7F], "\u0121");
    EXPECT_EQ(table[0xA0], "\u0142");
    EXPECT_EQ(table[0xAD], "\u0143");
    EXPECT_EQ(table['!'], "!");
    EXPECT_EQ(table[0xE9], "é");
    // The full round trip proves that no two bytes share a character, without which decoding would
    // be ambiguous.
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(Qwen3Tokenizer::unicodeToByte(table[b]), b) << b;
    }
    // U+0144 is the first code point past the remapped range, so it stands for no byte.
    EXPECT_EQ(Qwen3Tokenizer::unicodeToByte("\u0144"), std::nullopt);
}

TEST(Qwen3Tokenizer, EncodesWordsWithSpaceMarkingAndRoundTrips) {
    auto tokenizer = loadFixture(freshDir("encode"));
    struct Case {
        std::string text;
        Ids ids;
        std::string decoded;
    };
    // In "hello world" the second word becomes "Ġworld" and merges by ranks 5 to 9 into id 16.
    // After a newline there is no Ġ, so "world" stops at "w", "or", "ld", which gives 4, 13, 15.
    const std::vector<Case> cases = {
        {"", {}, ""},
        {"hello world", {11, 16}, "hello world"},
        {" hello", {7, 11}, "hello"},  // leading space kept as Ġ, trimmed on decode
        {"hello  world", {11, 7, 16}, "hello  world"},  // a lone Ġ, then Ġworld
        {"hello ", {11, 7}, "hello"},                   // trailing whitespace is its own word
        {"hello\nworld", {11, 17, 4, 13, 15}, "hello\nworld"},
        {"a\tb", {26, 18, 35}, "a\tb"},
        {"é", {32}, "é"},
        // CR LF is one character, so it does not split the word: "čĊ" merges.
        {"o\r\nd", {3, 34, 6}, "o\r\nd"},
        // Special-token text is ordinary characters, not its single id.
        {"<|im_start|>", {20, 21, 27, 28, 23, 24, 25, 26, 5, 25, 21, 22}, "<|im_start|>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokenizer.encode(c.text), c.ids) << c.text;
        // Decoding the spelled-out "<|im_start|>" returns the text, because control tokens are
        // dropped by whole token and not by searching the joined string.
        EXPECT_EQ(tokenizer.decode(c.ids), c.decoded) << c.text;
    }
}

TEST(Qwen3Tokenizer, DecodeSkipsControlTokensAndUnknownIdsAndRepairsBytes) {
    auto tokenizer = loadFixture(freshDir("decode"));
    EXPECT_EQ(tokenizer.decode({100, 11, 101}), "hello");
    EXPECT_EQ(tokenizer.decode({41}), "");  // an added "<|...|>" token
    // Angle brackets alone do not make a control token: without the inner bars the text is kept.
    EXPECT_EQ(tokenizer.decode({102, 11}), "<asr_text>hello");
    // Unknown and negative ids vanish without a placeholder, and the space comes from the Ġ in id
    // 16.
    EXPECT_EQ(tokenizer.decode({11, 9999, -3, 16}), "hello world");
    EXPECT_EQ(tokenizer.decode({30}), "\uFFFD");  // half of "é"
    EXPECT_EQ(tokenizer.decode({30, 11}), "\uFFFDhello");
    // A tokenizer that was never loaded decodes to nothing instead of throwing.
    EXPECT_EQ(Qwen3Tokenizer().decode({1, 2}), "");
}

TEST(Qwen3Tokenizer, MergeRanksAreLineNumbersAndBadLinesAreSkipped) {
    auto lf = loadFixture(freshDir("ranks-lf"));
    // Sixteen lines minus the header and the four malformed ones at the end leave 11.
    EXPECT_EQ(lf.mergeCount(), 11u);
    EXPECT_EQ(lf.mergeRank("h", "e"), 1);
    EXPECT_EQ(lf.mergeRank("Ġwor", "ld"), 9);
    EXPECT_EQ(lf.mergeRank("a", "b"),
              std::nullopt);  // three parts, doubled or leading space, comment

    // With CR LF every line end leaves an empty line: ranks double, order stays.
    auto crlf = loadFixture(freshDir("ranks-crlf"), "\r\n");
    EXPECT_EQ(crlf.mergeCount(), 11u);
    EXPECT_EQ(crlf.mergeRank("h", "e"), 2);
    EXPECT_EQ(crlf.mergeRank("Ġwor", "ld"), 18);
    // Encoding compares ranks only with each other, so doubling them all changes no result.
    for (const char* text : {"hello world", " hello", "hello\nworld", "é"}) {
        EXPECT_EQ(crlf.encode(text), lf.encode(text)) << text;
    }
}

// Real vocabularies hold merges of "#" itself ("# #", "# include"); only the
// version header on the first line is a comment.
TEST(Qwen3Tokenizer, OnlyTheVersionHeaderIsAComment) {
    const auto dir = freshDir("hash-merges");
    write(dir / "vocab.json", R"({"#": 1, "##": 2, "include": 3, "#include": 4})");
    write(dir / "merges.txt", "#version: 0.2\n# #\n# include\n#version: x\n");
    Qwen3Tokenizer tokenizer;
    tokenizer.load(dir / "vocab.json");
    EXPECT_EQ(tokenizer.mergeCount(), 3u);
    EXPECT_EQ(tokenizer.mergeRank("#", "#"), 1);
    EXPECT_EQ(tokenizer.mergeRank("#", "include"), 2);
    // The same prefix on a later line is an ordinary two-part merge, here with rank 3.
    EXPECT_EQ(tokenizer.mergeRank("#version:", "x"), 3);
    EXPECT_EQ(tokenizer.mergeRank("#version:", "0.2"), std::nullopt);
    EXPECT_EQ(tokenizer.encode("##"), Ids{2});
}

TEST(Qwen3Tokenizer, BpeMergesTheLowestRankFirstAndAllOccurrencesPerPass) {
    const auto dir = freshDir("bpe");
    write(dir / "vocab.json", R"({"a": 1, "b": 2, "ab": 3, "ba": 4, "abab": 5})");
    write(dir / "merges.txt", "b a\na b\nab ab\n");
    Qwen3Tokenizer tokenizer;
    tokenizer.load(dir / "vocab.json");
    // "b a" (rank 0) beats "a b" (rank 1): a|ba|b, then nothing else applies.
    EXPECT_EQ(tokenizer.bpe("abab"), (std::vector<std::string>{"a", "ba", "b"}));
    // Rank 0 joins the final "ba" first, and the next pass joins the remaining "a" and "b".
    EXPECT_EQ(tokenizer.bpe("abba"), (std::vector<std::string>{"ab", "ba"}));
    EXPECT_EQ(tokenizer.bpe("a"), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(tokenizer.bpe("").empty());
}

TEST(Qwen3Tokenizer, AddedTokensReplaceVocabularyEntries) {
    auto tokenizer = loadFixture(freshDir("added"));
    EXPECT_EQ(tokenizer.getTokenId("<zz>"), 40);
    EXPECT_EQ(tokenizer.getToken(40), "<zz>");
    EXPECT_EQ(tokenizer.decode({40}), "<zz>");
    EXPECT_EQ(tokenizer.getTokenId("<|audio_pad|>"), 41);
    EXPECT_EQ(tokenizer.getTokenId("skipped"), std::nullopt);
    EXPECT_EQ(tokenizer.getToken(43), std::nullopt);
    // These ids appear in none of the fixture files, and the fixture's own "<|endoftext|>" is 101,
    // so loading does not derive them from the vocabulary.
    EXPECT_EQ(tokenizer.eosTokenId, 151643);
    EXPECT_EQ(tokenizer.padTokenId, 151643);
    EXPECT_EQ(tokenizer.bosTokenId, 151644);
}

TEST(Qwen3Tokenizer, WithoutMergesEncodesCharacterByCharacter) {
    const auto dir = freshDir("no-merges");
    write(dir / "vocab.json", R"({"a": 1, "b": 2, "é": 3})");
    Qwen3Tokenizer tokenizer;
    tokenizer.load(dir / "vocab.json");
    EXPECT_EQ(tokenizer.encode("ab"), (Ids{1, 2}));
    // "X" and the space have no vocabulary entry and are dropped, while "é" is looked up directly
    // as a character.
    EXPECT_EQ(tokenizer.encode("aXb é"), (Ids{1, 2, 3}));  // no byte-level mapping here
}

TEST(Qwen3Tokenizer, MalformedFilesAreTypedErrors) {
    struct Case {
        std::string vocab;
        std::string config;  // empty: no tokenizer_config.json
        std::string expected;
    };
    // 1e400 is valid JSON grammar but overflows a double, and is reported as invalid JSON. In the
    // config it fails the load even under an unrelated key, since the whole file is parsed.
    const std::vector<Case> cases = {
        {"[1, 2]", "", "Invalid tokenizer format: Expected {token: id} dictionary"},
        {R"({"a": "x"})", "", "Invalid tokenizer format: Expected {token: id} dictionary"},
        {R"({"a": 1.5})", "", "Invalid tokenizer format: Expected {token: id} dictionary"},
        {R"({"a": 1)", "", "Invalid tokenizer format: vocab.json is not valid JSON"},
        {R"({"a": 1e400})", "", "Invalid tokenizer format: vocab.json is not valid JSON"},
        {R"({"a": 1})", R"({"x": -1e400})",
         "Invalid tokenizer format: tokenizer_config.json is not valid JSON"},
        {R"({"a": 1})", "{oops",
         "Invalid tokenizer format: tokenizer_config.json is not valid JSON"},
    };
    for (const auto& c : cases) {
        const auto dir = freshDir("malformed");
        write(dir / "vocab.json", c.vocab);
        if (!c.config.empty()) write(dir / "tokenizer_config.json", c.config);
        Qwen3Tokenizer tokenizer;
        try {
            tokenizer.load(dir / "vocab.json");
            // Reached only if load accepts the bad input; without it such a case would pass
            // unnoticed.
            ADD_FAILURE() << c.vocab;
        } catch (const TokenizerError& error) {
            EXPECT_TRUE(error.userDescription().starts_with(c.expected)) << error.userDescription();
        }
    }

    const auto dir = freshDir("bad-merges");
    write(dir / "vocab.json", R"({"a": 1})");
    // The byte 0xFF can never occur in UTF-8, so the merge list is rejected as a whole rather than
    // skipping the line.
    write(dir / "merges.txt", "a \xff\n");
    EXPECT_THROW(Qwen3Tokenizer().load(dir / "vocab.json"), TokenizerError);
    // A missing vocabulary surfaces as the file layer's own error type, distinct from a format
    // error.
    EXPECT_THROW(Qwen3Tokenizer().load(dir / "absent.json"), platform::files::FileError);

    // A config without added tokens loads quietly.
    const auto quiet = freshDir("quiet-config");
    write(quiet / "vocab.json", R"({"a": 1})");
    // Valid JSON of the wrong shape, a list where an object is expected, is ignored, and the
    // vocabulary stays usable.
    write(quiet / "tokenizer_config.json", R"({"added_tokens_decoder": [1]})");
    Qwen3Tokenizer tokenizer;
    tokenizer.load(quiet / "vocab.json");
    EXPECT_EQ(tokenizer.getTokenId("a"), 1);
}
