#pragma once
// The vocabulary of a SentencePiece model file: its pieces (text, score,
// type) in file order, a piece's position being its id. Reads just enough of
// the Protocol Buffers wire format to collect the pieces; offers no encoding.

#include "Error/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace MLXCommon {

class SentencePieceModelError : public platform::Error {
  public:
    enum class Kind { invalidFile, emptyModel, malformed };

    // For callers that report an unreadable model file themselves.
    static SentencePieceModelError invalidFile(const std::filesystem::path& path);
    static SentencePieceModelError emptyModel();
    // A length, field or number that runs past the end of the data.
    static SentencePieceModelError malformed(std::size_t offset, const std::string& reason);

    Kind kind() const { return kind_; }

  private:
    SentencePieceModelError(Kind kind, const std::string& text)
        : platform::Error(text), kind_(kind) {}

    Kind kind_;
};

// How the wire format is read. The defaults suit the speech models'
// vocabularies; readers that only want piece scores tighten them.
struct SentencePieceReadingRules {
    // No piece at all is an empty model rather than emptyModel.
    bool emptyAllowed = false;
    // Group and undefined wire types (3, 4, 6, 7) are malformed rather
    // than ending the message they stand in.
    bool undefinedWireTypesFail = false;
    // Invalid UTF-8 in a piece text becomes U+FFFD rather than leaving
    // the text empty.
    bool repairText = false;
    // A piece's fields are read within its bytes: a score or a length
    // past its end is malformed, while an unknown fixed-width field cut
    // off by the end of the piece (or of the data) simply ends it.
    bool fieldsWithinPiece = false;
};

class SentencePieceModel {
  public:
    enum class PieceType : std::int32_t {
        normal = 1,
        unknown = 2,
        control = 3,
        userDefined = 4,
        unused = 5,
        byte = 6,
    };

    struct Piece {
        std::string text;
        float score = 0;
        std::int32_t type = 1;

        // The type when it is one of 1 to 6.
        std::optional<PieceType> pieceType() const;
        // Unknown, control, unused and byte pieces.
        bool isControlOrUnknown() const;

        bool operator==(const Piece&) const = default;
    };

    using ReadingRules = SentencePieceReadingRules;

    // Throws platform::files::FileError when the file cannot be read, and
    // SentencePieceModelError as the data constructor does.
    static SentencePieceModel fromFile(const std::filesystem::path& path,
                                       const ReadingRules& rules = {});
    // Throws SentencePieceModelError: emptyModel when no piece is found,
    // malformed when the data is cut short or a length is impossible.
    explicit SentencePieceModel(std::span<const std::uint8_t> data, const ReadingRules& rules = {});

    const std::vector<Piece>& pieces() const { return pieces_; }
    std::size_t count() const { return pieces_.size(); }
    // The piece at `index`, or nothing outside 0 ..< count().
    std::optional<Piece> operator[](std::int64_t index) const;

  private:
    std::vector<Piece> pieces_;
};

inline std::int32_t rawValue(SentencePieceModel::PieceType type) {
    return static_cast<std::int32_t>(type);
}

}  // namespace MLXCommon
