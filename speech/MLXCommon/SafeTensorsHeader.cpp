/*
 * Turns the first bytes of a safetensors file into a checked list of entries and metadata, and
 * holds the dtype names, element sizes and error wording that go with it. The parser works in
 * stages, each relying on the one before: the length prefix, the JSON text, each entry's type,
 * shape and byte range, and last a comparison of the ranges with one another. The first failure
 * throws, so a header that is returned has passed them all.
 */
#include "MLXCommon/SafeTensorsHeader.h"

#include "Error/ProgrammingError.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

namespace MLXCommon {

namespace fs = std::filesystem;

namespace {

struct DTypeName {
    SafeTensorsDType dtype;
    std::string_view name;
    std::size_t bytes;
};

// Serves lookups both ways, from dtype to name and size and from name to dtype. A new dtype needs
// a row here and one in the table of tensor types in SafeTensors.cpp.
constexpr DTypeName dtypeNames[] = {
    {SafeTensorsDType::F32, "F32", 4},   {SafeTensorsDType::F16, "F16", 2},
    {SafeTensorsDType::BF16, "BF16", 2}, {SafeTensorsDType::I32, "I32", 4},
    {SafeTensorsDType::U32, "U32", 4},   {SafeTensorsDType::U8, "U8", 1},
    {SafeTensorsDType::I8, "I8", 1},
};

const DTypeName& nameOf(SafeTensorsDType dtype) {
    for (const DTypeName& entry : dtypeNames) {
        if (entry.dtype == dtype) return entry;
    }
    platform::programmingError("SafeTensors: a dtype missing from the name table");
}

// Gives a phrase that follows the file's name in both messages of the error. The return after the
// switch covers a value outside the enum.
std::string describe(SafeTensorsError::Kind kind) {
    switch (kind) {
        case SafeTensorsError::Kind::unreadable:
            return "cannot be read";
        case SafeTensorsError::Kind::truncated:
            return "is truncated";
        case SafeTensorsError::Kind::malformedHeader:
            return "has a malformed header";
        case SafeTensorsError::Kind::unsupportedDType:
            return "holds an unsupported tensor type";
        case SafeTensorsError::Kind::outOfBounds:
            return "names data outside the file";
        case SafeTensorsError::Kind::overlap:
            return "holds overlapping tensors";
    }
    return "is unusable";
}

}  // namespace

// The first message carries the full path and the detail; the second has just the file name and
// the kind of failure.
SafeTensorsError::SafeTensorsError(Kind kind, const fs::path& path, const std::string& detail)
    : platform::Error("safetensors file " + path.string() + " " + describe(kind) + ": " + detail,
                      "The model file " + path.filename().string() + " " + describe(kind) + "."),
      kind_(kind) {}

std::string_view rawValue(SafeTensorsDType dtype) {
    return nameOf(dtype).name;
}

// The match is exact and case-sensitive, so "f32" gives nullopt.
std::optional<SafeTensorsDType> safeTensorsDTypeFromRawValue(std::string_view text) {
    for (const DTypeName& entry : dtypeNames) {
        if (entry.name == text) return entry.dtype;
    }
    return std::nullopt;
}

std::size_t elementBytes(SafeTensorsDType dtype) {
    return nameOf(dtype).bytes;
}

SafeTensorsHeader parseSafeTensorsHeader(std::span<const std::uint8_t> file, const fs::path& path) {
    using Kind = SafeTensorsError::Kind;
    if (file.size() < 8) throw SafeTensorsError(Kind::truncated, path, "no header length");
    std::uint64_t length = 0;
    // Little-endian, so the highest byte is taken first. Bytes 10 01 followed by six zeros, in
    // hex, give 1, then 256 + 16 = 272.
    for (int i = 7; i >= 0; --i) length = (length << 8) | file[static_cast<std::size_t>(i)];
    // Two bytes is the shortest JSON object, "{}". The upper limit also keeps 8 + length from
    // overflowing.
    if (length < 2 || length > maxSafeTensorsHeaderBytes) {
        throw SafeTensorsError(Kind::malformedHeader, path,
                               "header length " + std::to_string(length) + " out of range");
    }
    // Subtracting from the size, known to be at least 8, cannot wrap around.
    if (length > file.size() - 8) {
        throw SafeTensorsError(Kind::truncated, path, "header runs past the end of the file");
    }
    std::string_view text(reinterpret_cast<const char*>(file.data() + 8), length);
    // With exceptions turned off, bad JSON comes back as a discarded value and is reported as a
    // SafeTensorsError like the other faults.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw SafeTensorsError(Kind::malformedHeader, path, "header is not a JSON object");
    }
    SafeTensorsHeader header;
    header.dataStart = 8 + length;
    const std::uint64_t dataSize = file.size() - header.dataStart;
    // nlohmann::json keeps its keys sorted, so entries are collected in name order, whatever their
    // order in the text or the data.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const nlohmann::json& value = it.value();
        if (it.key() == "__metadata__") {
            if (!value.is_object()) throw SafeTensorsError(Kind::malformedHeader, path, "metadata");
            for (auto m = value.begin(); m != value.end(); ++m) {
                if (!m.value().is_string()) {
                    throw SafeTensorsError(Kind::malformedHeader, path, "metadata " + m.key());
                }
                header.metadata[m.key()] = m.value().get<std::string>();
            }
            continue;
        }
        auto dtype = value.find("dtype");
        auto shape = value.find("shape");
        auto offsets = value.find("data_offsets");
        // The order of these tests matters: find gives end() on a value that is not an object, and
        // each iterator is compared with end() before it is dereferenced. Negative or fractional
        // offsets fail is_number_unsigned.
        if (!value.is_object() || dtype == value.end() || !dtype->is_string() ||
            shape == value.end() || !shape->is_array() || offsets == value.end() ||
            !offsets->is_array() || offsets->size() != 2 || !(*offsets)[0].is_number_unsigned() ||
            !(*offsets)[1].is_number_unsigned()) {
            throw SafeTensorsError(Kind::malformedHeader, path, "entry " + it.key());
        }
        auto kind = safeTensorsDTypeFromRawValue(dtype->get<std::string>());
        if (!kind) {
            throw SafeTensorsError(Kind::unsupportedDType, path,
                                   it.key() + " has dtype " + dtype->get<std::string>());
        }
        SafeTensorsEntry entry{it.key(),
                               *kind,
                               {},
                               (*offsets)[0].get<std::uint64_t>(),
                               (*offsets)[1].get<std::uint64_t>()};
        // A zero anywhere makes a valid empty tensor; its other sizes must
        // still describe one that could exist.
        const bool empty = std::any_of(shape->begin(), shape->end(), [](const auto& size) {
            return size.is_number_unsigned() && size.template get<std::uint64_t>() == 0;
        });
        // With 100 bytes of data an F32 shape may hold 25 elements: [5, 5] passes and [5, 6] does
        // not. An empty tensor has no data to be measured against, so its nonzero sizes are held
        // to the int64 range instead.
        const std::uint64_t bound = empty ? static_cast<std::uint64_t>(INT64_MAX) : dataSize;
        unsigned __int128 count = 1;
        for (const auto& size : *shape) {
            if (!size.is_number_unsigned()) {
                throw SafeTensorsError(Kind::malformedHeader, path, "shape of " + it.key());
            }
            std::uint64_t dim = size.get<std::uint64_t>();
            // A zero is left out of the product, or it would hide an impossible size beside it.
            // The 128-bit count cannot overflow, because it was within the bound before this step
            // and dim has at most 64 bits.
            if (dim != 0) count *= dim;
            if (dim > static_cast<std::uint64_t>(INT64_MAX) ||
                count > bound / elementBytes(entry.dtype)) {
                throw SafeTensorsError(Kind::outOfBounds, path, "shape of " + it.key());
            }
            entry.shape.push_back(static_cast<std::int64_t>(dim));
        }
        if (empty) count = 0;
        // An empty shape list is a scalar: count stays 1 and the range must be one element long.
        unsigned __int128 bytes = count * elementBytes(entry.dtype);
        // The length must match exactly. Testing begin against end first keeps the subtraction
        // from wrapping.
        if (entry.begin > entry.end || entry.end > dataSize ||
            static_cast<unsigned __int128>(entry.end - entry.begin) != bytes) {
            throw SafeTensorsError(Kind::outOfBounds, path, "byte range of " + it.key());
        }
        header.entries.push_back(std::move(entry));
    }
    std::vector<const SafeTensorsEntry*> byOffset;
    for (const SafeTensorsEntry& entry : header.entries) {
        // Empty ranges share no bytes, yet one at offset 4 would look like an overlap with a
        // tensor at 0 to 8.
        if (entry.end > entry.begin) byOffset.push_back(&entry);
    }
    std::sort(
        byOffset.begin(), byOffset.end(),
        [](const SafeTensorsEntry* a, const SafeTensorsEntry* b) { return a->begin < b->begin; });
    // Once sorted by start, neighbours are enough: if each begins at or after the previous end, no
    // earlier range can reach it. Ranges 0 to 16 and 16 to 32 pass; 0 to 16 and 8 to 24 do not.
    for (std::size_t i = 1; i < byOffset.size(); ++i) {
        if (byOffset[i]->begin < byOffset[i - 1]->end) {
            throw SafeTensorsError(Kind::overlap, path,
                                   byOffset[i - 1]->name + " and " + byOffset[i]->name);
        }
    }
    return header;
}

}  // namespace MLXCommon
