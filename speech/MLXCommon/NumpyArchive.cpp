/*
 * Loads every ".npy" member of a zip archive into memory when constructed, and afterwards serves
 * copies by name. Each member is checked for its recorded size, read whole, has its header parsed,
 * and becomes a row-major tensor only if the bytes after the header match the shape and type
 * exactly. Failures become a CheckpointError carrying the path, thrown through one fail callback;
 * the parser relies on that callback never returning, since the code after each check assumes it
 * passed.
 */
#include "MLXCommon/NumpyArchive.h"

#include "MLXCommon/CheckpointError.h"

#include "Files/ZipLibrary.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace MLXCommon {

namespace {

using Kind = CheckpointError::Kind;

// 256 MiB, that is 268435456 bytes, for one member including its header.
constexpr std::uint64_t maxArrayBytes = std::uint64_t{256} << 20;
constexpr zip_int64_t maxArrays = 4096;
constexpr std::size_t maxArrayDimensions = 16;

struct ArrayHeader {
    at::ScalarType dtype = at::kFloat;
    bool fortranOrder = false;
    std::vector<std::int64_t> shape;
};

// The value after "'key':" in the header's dict literal, up to its end.
std::optional<std::string_view> headerValue(std::string_view header, std::string_view key) {
    const std::string quoted = "'" + std::string(key) + "'";
    const std::size_t at = header.find(quoted);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t from = header.find(':', at + quoted.size());
    if (from == std::string_view::npos) return std::nullopt;
    ++from;
    while (from < header.size() && header[from] == ' ') ++from;
    return header.substr(from);
}

// Parses the ".npy" header and returns where the data starts.
std::size_t parseHeader(std::string_view bytes, ArrayHeader& parsed,
                        const std::function<void(Kind, const std::string&)>& fail) {
    // Ten bytes cover the six of the magic, two of the version and the two-byte length of format
    // 1, so the reads below stay in range.
    if (bytes.size() < 10 || bytes.substr(0, 6) != "\x93NUMPY")
        fail(Kind::malformed, "a member that is not a NumPy array");
    const int major = static_cast<unsigned char>(bytes[6]);
    std::size_t length = 0;
    std::size_t start = 0;
    if (major == 1) {
        // The length is little-endian: bytes 0x76 0x00 give 118, and the data then starts at 10 +
        // 118 = 128.
        length = static_cast<unsigned char>(bytes[8]) |
                 (static_cast<std::size_t>(static_cast<unsigned char>(bytes[9])) << 8);
        start = 10;
    } else if (major == 2 || major == 3) {
        // Formats 2 and 3 use a four-byte length, which moves the header text two bytes further
        // on.
        if (bytes.size() < 12) fail(Kind::truncated, "an array header cut short");
        for (int i = 0; i < 4; ++i)
            length |= static_cast<std::size_t>(static_cast<unsigned char>(bytes[8 + i])) << (8 * i);
        start = 12;
    } else {
        fail(Kind::unsupported, "NumPy array format " + std::to_string(major));
    }
    // The start is known to lie within the bytes by now, so the subtraction cannot wrap. The
    // constructor relies on this check when it subtracts the returned data position.
    if (length > bytes.size() - start) fail(Kind::truncated, "an array header cut short");
    const std::string_view header = bytes.substr(start, length);

    const auto descr = headerValue(header, "descr");
    // The shortest accepted type, such as '<f4', takes five characters with its quotes. A
    // structured type begins with a bracket and is refused here.
    if (!descr || descr->size() < 5 || (*descr)[0] != '\'')
        fail(Kind::malformed, "an array header without its type");
    const std::string_view type = descr->substr(1, descr->find('\'', 1) - 1);
    // Only little-endian floats are taken, because the constructor copies the bytes without
    // swapping them.
    if (type == "<f4") {
        parsed.dtype = at::kFloat;
    } else if (type == "<f8") {
        parsed.dtype = at::kDouble;
    } else if (type == "<f2") {
        parsed.dtype = at::kHalf;
    } else {
        fail(Kind::unsupported, "an array of type " + std::string(type));
    }
    const auto order = headerValue(header, "fortran_order");
    if (!order) fail(Kind::malformed, "an array header without its order");
    // Compares only the beginning, since headerValue returns a view that runs on past the value to
    // the end of the header.
    if (order->starts_with("True")) {
        parsed.fortranOrder = true;
    } else if (!order->starts_with("False")) {
        fail(Kind::malformed, "an array order that is neither True nor False");
    }
    const auto shape = headerValue(header, "shape");
    if (!shape || shape->empty() || (*shape)[0] != '(')
        fail(Kind::malformed, "an array header without its shape");
    std::size_t at = 1;
    std::uint64_t elements = 1;
    // Spaces and commas are skipped alike, so "(3, 4)" gives two sizes, "(3,)" gives one, and "()"
    // gives none, which is a scalar with one element.
    for (;;) {
        while (at < shape->size() && ((*shape)[at] == ' ' || (*shape)[at] == ',')) ++at;
        if (at >= shape->size()) fail(Kind::malformed, "an array shape without its end");
        if ((*shape)[at] == ')') break;
        std::uint64_t size = 0;
        std::size_t digits = 0;
        while (at < shape->size() && (*shape)[at] >= '0' && (*shape)[at] <= '9') {
            size = size * 10 + static_cast<std::uint64_t>((*shape)[at] - '0');
            if (++digits > 12) fail(Kind::tooLarge, "an array dimension too large");
            ++at;
        }
        if (digits == 0) fail(Kind::malformed, "an array shape that is not a tuple of sizes");
        if (parsed.shape.size() >= maxArrayDimensions)
            fail(Kind::tooLarge, "an array of too many dimensions");
        parsed.shape.push_back(static_cast<std::int64_t>(size));
        elements *= size;
        if (elements > maxArrayBytes) fail(Kind::tooLarge, "an array too large");
    }
    return start + length;
}

}  // namespace

NumpyArchive::NumpyArchive(const std::filesystem::path& path) : path_(path) {
    const auto fail = [&](Kind kind, const std::string& detail) {
        throw CheckpointError(kind, path, detail);
    };
    const platform::files::ZipLibrary* library = nullptr;
    try {
        library = &platform::files::zipLibrary();
    } catch (const platform::Error& error) {
        fail(Kind::unreadable, error.what());
    }
    const auto& zip = *library;
    int code = 0;
    zip_t* handle = zip.zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (handle == nullptr) {
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_NOENT)
            fail(Kind::unreadable, "cannot open the file");
        fail(Kind::malformed, "not a zip archive");
    }
    // Frees the archive on every way out, including each throw below; discarding closes it without
    // writing anything.
    const std::unique_ptr<zip_t, decltype(zip.zip_discard)> owned(handle, zip.zip_discard);
    const zip_int64_t count = zip.zip_get_num_entries(handle, 0);
    if (count < 0 || count > maxArrays) fail(Kind::tooLarge, "too many arrays");
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* raw = zip.zip_get_name(handle, static_cast<zip_uint64_t>(index), 0);
        if (raw == nullptr) fail(Kind::malformed, "a member without a name");
        const std::string_view member(raw);
        // Other members are ignored, and the suffix is dropped from the name: "weights.npy" is
        // stored as "weights".
        if (!member.ends_with(".npy")) continue;
        const std::string name(member.substr(0, member.size() - 4));
        zip_stat_t stat;
        zip.zip_stat_init(&stat);
        if (zip.zip_stat_index(handle, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0)
            fail(Kind::malformed, "a member of unknown size");
        // Checked before the buffer is allocated, so a huge recorded size costs no memory.
        if (stat.size > maxArrayBytes) fail(Kind::tooLarge, "array " + name + " is too large");
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip.zip_fopen_index(handle, static_cast<zip_uint64_t>(index), 0);
        if (file == nullptr) fail(Kind::unsupported, "array " + name + " cannot be opened");
        const zip_int64_t got = zip.zip_fread(file, bytes.data(), bytes.size());
        // Closed before the result is judged, because the failure below throws and nothing else
        // owns this handle.
        zip.zip_fclose(file);
        if (got < 0 || static_cast<std::uint64_t>(got) != bytes.size())
            fail(Kind::truncated, "array " + name + " is shorter than recorded");

        ArrayHeader header;
        const std::size_t data = parseHeader(bytes, header, fail);
        std::uint64_t elements = 1;
        for (const std::int64_t size : header.shape) elements *= static_cast<std::uint64_t>(size);
        const std::uint64_t needed = elements * at::elementSize(header.dtype);
        // Both missing and surplus bytes are refused: shape (3, 4) of "<f4" needs exactly 12 * 4 =
        // 48 after the header.
        if (bytes.size() - data != needed)
            fail(Kind::outOfBounds, "array " + name + " does not hold the data its shape names");
        if (arrays_.count(name) != 0) fail(Kind::malformed, "two arrays named " + name);
        // Fortran order is the reversed shape stored row-major, transposed back.
        std::vector<std::int64_t> stored = header.shape;
        if (header.fortranOrder) std::reverse(stored.begin(), stored.end());
        at::Tensor tensor = at::empty(stored, at::TensorOptions().dtype(header.dtype));
        // An array with a zero dimension has nothing to copy, and its tensor may have no storage
        // to point to.
        if (needed > 0) std::memcpy(tensor.data_ptr(), bytes.data() + data, needed);
        // For shape (2, 3) the bytes fill a 3 by 2 tensor, and permuting with [1, 0] gives 2 by 3.
        // contiguous() then lays it out row-major, as permute alone only changes the strides. With
        // fewer than two axes both orders are the same.
        if (header.fortranOrder && stored.size() > 1) {
            std::vector<std::int64_t> reversed(stored.size());
            for (std::size_t i = 0; i < stored.size(); ++i)
                reversed[i] = static_cast<std::int64_t>(stored.size() - 1 - i);
            tensor = tensor.permute(reversed).contiguous();
        }
        // Records keep the archive's member order and the shape as the header gives it, not the
        // reversed one.
        records_.push_back({name, header.dtype, header.shape});
        arrays_.emplace(name, std::move(tensor));
    }
}

at::Tensor NumpyArchive::read(const std::string& name) const {
    const auto found = arrays_.find(name);
    if (found == arrays_.end())
        throw CheckpointError(Kind::malformed, path_, "no array named " + name);
    // A tensor copy would share its storage, so the clone keeps a caller's in-place changes out of
    // the archive and later reads.
    return found->second.clone();
}

}  // namespace MLXCommon
