/*
 * Decodes stored float arrays from a ZIP archive held in memory. decode steps from one local file
 * header to the next, works out where the member's data lies, and hands that slice to parseNpy,
 * which checks the header text against the payload and converts the elements to float. The
 * archive's central directory is not consulted; the walk ends at the first position without a
 * local header signature. A fault in one member throws NpzError and abandons the whole archive, so
 * callers get a complete map or none. Lengths are compared with the bytes left before they are
 * used, which keeps the unsigned subtractions from wrapping.
 */
#include "SpeechEnhancement/NpzReader.h"

#include "Files/Files.h"
#include "Text/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace SpeechEnhancement {
namespace {

constexpr std::size_t localHeaderSize = 30;
// A 32-bit size field with this value means that the real size is in the ZIP64 extra field.
constexpr std::uint32_t zip64Marker = 0xFFFFFFFFu;

// Does no bounds check, so the caller must know that `at + width` lies within `bytes`; width may
// be at most 8. The cast to unsigned char stops bytes above 0x7F from being sign-extended. Bytes
// 34 12 give 0x1234 on any host.
std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// Carries the file and member names into the parsers. The call operator never returns, so code
// after a failed check can rely on the condition it tested.
class MemberFailure {
  public:
    MemberFailure(const std::string& file, const std::string& member)
        : prefix_(file + ": member \"" + member + "\": ") {}
    [[noreturn]] void operator()(const std::string& what) const { throw NpzError(prefix_ + what); }

  private:
    std::string prefix_;
};

// The quoted value after `key` in the header dictionary, or nothing.
std::optional<std::string_view> quotedValue(std::string_view header, std::string_view key) {
    const auto keyAt = header.find(key);
    if (keyAt == std::string_view::npos) return std::nullopt;
    const auto colon = header.find(':', keyAt + key.size());
    if (colon == std::string_view::npos) return std::nullopt;
    const auto open = header.find_first_of("'\"", colon + 1);
    if (open == std::string_view::npos) return std::nullopt;
    // The closing quote must be the same character as the opening one, so both 'descr': '<f4' and
    // its double-quoted form yield <f4.
    const auto close = header.find(header[open], open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return header.substr(open + 1, close - open - 1);
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::uint64_t> parseShape(std::string_view header, const MemberFailure& fail) {
    const auto keyAt = header.find("shape");
    if (keyAt == std::string_view::npos) fail("the header has no shape");
    const auto open = header.find('(', keyAt);
    // A missing opening bracket makes `close` npos too, so the single test below covers both
    // brackets.
    const auto close = open == std::string_view::npos ? open : header.find(')', open);
    if (close == std::string_view::npos) fail("the shape is not a parenthesised list");
    std::vector<std::uint64_t> shape;
    std::string_view rest = header.substr(open + 1, close - open - 1);
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view raw = rest.substr(0, comma);
        // Skips the empty piece after a trailing comma: "(3,)" splits into "3" and "" and gives
        // one dimension.
        if (!raw.empty()) {
            std::string_view piece = trimmed(raw);
            // from_chars does not accept a leading plus sign, so it is removed first. The later
            // comparison with the end of the piece rejects text left over after the digits, such
            // as "3x".
            if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
            std::int64_t dimension = 0;
            const auto [end, error] =
                std::from_chars(piece.data(), piece.data() + piece.size(), dimension);
            if (piece.empty() || error != std::errc() || end != piece.data() + piece.size())
                fail("the shape holds a dimension that is not an integer");
            if (dimension == 0) fail("empty arrays are not supported");
            if (dimension < 0) fail("the shape holds a dimension that is not positive");
            shape.push_back(static_cast<std::uint64_t>(dimension));
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (shape.empty()) fail("scalar arrays are not supported");
    return shape;
}

// Widens an IEEE half. A normal value is (1024 + mantissa) * 2^(exponent - 25): 0x3C00 has
// exponent 15 and mantissa 0, giving 1024 * 2^-10 = 1. Exponent 0 has no implied leading bit and
// scales by 2^-24, which also covers zero; exponent 31 is infinity or NaN.
float halfToFloat(std::uint16_t half) {
    const int sign = (half >> 15) & 1;
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float magnitude;
    if (exponent == 0)
        magnitude = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        magnitude = mantissa == 0 ? std::numeric_limits<float>::infinity()
                                  : std::numeric_limits<float>::quiet_NaN();
    else
        magnitude = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
    return sign ? -magnitude : magnitude;
}

// Reads the length of the header, then the header, then the payload, each step relying on the size
// check before it. The result has one float per element, in row-major order whatever the order in
// the file.
std::vector<float> parseNpy(std::string_view data, const MemberFailure& fail) {
    if (data.size() < 10) fail("too short for an NPY header");
    if (static_cast<unsigned char>(data[0]) != 0x93 || data[1] != 'N')
        fail("not an NPY array (compressed or foreign data)");
    const int major = static_cast<unsigned char>(data[6]);
    std::uint64_t headerLength = 0;
    std::size_t headerStart = 0;
    if (major == 1) {
        headerLength = littleEndian(data, 8, 2);
        headerStart = 10;
    } else if (major == 2 || major == 3) {
        // Versions 2 and 3 use a 4-byte length, so their fixed part ends at byte 12 instead of 10.
        // Without this check, the subtraction from data.size() below could wrap.
        if (data.size() < 12) fail("too short for an NPY header");
        headerLength = littleEndian(data, 8, 4);
        headerStart = 12;
    } else {
        fail("unsupported NPY version " + std::to_string(major));
    }
    if (headerLength == 0) fail("the NPY header is empty");
    if (headerLength > data.size() - headerStart) fail("the NPY header runs past the member");
    const std::string_view header = data.substr(headerStart, headerLength);
    for (char c : header)
        if (static_cast<unsigned char>(c) > 0x7F) fail("the NPY header is not ASCII");
    const std::string_view payload = data.substr(headerStart + headerLength);

    const auto descr = quotedValue(header, "descr");
    if (!descr) fail("the NPY header has no element type");
    std::size_t itemSize = 0;
    // Only little-endian floats are accepted, since littleEndian assembles the elements below; a
    // big-endian '>f4' ends in the failure branch.
    if (*descr == "<f4")
        itemSize = 4;
    else if (*descr == "<f8")
        itemSize = 8;
    else if (*descr == "<f2")
        itemSize = 2;
    else
        fail("element type '" + std::string(*descr) + "' is not supported");
    // The shape first: an array with a zero dimension has no payload, and is
    // named for what it is rather than for its missing bytes.
    const auto shape = parseShape(header, fail);
    if (payload.empty() || payload.size() % itemSize != 0)
        fail("the payload length does not fit the element type");
    const std::size_t count = payload.size() / itemSize;
    std::uint64_t product = 1;
    for (std::uint64_t dimension : shape) {
        // Dividing instead of multiplying keeps huge dimensions from overflowing. The product
        // stays between 1 and count, so the divisor is never zero. With 6 elements, (2, 3) passes
        // as 2 <= 6 and 3 <= 3, while (4, 2) fails as 2 > 6 / 4 = 1.
        if (dimension > count / product) fail("the shape does not match the payload");
        product *= dimension;
    }
    // Catches shapes that are too small, such as (5,) for 6 elements, which the loop lets through.
    if (product != count) fail("the shape does not match the payload");

    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t raw = littleEndian(payload, i * itemSize, itemSize);
        if (itemSize == 4) {
            const auto bits = static_cast<std::uint32_t>(raw);
            std::memcpy(&values[i], &bits, sizeof bits);
        } else if (itemSize == 8) {
            double wide;
            std::memcpy(&wide, &raw, sizeof wide);
            values[i] = static_cast<float>(wide);
        } else {
            values[i] = halfToFloat(static_cast<std::uint16_t>(raw));
        }
    }

    const bool fortran = header.find("'fortran_order': True") != std::string_view::npos ||
                         header.find("\"fortran_order\": True") != std::string_view::npos;
    // With a single dimension both orders are the same, so no reordering is needed.
    if (!fortran || shape.size() < 2) return values;

    // Element i of the row-major result sits at the column-major index of
    // the same coordinates.
    std::vector<float> rowMajor(count);
    std::vector<std::uint64_t> rowStrides(shape.size(), 1);
    for (std::size_t k = shape.size() - 1; k > 0; --k) rowStrides[k - 1] = rowStrides[k] * shape[k];
    // Splits i into coordinates with the row strides and rebuilds the index with column strides.
    // For shape (2, 3) the row strides are 3 and 1; i = 4 is coordinate (1, 1), and its source is
    // 1 * 1 + 1 * 2 = 3.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t rest = i, source = 0, columnStride = 1;
        for (std::size_t k = 0; k < shape.size(); ++k) {
            const std::uint64_t coordinate = rest / rowStrides[k];
            rest %= rowStrides[k];
            source += coordinate * columnStride;
            columnStride *= shape[k];
        }
        rowMajor[i] = values[source];
    }
    return rowMajor;
}

}  // namespace

NpzReader::Arrays NpzReader::read(const std::filesystem::path& file) {
    return decode(platform::files::readFile(file), file.filename().string());
}

NpzReader::Arrays NpzReader::decode(std::string_view bytes, const std::string& fileName) {
    Arrays arrays;
    const std::size_t size = bytes.size();
    std::size_t offset = 0;
    const auto archiveFailure = [&](const std::string& what) {
        throw NpzError(fileName + ": " + what + " at offset " + std::to_string(offset));
    };
    // `offset` never exceeds `size`, so the subtraction cannot wrap. In an ordinary archive the
    // loop stops at the central directory, whose entries have a different signature.
    while (size - offset >= 4 && bytes.substr(offset, 4) == std::string_view("PK\x03\x04", 4)) {
        if (size - offset < localHeaderSize) archiveFailure("truncated member header");
        const std::uint64_t flags = littleEndian(bytes, offset + 6, 2);
        const std::uint64_t method = littleEndian(bytes, offset + 8, 2);
        std::uint64_t compressedSize = littleEndian(bytes, offset + 18, 4);
        std::uint64_t uncompressedSize = littleEndian(bytes, offset + 22, 4);
        const std::uint64_t nameLength = littleEndian(bytes, offset + 26, 2);
        const std::uint64_t extraLength = littleEndian(bytes, offset + 28, 2);
        const std::size_t nameStart = offset + localHeaderSize;
        if (nameLength > size - nameStart) archiveFailure("member name runs past the end");
        std::string name(bytes.substr(nameStart, nameLength));
        // A name that is not valid UTF-8 becomes empty; the member is still decoded and stored
        // under the empty key.
        if (!platform::text::isValidUtf8(name)) name.clear();
        const std::size_t extraStart = nameStart + nameLength;
        if (extraLength > size - extraStart) archiveFailure("extra field runs past the end");
        // Errors quote the full member name, so it is saved before ".npy" is cut off for the map
        // key.
        const std::string memberName = name;
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".npy") == 0)
            name.resize(name.size() - 4);
        const MemberFailure fail(fileName, memberName);

        if (compressedSize == zip64Marker || uncompressedSize == zip64Marker) {
            // The ZIP64 record holds 8-byte sizes, only for the fields marked.
            const std::string_view extra = bytes.substr(extraStart, extraLength);
            std::optional<std::string_view> record;
            // Extra fields are a chain of records, each with a 2-byte id, a 2-byte length and that
            // many bytes. A record that claims more than is left ends the search, and the sizes
            // are then reported as missing.
            for (std::size_t at = 0; extra.size() - at >= 4;) {
                const std::uint64_t id = littleEndian(extra, at, 2);
                const std::uint64_t length = littleEndian(extra, at + 2, 2);
                if (length > extra.size() - at - 4) break;
                if (id == 1) {
                    record = extra.substr(at + 4, length);
                    break;
                }
                at += 4 + length;
            }
            const std::size_t needed =
                (uncompressedSize == zip64Marker ? 8 : 0) + (compressedSize == zip64Marker ? 8 : 0);
            if (!record || record->size() < needed) fail("ZIP64 sizes missing from extra field");
            std::size_t at = 0;
            // The uncompressed size comes first in the record. With both fields marked, the
            // compressed size is at byte 8; with only that one marked, it is at byte 0.
            if (uncompressedSize == zip64Marker) {
                uncompressedSize = littleEndian(*record, at, 8);
                at += 8;
            }
            if (compressedSize == zip64Marker) compressedSize = littleEndian(*record, at, 8);
        }
        // With this flag the sizes follow the data instead of standing in the header, so neither
        // the payload's length nor the next member's position would be known here.
        if (flags & 0x8) fail("members with a trailing data descriptor are not supported");
        if (method != 0) fail("compressed members are not supported");

        const std::size_t dataStart = extraStart + extraLength;
        // The walk advances by the larger of the two sizes, while only the uncompressed size is
        // parsed. Checking the span against the bytes left keeps `offset` within the file for the
        // next round.
        const std::uint64_t span = std::max(compressedSize, uncompressedSize);
        if (span > size - dataStart || uncompressedSize > size - dataStart)
            fail("member data runs past the end of the file");
        arrays[name] = parseNpy(bytes.substr(dataStart, uncompressedSize), fail);
        offset = dataStart + span;
    }
    return arrays;
}

}  // namespace SpeechEnhancement
