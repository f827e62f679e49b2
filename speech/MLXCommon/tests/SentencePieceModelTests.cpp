/*
 * Tests the SentencePiece model reader from two sides: hand-encoded protobuf bytes that pin down
 * fields, defaults and damage, and a real model compared with the vocabulary its own tools export.
 * The builders nest: text, score and type encode the fields of one piece, cat joins them, piece
 * wraps them as an entry of the model, and parse or failureOf hands the bytes to the reader. The
 * real model is trained on first use and then shared, so the tests that use it need spm_train and
 * spm_export_vocab on the path.
 */
#include "Files/Files.h"
#include "MLXCommon/SentencePieceModel.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace MLXCommon;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Piece = SentencePieceModel::Piece;

namespace {

// Protocol Buffers encoding helpers for hand-made models.
void varint(Bytes& out, std::uint64_t value) {
    while (value >= 0x80) {
        // The cast keeps the low eight bits, and the top one of these says that more bytes follow:
        // 300 goes out as 0xAC 0x02.
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

Bytes lengthField(int field, const Bytes& payload) {
    Bytes out;
    // Wire type 2 means a length comes next, so field 1 gives the tag 0x0A, for a string and a
    // nested message alike.
    varint(out, static_cast<std::uint64_t>(field) << 3 | 2);
    varint(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes text(const std::string& s) {
    return lengthField(1, Bytes(s.begin(), s.end()));
}

// Takes the float's bytes in little-endian order: 00 00 80 3F is 1.0 and 00 00 80 BF is -1.0.
Bytes score(std::array<std::uint8_t, 4> bytes) {
    return Bytes{2 << 3 | 5, bytes[0], bytes[1], bytes[2], bytes[3]};
}

Bytes type(std::uint64_t value) {
    Bytes out{3 << 3 | 0};
    varint(out, value);
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes piece(const Bytes& body) {
    return lengthField(1, body);
}

SentencePieceModel parse(const Bytes& data) {
    return SentencePieceModel(data);
}

// Another exception type passes through and fails the test. If parsing succeeds, the failure is
// recorded and invalidFile only fills the return value, so no caller should expect that kind.
SentencePieceModelError::Kind failureOf(const Bytes& data) {
    try {
        parse(data);
    } catch (const SentencePieceModelError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return SentencePieceModelError::Kind::invalidFile;
}

std::string run(const std::string& command) {
    const int status = std::system(command.c_str());
    if (status != 0) throw std::runtime_error("command failed: " + command);
    return command;
}

// Trains a small model with the library's own trainer, once per test run.
const fs::path& trainedModel() {
    // The static is set once, but if a command throws it stays unset and the next caller trains
    // again.
    static const fs::path model = [] {
        const auto dir = platform::testing::processFolder() / "spm";
        fs::create_directories(dir);
        std::ofstream corpus(dir / "corpus.txt");
        const char* lines[] = {"the meeting starts at nine",
                               "we record the call audio",
                               "xin chào các bạn",
                               "speaker one talks to speaker two",
                               "the transcript is saved locally",
                               "cuộc họp bắt đầu lúc chín giờ"};
        for (int i = 0; i < 40; ++i) corpus << lines[i % 6] << " " << i << "\n";
        // Closed here so that the buffered lines are on disk before the trainer, another process,
        // reads them.
        corpus.close();
        const std::string prefix = (dir / "tiny").string();
        // Of the 330 pieces, 256 are the fallback bytes, three are <unk>, <s> and </s>, and one is
        // [MEET], which leaves 70 to be learned from the corpus.
        run("spm_train --input=" + (dir / "corpus.txt").string() + " --model_prefix=" + prefix +
            " --vocab_size=330 --model_type=bpe --byte_fallback=true --character_coverage=1.0"
            " --user_defined_symbols=[MEET] --minloglevel=2 > /dev/null 2>&1");
        run("spm_export_vocab --model=" + prefix + ".model --output=" + prefix + ".vocab.txt");
        return fs::path(prefix + ".model");
    }();
    return model;
}

}  // namespace

TEST(SentencePieceModel, MatchesTheLibrarysOwnVocabulary) {
    const auto model = SentencePieceModel::fromFile(trainedModel());
    // Works on a copy of the path, since replace_extension edits in place: tiny.model becomes
    // tiny.vocab.txt.
    std::ifstream exported(fs::path(trainedModel()).replace_extension(".vocab.txt"));
    std::vector<std::pair<std::string, float>> expected;
    for (std::string line; std::getline(exported, line);) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        expected.emplace_back(line.substr(0, tab), std::stof(line.substr(tab + 1)));
    }
    // Must stop the test on a mismatch, because the loop below indexes the model's pieces by the
    // exported count.
    ASSERT_EQ(model.count(), expected.size());
    int bytePieces = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Piece& p = model.pieces()[i];
        EXPECT_EQ(p.text, expected[i].first) << i;
        EXPECT_FLOAT_EQ(p.score, expected[i].second) << i;
        using T = SentencePieceModel::PieceType;
        // The export carries no types, so the wanted one is worked out from the text; a byte piece
        // is spelled like <0x41>, six characters.
        T want = T::normal;
        if (p.text == "<unk>") want = T::unknown;
        if (p.text == "<s>" || p.text == "</s>") want = T::control;
        if (p.text == "[MEET]") want = T::userDefined;
        if (p.text.size() == 6 && p.text.starts_with("<0x")) want = T::byte;
        EXPECT_EQ(p.pieceType(), want) << p.text;
        bytePieces += want == T::byte;
    }
    EXPECT_EQ(bytePieces, 256);
    EXPECT_EQ(model[0]->text, "<unk>");
    EXPECT_TRUE(model[0]->isControlOrUnknown());
}

TEST(SentencePieceModel, DecodesFieldsAndDefaults) {
    const Bytes data = cat({
        piece(text("only")), piece(cat({text("one"), score({0x00, 0x00, 0x80, 0x3F}), type(6)})),
        piece(cat({text("neg"), score({0x00, 0x00, 0x80, 0xBF}), type(4)})),
        piece(type(0xFFFFFFFFFFFFFFFFull)),  // ten-byte -1
        piece({}), piece(cat({text("first"), text("second"), type(7)})),
        piece(cat({text("\xff\xfe"), type(0)})),
        // Unknown fields of every wire type are skipped.
        piece(cat({Bytes{4 << 3 | 0, 5}, Bytes{5 << 3 | 1, 1, 2, 3, 4, 5, 6, 7, 8},
                   lengthField(6, {9, 9}), Bytes{7 << 3 | 5, 1, 2, 3, 4}, text("tail")})),
        lengthField(2, {1, 2, 3}),  // trainer spec: ignored
    });
    const auto model = parse(data);
    ASSERT_EQ(model.count(), 8u);
    const auto& p = model.pieces();
    // With score and type left out, a piece gets score 0 and type 1, which is normal.
    EXPECT_EQ(p[0], (Piece{"only", 0.0f, 1}));
    EXPECT_EQ(p[0].pieceType(), SentencePieceModel::PieceType::normal);
    EXPECT_FALSE(p[0].isControlOrUnknown());
    EXPECT_EQ(p[1], (Piece{"one", 1.0f, 6}));
    EXPECT_TRUE(p[1].isControlOrUnknown());
    EXPECT_EQ(p[2], (Piece{"neg", -1.0f, 4}));
    EXPECT_FALSE(p[2].isControlOrUnknown());
    EXPECT_EQ(p[3].type, -1);
    // An unknown type number is kept as read in the type field, while pieceType gives no value for
    // it.
    EXPECT_EQ(p[3].pieceType(), std::nullopt);
    EXPECT_EQ(p[4], (Piece{"", 0.0f, 1}));
    // When a field is repeated the last one wins, so "second" replaces "first".
    EXPECT_EQ(p[5].text, "second");
    EXPECT_EQ(p[5].pieceType(), std::nullopt);
    EXPECT_FALSE(p[5].isControlOrUnknown());
    EXPECT_EQ(p[6], (Piece{"", 0.0f, 0}));  // invalid UTF-8 leaves the text empty
    EXPECT_EQ(p[7].text, "tail");
    // Indexing outside 0 to 7 gives an empty optional instead of throwing.
    EXPECT_EQ(model[-1], std::nullopt);
    EXPECT_EQ(model[8], std::nullopt);
    EXPECT_EQ(model[0]->text, "only");
}

TEST(SentencePieceModel, GroupWireTypesEndReadingWithoutFailure) {
    // The group tag stops the reading at the top level, so the pieces before it are kept and the
    // one after it is never reached.
    const auto model = parse(
        cat({piece(text("a")), piece(text("b")), Bytes{2 << 3 | 3, 0xFF}, piece(text("never"))}));
    ASSERT_EQ(model.count(), 2u);
    EXPECT_EQ(model[1]->text, "b");

    // Inside a piece, a group ends the piece; the next piece is still read.
    const auto inner =
        parse(cat({piece(cat({text("x"), Bytes{4 << 3 | 4}, text("y")})), piece(text("z"))}));
    ASSERT_EQ(inner.count(), 2u);
    // Had reading gone on past the group, the later text "y" would have replaced "x".
    EXPECT_EQ(inner[0]->text, "x");
    EXPECT_EQ(inner[1]->text, "z");
}

TEST(SentencePieceModel, EmptyAndDamagedDataAreTypedErrors) {
    using K = SentencePieceModelError::Kind;
    EXPECT_EQ(failureOf({}), K::emptyModel);
    // Well-formed fields without a single piece among them give the same error as no bytes at all.
    EXPECT_EQ(failureOf(cat({lengthField(2, {1}), lengthField(3, {}), Bytes{4 << 3, 1},
                             lengthField(5, {7})})),
              K::emptyModel);

    // The first piece takes 14 bytes (7 of text, 5 of score, 2 of tag and length) and the second
    // 9. A cut at 14 therefore leaves one whole piece, which is why the loop accepts a lower count
    // as well as an error.
    const Bytes good =
        cat({piece(cat({text("hello"), score({0, 0, 0x80, 0x3F})})), piece(text("world"))});
    // Every cut of a valid model is refused or reads fewer pieces, never more.
    for (std::size_t cut = 1; cut < good.size(); ++cut) {
        const Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        try {
            EXPECT_LT(parse(truncated).count(), 2u) << cut;
        } catch (const SentencePieceModelError& error) {
            EXPECT_EQ(error.kind(), K::malformed) << cut;
        }
    }
    // The second piece still announces 7 bytes, but only 6 are left.
    EXPECT_EQ(failureOf(Bytes(good.begin(), good.end() - 1)), K::malformed);

    struct Case {
        const char* name;
        Bytes data;
    };
    // The huge length is 2^64 - 1, which would wrap round if added to a position. The last case
    // fails after the crossing: reading resumes at the piece's end on 'a', 0x61, a tag of wire
    // type 1 that wants eight bytes where two remain.
    const std::vector<Case> damaged = {
        {"length past end", {0x0A, 0x7F, 0x0A}},
        {"huge length",
         cat({Bytes{0x0A}, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}})},
        {"unterminated varint", {0x0A, 0x80, 0x80}},
        {"eleven-byte varint", Bytes(11, 0x80)},
        {"score cut", {0x0A, 0x03, 0x15, 0x00, 0x00}},
        {"field crosses piece end", cat({Bytes{0x0A, 0x02}, text("abc")})},
    };
    for (const auto& c : damaged) EXPECT_EQ(failureOf(c.data), K::malformed) << c.name;

    // A field crossing its piece's end inside the file is read whole, and the
    // model goes on at the piece's end: here inside that field's own text,
    // which holds a second piece "z".
    const Bytes crossing = {0x0A, 0x02, 0x0A, 0x05, 0x0A, 0x03, 0x0A, 0x01, 'z'};
    // The first piece is offsets 2 and 3, a text tag and its length 5, and that text fills offsets
    // 4 to 8. Reading resumes at offset 4, where 0A 03 opens a piece holding 0A 01 'z'.
    const auto model = parse(crossing);
    ASSERT_EQ(model.count(), 2u);
    EXPECT_EQ(model.pieces()[0].text, "\n\x03\n\x01z");
    EXPECT_EQ(model.pieces()[1].text, "z");

    const auto corrupt = trainedModel().parent_path() / "corrupt.model";
    {
        std::string bytes = platform::files::readFile(trainedModel());
        bytes.resize(bytes.size() / 2);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read below.
        std::ofstream(corrupt, std::ios::binary) << bytes;
    }
    EXPECT_THROW(SentencePieceModel::fromFile(corrupt), SentencePieceModelError);
    // A file that can't be read surfaces as the file layer's own error, so callers of fromFile
    // meet two exception types.
    EXPECT_THROW(SentencePieceModel::fromFile("/nonexistent/x.model"), platform::files::FileError);
}

TEST(SentencePieceModel, ErrorTexts) {
    EXPECT_EQ(SentencePieceModelError::invalidFile("/m/sp.model").userDescription(),
              "Could not read SentencePiece model at /m/sp.model");
    EXPECT_EQ(SentencePieceModelError::emptyModel().userDescription(),
              "SentencePiece model contained no pieces");
}
