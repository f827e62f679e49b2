/*
 * Checks the tokenizer stage by stage, from its input files to finished text. Text passes through
 * normalize, then bpe, which merges pieces by score, then the vocabulary lookup; encode puts the
 * language id in front and the end id 2 behind, and decode goes the other way. Language ids are
 * not stored in the vocabulary but follow on from its largest id, so the expected numbers depend
 * on the vocabulary each test supplies. One test compares the segmentation with the spm_train and
 * spm_encode command line tools, which the shell must be able to find.
 */
#include "Files/Files.h"
#include "OrvoTranslation/M2M100Error.h"
#include "OrvoTranslation/M2M100Tokenizer.h"
#include "TranslationTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace OrvoTranslation;
using namespace OrvoTranslation::testing;
using Key = M2M100Tokenizer::Key;
namespace fs = std::filesystem;

namespace {

// Runs the action and hands back the M2M100Error it throws, so that a caller can compare kind and
// detail in one step. Other exception types pass through. With no throw it records a failure
// without stopping the test, and returns tooLong(), which no caller here expects.
M2M100Error badFile(const std::function<void()>& action) {
    try {
        action();
    } catch (const M2M100Error& error) {
        return error;
    }
    ADD_FAILURE() << "no M2M100Error";
    return M2M100Error::tooLong();
}

// A tokenizer over letters and a few pieces: ids 4.. for "▁", "a", "b", ...
M2M100Tokenizer letters(const M2M100Tokenizer::Scores& scores = {}) {
    // The largest id is 9, so the three languages below get 10, 11 and 12. Adding a piece with a
    // higher id would shift them and break the numbers in EncodeAndDecode.
    M2M100Tokenizer::Vocabulary vocab = {
        {U"<s>", 0}, {U"<pad>", 1}, {U"</s>", 2},    {U"<unk>", 3}, {U"\u2581", 4},
        {U"a", 5},   {U"b", 6},     {U"\u2581a", 7}, {U"ab", 8},    {U"\u2581ab", 9}};
    return M2M100Tokenizer(vocab, scores, {"__en__", "__vi__", "__de__"});
}

}  // namespace

// A malformed file gives nullopt, which differs from the empty map that a valid empty object
// gives.
TEST(M2M100Tokenizer, VocabularyReader) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<M2M100Tokenizer::Vocabulary> expected;
    };
    using V = M2M100Tokenizer::Vocabulary;
    // Keys hold code points, so a surrogate pair becomes one element: D83D DE00 is 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. A surrogate without a partner stays as it is, and after two highs
    // only the second pairs with the low one. The reader is lenient about a trailing comma,
    // unknown escapes such as \q and bytes after the closing brace, but strict about values, which
    // must be integers that fit 64 bits.
    const std::vector<Case> cases = {
        {"empty object", " \n{ }", V{}},
        {"plain", R"({"a": 1, "bc":-2 ,"d":0})", V{{U"a", 1}, {U"bc", -2}, {U"d", 0}}},
        {"escape of é", R"({"\u00E9": 5})", V{{U"\u00E9", 5}}},
        {"upper and lower hex alike", R"({"\u00e9x": 5})", V{{U"\u00E9x", 5}}},
        {"surrogate pair", R"({"\uD83D\uDE00": 7})", V{{U"\U0001F600", 7}}},
        {"lone high surrogate", R"({"\uD83D\u0041": 7})", V{{Key{0xD83D, 0x41}, 7}}},
        {"lone low surrogate", R"({"\uDE00": 7})", V{{Key{0xDE00}, 7}}},
        {"two highs", R"({"\uD83D\uD83D\uDE00": 1})", V{{Key{0xD83D, 0x1F600}, 1}}},
        {"short escapes", R"({"\b\f\n\r\t\"\\\/\q": 1})", V{{U"\b\f\n\r\t\"\\/q", 1}}},
        {"raw UTF-8 and repair", "{\"\xC3\xA9\xFF\": 1}", V{{U"\u00E9\uFFFD", 1}}},
        {"later duplicate wins", R"({"a": 1, "a": 2})", V{{U"a", 2}}},
        {"trailing comma", R"({"a": 1,})", V{{U"a", 1}}},
        {"bytes after the brace", R"({"a": 1} garbage [)", V{{U"a", 1}}},
        {"smallest integer", R"({"a": -9223372036854775808})",
         V{{U"a", std::numeric_limits<std::int64_t>::min()}}},
        {"largest integer", R"({"a": 9223372036854775807})",
         V{{U"a", std::numeric_limits<std::int64_t>::max()}}},
        {"empty data", "", std::nullopt},
        {"white space only", " \t\r\n", std::nullopt},
        {"an array", R"([1, 2])", std::nullopt},
        {"unterminated string", R"({"abc)", std::nullopt},
        {"unterminated object", R"({"a": 1)", std::nullopt},
        {"overflowing integer", R"({"a": 9223372036854775808})", std::nullopt},
        {"overflowing negative", R"({"a": -9223372036854775809})", std::nullopt},
        {"string value", R"({"a": "1"})", std::nullopt},
        {"fraction", R"({"a": 1.5})", std::nullopt},
        {"no digits", R"({"a": -})", std::nullopt},
        {"bad hex", R"({"\u00G9": 1})", std::nullopt},
        {"cut escape", R"({"\u00)", std::nullopt},
        {"missing colon", R"({"a" 1})", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(M2M100Tokenizer::parseVocab(c.bytes), c.expected) << c.name;
    }
}

// The model file is in protobuf wire format, where a field's tag is its number << 3 | its wire
// type. The byte literals below build such tags by hand.
TEST(M2M100Tokenizer, PieceScoresFromTheModelFile) {
    using Scores = M2M100Tokenizer::Scores;
    auto scores = [](const Bytes& data) { return M2M100Tokenizer::parseScores(data); };
    EXPECT_EQ(scores({}), Scores{});
    // Pieces of type 2 and 3 are left out, while type 4 and pieces without a type are kept. A
    // missing score counts as 0, as for "zero", and a byte that is not UTF-8 becomes U+FFFD.
    EXPECT_EQ(
        scores(
            cat({piece(cat({text("ab"), score(1.5f)})), piece(cat({text("c"), score(-2), type(4)})),
                 piece(cat({text("ctl"), score(9), type(3)})), piece(cat({text("unk"), type(2)})),
                 piece(text("zero")), piece(cat({text("\xFFx"), score(3)})),
                 // Unknown fields of every kept wire type are skipped.
                 piece(cat({Bytes{4 << 3 | 0, 5}, Bytes{5 << 3 | 1, 1, 2, 3, 4, 5, 6, 7, 8},
                            lengthField(6, {9}), Bytes{7 << 3 | 5, 1, 2, 3, 4}, text("skip")})),
                 piece(cat({text("ab"), score(4)})),  // a later duplicate wins
                 lengthField(2, {1, 2, 3})})),
        (Scores{{U"ab", 4}, {U"c", -2}, {U"zero", 0}, {U"\uFFFDx", 3}, {U"skip", 0}}));
    // A fixed-width field cut off by the end of a piece or of the data ends it.
    EXPECT_EQ(scores(cat({piece(cat({text("p"), Bytes{5 << 3 | 1, 1, 2}})), Bytes{6 << 3 | 5, 1}})),
              (Scores{{U"p", 0}}));

    struct Failure {
        const char* name;
        Bytes data;
    };
    // Two well-formed pieces. Dropping the last two bytes leaves the second piece's declared
    // length running past the end of the data.
    const Bytes good = cat({piece(cat({text("hello"), score(1)})), piece(text("world"))});
    // 0x0A is the tag of a length-delimited field 1, a piece, and the byte after it is the length.
    // A length of 3 ends inside the score's four bytes, which is an error here, although an
    // unknown fixed-width field cut the same way is let through above. In the cut varint, 0x80
    // announces another byte that never comes. The last row puts its wire type inside a piece, so
    // the inner fields are checked too.
    const std::vector<Failure> failures = {
        {"cut inside a piece", Bytes(good.begin(), good.end() - 2)},
        {"cut varint", {0x0A, 0x80}},
        {"score past the piece", cat({Bytes{0x0A, 0x03}, score(1)})},
        {"text past the piece", cat({Bytes{0x0A, 0x02}, text("abc")})},
        {"wire type 3", {1 << 3 | 3}},
        {"wire type 4", {1 << 3 | 4}},
        {"wire type 6", {2 << 3 | 6}},
        {"wire type 7", piece(cat({text("x"), Bytes{4 << 3 | 7}}))},
    };
    for (const auto& f : failures) {
        const auto error = badFile([&] { M2M100Tokenizer::parseScores(f.data); });
        // The parser sees only bytes, yet its error names the model file.
        EXPECT_EQ(error, M2M100Error::badFile("sentencepiece.bpe.model")) << f.name;
    }
}

TEST(M2M100Tokenizer, LoadsTheBaseFolder) {
    TemporaryFolder folder;
    auto write = [&](const std::string& name, const std::string& bytes) {
        platform::files::writeAtomically(folder / name, bytes);
    };
    write("vocab.json", R"({"<s>": 0, "<pad>": 1, "</s>": 2, "<unk>": 3, "\u2581hi": 9})");
    const Bytes model =
        cat({piece(cat({text("\u2581h"), score(2)})), piece(cat({text("\u2581hi"), score(1)}))});
    // Built from iterators because the scores contain zero bytes, at which a C string would end.
    write("sentencepiece.bpe.model", std::string(model.begin(), model.end()));
    write("special_tokens_map.json",
          R"({"additional_special_tokens": ["__en__", "__vi__", "__de__"]})");

    const M2M100Tokenizer tokenizer(folder.path());
    // Numbering starts at the largest id plus one, 9 + 1 = 10, not at the number of entries, which
    // is 5.
    EXPECT_EQ(tokenizer.languageID("en"), 10);
    EXPECT_EQ(tokenizer.languageID("vi"), 11);
    EXPECT_EQ(tokenizer.languageID("de"), 12);
    EXPECT_EQ(tokenizer.languageID("fr"), std::nullopt);
    EXPECT_EQ(tokenizer.specialIDs(), (std::set<std::int64_t>{0, 1, 2, 3, 10, 11, 12}));
    EXPECT_EQ(tokenizer.pieces().at(9), "\u2581hi");
    EXPECT_EQ(tokenizer.encode("hi", "de"), (std::vector<std::int64_t>{12, 9, 2}));

    struct Broken {
        const char* file;
        std::string bytes;
    };
    // Each row damages one file. The loader is stricter than parseVocab, which accepts negative
    // ids. With 2147483646 as the largest id, the first language would still fit at 2147483647 but
    // the second would not. The last row declares a piece of five bytes and supplies none.
    const std::vector<Broken> broken = {
        {"special_tokens_map.json", R"({"other": []})"},
        {"special_tokens_map.json", R"(["__en__"])"},
        {"special_tokens_map.json", R"({"additional_special_tokens": "__en__"})"},
        {"special_tokens_map.json", R"({"additional_special_tokens": ["__en__", 3]})"},
        {"vocab.json", "[]"},
        {"vocab.json", R"({"a": -1})"},
        {"vocab.json", R"({"a": 2147483646})"},  // a language id would leave 32 bits
        {"sentencepiece.bpe.model", "\x0A\x05"},
    };
    for (const auto& b : broken) {
        // The good content is put back after each row, so that a row fails for its own file and
        // not for an earlier one.
        const std::string original = platform::files::readFile(folder / b.file);
        write(b.file, b.bytes);
        EXPECT_EQ(badFile([&] { M2M100Tokenizer{folder.path()}; }), M2M100Error::badFile(b.file))
            << b.file << " " << b.bytes;
        write(b.file, original);
    }
    // Broken JSON syntax and a missing file surface as the library's and the file layer's own
    // exceptions, unlike valid JSON of the wrong shape, which gives badFile. These checks come
    // last because they leave the folder damaged.
    write("special_tokens_map.json", "{not json");
    EXPECT_THROW(M2M100Tokenizer{folder.path()}, nlohmann::json::parse_error);
    fs::remove(folder / "special_tokens_map.json");
    EXPECT_THROW(M2M100Tokenizer{folder.path()}, platform::files::FileError);
}

TEST(M2M100Tokenizer, TablesFromParsedFiles) {
    const M2M100Tokenizer tokenizer({{U"x", 9}, {U"\u2581y", 4}, {Key{0xD800, U'z'}, 5}}, {},
                                    {"__en__", "__vi__", "__de__", "__vi__"});
    EXPECT_EQ(tokenizer.languageID("en"), 10);
    EXPECT_EQ(tokenizer.languageID("vi"), 13);  // listed twice: the later place
    EXPECT_EQ(tokenizer.languageID("de"), 12);
    EXPECT_EQ(tokenizer.pieces().at(5), "z");  // the lone surrogate leaves no text
    // Id 11, the first place of "__vi__", is not special, since the later entry replaced it. Ids 0
    // to 3 are special even though this vocabulary lacks them.
    EXPECT_EQ(tokenizer.specialIDs(), (std::set<std::int64_t>{0, 1, 2, 3, 10, 12, 13}));

    const M2M100Tokenizer empty({}, {}, {"__en__"});
    EXPECT_EQ(empty.languageID("en"), 0);
}

TEST(M2M100Tokenizer, NormalisationFoldsWhiteSpaceAndCompatibilityForms) {
    const std::string expected = "\u2581a\u2581b";
    for (const char* text : {"a  b", "a\tb", " a b ", "\u00A0a\u2003b\n", "a\u2028b"}) {
        EXPECT_EQ(M2M100Tokenizer::normalize(text), expected) << text;
    }
    EXPECT_EQ(M2M100Tokenizer::normalize(""), "");
    EXPECT_EQ(M2M100Tokenizer::normalize(" \n\t "), "");
    // Full-width letters fold to plain ones with their case kept, and e followed by a combining
    // accent becomes the single é.
    EXPECT_EQ(M2M100Tokenizer::normalize("\uFF21\uFF42c"), "\u2581Abc");
    EXPECT_EQ(M2M100Tokenizer::normalize("cafe\u0301"), "\u2581caf\u00E9");
}

TEST(M2M100Tokenizer, SegmentationMergesByScore) {
    struct Case {
        const char* name;
        M2M100Tokenizer::Scores scores;
        std::vector<Key> expected;
    };
    const std::vector<Case> cases = {
        {"no scores", {}, {U"\u2581", U"a", U"b"}},
        {"higher score wins", {{U"\u2581a", 1}, {U"ab", 2}}, {U"\u2581", U"ab"}},
        {"higher score on the left", {{U"\u2581a", 3}, {U"ab", 2}}, {U"\u2581a", U"b"}},
        {"tie goes left", {{U"\u2581a", 2}, {U"ab", 2}}, {U"\u2581a", U"b"}},
        {"merges repeat", {{U"\u2581a", 1}, {U"ab", 2}, {U"\u2581ab", 0}}, {U"\u2581ab"}},
        {"negative infinity never merges",
         {{U"\u2581a", -std::numeric_limits<float>::infinity()}},
         {U"\u2581", U"a", U"b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(letters(c.scores).bpe("\u2581ab"), c.expected) << c.name;
    }
    EXPECT_TRUE(letters().bpe("").empty());
}

TEST(M2M100Tokenizer, EncodeAndDecode) {
    const auto tokenizer = letters({{U"\u2581a", 1}, {U"ab", 2}});
    EXPECT_EQ(tokenizer.pieceIDs(" ab a "), (std::vector<std::int64_t>{4, 8, 7}));
    EXPECT_EQ(tokenizer.pieceIDs("ac"), (std::vector<std::int64_t>{7, 3}));  // c is unknown
    EXPECT_TRUE(tokenizer.pieceIDs(" \n ").empty());
    EXPECT_EQ(tokenizer.encode("ab", "vi"), (std::vector<std::int64_t>{11, 4, 8, 2}));
    EXPECT_EQ(tokenizer.encode("", "en"), (std::vector<std::int64_t>{10, 2}));
    EXPECT_EQ(badFile([&] { tokenizer.encode("ab", "xx"); }),
              M2M100Error::unsupportedLanguage("xx"));

    EXPECT_EQ(tokenizer.decode({10, 7, 4, 8, 2}), "a ab");
    EXPECT_EQ(tokenizer.decode({0, 1, 2, 3, 10, 11, 12}), "");
    EXPECT_EQ(tokenizer.decode({7, 999, -4, 6}), "ab");

    // Pieces with white space at their edges show what decode trims: spaces, tabs and the
    // ideographic space go at both ends, but a final line break stays, as does white space inside
    // the text.
    const M2M100Tokenizer lines({{U"\u2581x\n", 5}, {U"\t\u2581", 6}, {U"\u3000y", 7}}, {}, {});
    EXPECT_EQ(lines.decode({6, 5}), "x\n");
    EXPECT_EQ(lines.decode({5, 7}), "x\n\u3000y");
    EXPECT_EQ(lines.decode({7, 6}), "y");
}

TEST(M2M100Tokenizer, SegmentsLikeTheSentencePieceTrainer) {
    TemporaryFolder folder;
    {
        // The inner block closes the stream, so the text is on disk before the trainer, a separate
        // process, reads it.
        std::ofstream corpus(folder / "corpus.txt");
        const char* lines[] = {"the meeting starts at nine and ends at ten",
                               "we record the call and then we read the notes",
                               "xin chào các bạn, hôm nay chúng ta họp",
                               "cuộc họp bắt đầu lúc chín giờ sáng",
                               "speakers talk to each other about the report",
                               "người nói chuyện với nhau về báo cáo"};
        for (int i = 0; i < 30; ++i) corpus << lines[i % 6] << "\n";
    }
    const std::string prefix = (folder / "tiny").string();
    // The assertion ends the test if the tool is missing or fails. With hard_vocab_limit=false the
    // trainer may settle for fewer than 160 pieces on this small corpus instead of failing.
    ASSERT_EQ(std::system(("spm_train --input=" + (folder / "corpus.txt").string() +
                           " --model_prefix=" + prefix +
                           " --vocab_size=160 --model_type=bpe --character_coverage=1.0"
                           " --hard_vocab_limit=false --minloglevel=2 > /dev/null 2>&1")
                              .c_str()),
              0);
    const std::string modelBytes = platform::files::readFile(prefix + ".model");
    const auto scores = M2M100Tokenizer::parseScores(
        {reinterpret_cast<const std::uint8_t*>(modelBytes.data()), modelBytes.size()});
    // An empty vocabulary is enough, because only bpe is used and it needs just the scores.
    const M2M100Tokenizer tokenizer({}, scores, {});

    const std::vector<std::string> sentences = {
        "the meeting ends at nine", "we read the report and the notes", "hôm nay cuộc họp bắt đầu",
        "các bạn nói chuyện với nhau lúc chín giờ", "speakers record each call"};
    {
        std::ofstream input(folder / "input.txt");
        for (const auto& s : sentences) input << s << "\n";
    }
    ASSERT_EQ(
        std::system(("spm_encode --model=" + prefix + ".model --output_format=piece < " +
                     (folder / "input.txt").string() + " > " + (folder / "pieces.txt").string())
                        .c_str()),
        0);
    std::ifstream expected(folder / "pieces.txt");
    // spm_encode writes one line per sentence, in input order, with spaces between pieces, so our
    // pieces are joined the same way.
    for (const auto& sentence : sentences) {
        std::string line;
        ASSERT_TRUE(std::getline(expected, line));
        std::string ours;
        for (const auto& piece : tokenizer.bpe(M2M100Tokenizer::normalize(sentence))) {
            if (!ours.empty()) ours += ' ';
            ours += M2M100Tokenizer::pieceText(piece);
        }
        EXPECT_EQ(ours, line) << sentence;
    }
}

TEST(M2M100Tokenizer, ErrorTexts) {
    EXPECT_EQ(M2M100Error::badFile("vocab.json").userDescription(),
              "Translation model file is unreadable: vocab.json");
    EXPECT_EQ(M2M100Error::unsupportedLanguage("xx").userDescription(),
              "Translation does not support xx");
    EXPECT_EQ(M2M100Error::missingWeight("model.shared.weight").userDescription(),
              "Translation model is incomplete (model.shared.weight)");
    EXPECT_EQ(M2M100Error::tooLong().userDescription(), "Text exceeds translation token limit");
    EXPECT_EQ(M2M100Error::badFile("a"), M2M100Error::badFile("a"));
    // Equality covers both the kind of error and its detail, which the badFile comparisons in the
    // tests above depend on.
    EXPECT_FALSE(M2M100Error::badFile("a") == M2M100Error::badFile("b"));
    EXPECT_FALSE(M2M100Error::badFile("a") == M2M100Error::missingWeight("a"));
}
