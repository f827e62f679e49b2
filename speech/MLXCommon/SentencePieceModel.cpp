#include "MLXCommon/SentencePieceModel.h"

#include "Files/Files.h"
#include "MLXCommon/Utf8Text.h"
#include "Text/Text.h"

#include <bit>
#include <cstring>

namespace MLXCommon {

SentencePieceModelError SentencePieceModelError::invalidFile(const std::filesystem::path& path) {
    return SentencePieceModelError(Kind::invalidFile,
                                   "Could not read SentencePiece model at " + path.string());
}

SentencePieceModelError SentencePieceModelError::emptyModel() {
    return SentencePieceModelError(Kind::emptyModel, "SentencePiece model contained no pieces");
}

SentencePieceModelError SentencePieceModelError::malformed(std::size_t offset,
                                                           const std::string& reason) {
    return SentencePieceModelError(Kind::malformed, "SentencePiece model is malformed at byte " +
                                                        std::to_string(offset) + ": " + reason);
}

std::optional<SentencePieceModel::PieceType> SentencePieceModel::Piece::pieceType() const {
    if (type < 1 || type > 6) return std::nullopt;
    return static_cast<PieceType>(type);
}

bool SentencePieceModel::Piece::isControlOrUnknown() const {
    return type == 2 || type == 3 || type == 5 || type == 6;
}

namespace {

enum WireType : std::uint64_t { varint = 0, fixed64 = 1, lengthDelimited = 2, fixed32 = 5 };

// Every read is checked against the end of the data: a file cut short or a
// length that cannot fit is an error, never a read outside the buffer.
class WireReader {
  public:
    // `base` is where `data` starts in the whole file, so offsets stay those
    // of the file when a reader covers one piece.
    explicit WireReader(std::span<const std::uint8_t> data, std::size_t base = 0)
        : data_(data), base_(base) {}

    std::size_t offset() const { return base_ + offset_; }
    bool atEnd() const { return offset_ >= data_.size(); }

    std::uint64_t readVarint() {
        const std::size_t start = offset();
        std::uint64_t value = 0;
        for (unsigned shift = 0; shift < 70; shift += 7) {
            if (offset_ >= data_.size()) {
                throw SentencePieceModelError::malformed(start, "number cut short");
            }
            const std::uint8_t byte = data_[offset_++];
            if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return value;
        }
        // A 64-bit number never needs more than ten bytes.
        throw SentencePieceModelError::malformed(start, "number longer than ten bytes");
    }

    // A length varint whose bytes lie inside the data; returns its end offset.
    std::size_t readLength() {
        const std::size_t start = offset();
        const std::uint64_t length = readVarint();
        if (length > data_.size() - offset_) {
            throw SentencePieceModelError::malformed(start, "length runs past the end");
        }
        return offset() + static_cast<std::size_t>(length);
    }

    std::span<const std::uint8_t> take(std::size_t count) {
        if (count > data_.size() - offset_) {
            throw SentencePieceModelError::malformed(offset(), "field runs past the end");
        }
        auto bytes = data_.subspan(offset_, count);
        offset_ += count;
        return bytes;
    }

    void seek(std::size_t offset) { offset_ = offset - base_; }

    // Skips one field; returns false when the field ends the reading of the
    // enclosing message: a group or undefined wire type, unless the rules
    // make it an error, and, under fieldsWithinPiece, a fixed-width field
    // cut off by the end.
    bool skip(std::uint64_t wireType, const SentencePieceModel::ReadingRules& rules) {
        switch (wireType) {
            case varint:
                readVarint();
                return true;
            case fixed64:
                return skipFixed(8, rules);
            case lengthDelimited:
                seek(readLength());
                return true;
            case fixed32:
                return skipFixed(4, rules);
            default:
                if (rules.undefinedWireTypesFail) {
                    throw SentencePieceModelError::malformed(offset(), "undefined wire type");
                }
                return false;
        }
    }

  private:
    bool skipFixed(std::size_t count, const SentencePieceModel::ReadingRules& rules) {
        if (rules.fieldsWithinPiece && count > data_.size() - offset_) {
            offset_ = data_.size();
            return false;
        }
        take(count);
        return true;
    }

    std::span<const std::uint8_t> data_;
    std::size_t base_;
    std::size_t offset_ = 0;
};

SentencePieceModel::Piece readPiece(WireReader& reader, std::size_t end,
                                    const SentencePieceModel::ReadingRules& rules) {
    SentencePieceModel::Piece piece;
    while (reader.offset() < end) {
        const std::uint64_t key = reader.readVarint();
        const std::uint64_t field = key >> 3;
        const std::uint64_t wireType = key & 7;
        if (field == 1 && wireType == lengthDelimited) {
            const std::size_t textEnd = reader.readLength();
            auto bytes = reader.take(textEnd - reader.offset());
            std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            if (rules.repairText) {
                piece.text = utf8::repaired(text);
            } else if (platform::text::isValidUtf8(text)) {
                // Invalid UTF-8 keeps the text read so far.
                piece.text = std::move(text);
            }
        } else if (field == 2 && wireType == fixed32) {
            auto bytes = reader.take(4);
            const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) |
                                       static_cast<std::uint32_t>(bytes[1]) << 8 |
                                       static_cast<std::uint32_t>(bytes[2]) << 16 |
                                       static_cast<std::uint32_t>(bytes[3]) << 24;
            piece.score = std::bit_cast<float>(bits);
        } else if (field == 3 && wireType == varint) {
            // Protocol Buffers keep the low 32 bits of an int32 field.
            piece.type = static_cast<std::int32_t>(static_cast<std::uint32_t>(reader.readVarint()));
        } else if (!reader.skip(wireType, rules)) {
            break;
        }
    }
    return piece;
}

}  // namespace

SentencePieceModel::SentencePieceModel(std::span<const std::uint8_t> data,
                                       const ReadingRules& rules) {
    WireReader reader(data);
    while (!reader.atEnd()) {
        const std::uint64_t key = reader.readVarint();
        const std::uint64_t field = key >> 3;
        const std::uint64_t wireType = key & 7;
        if (field == 1 && wireType == lengthDelimited) {
            const std::size_t end = reader.readLength();
            if (rules.fieldsWithinPiece) {
                const std::size_t start = reader.offset();
                WireReader piece(data.subspan(start, end - start), start);
                pieces_.push_back(readPiece(piece, end, rules));
            } else {
                // A field that starts inside the piece is read whole even when
                // it runs past the piece's end; reading goes on at that end.
                pieces_.push_back(readPiece(reader, end, rules));
            }
            reader.seek(end);
        } else if (!reader.skip(wireType, rules)) {
            break;
        }
    }
    if (pieces_.empty() && !rules.emptyAllowed) throw SentencePieceModelError::emptyModel();
}

SentencePieceModel SentencePieceModel::fromFile(const std::filesystem::path& path,
                                                const ReadingRules& rules) {
    const std::string bytes = platform::files::readFile(path);
    return SentencePieceModel(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size()),
        rules);
}

std::optional<SentencePieceModel::Piece> SentencePieceModel::operator[](std::int64_t index) const {
    if (index < 0 || static_cast<std::uint64_t>(index) >= pieces_.size()) return std::nullopt;
    return pieces_[static_cast<std::size_t>(index)];
}

}  // namespace MLXCommon
