#pragma once
// The header of a safetensors checkpoint: an 8-byte little-endian length,
// then a JSON object naming each tensor's dtype, shape and byte range. Every
// offset and shape is checked against the file's size before a byte of data
// is touched. Free of the tensor library, so that it can be fuzzed alone.

#include "Error/Error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace MLXCommon {

enum class SafeTensorsDType { F32, F16, BF16, I32, U32, U8, I8 };

std::string_view rawValue(SafeTensorsDType dtype);
std::optional<SafeTensorsDType> safeTensorsDTypeFromRawValue(std::string_view text);
// Bytes of one element.
std::size_t elementBytes(SafeTensorsDType dtype);

class SafeTensorsError : public platform::Error {
  public:
    enum class Kind {
        unreadable,        // cannot be opened, mapped or written
        truncated,         // shorter than its header says
        malformedHeader,   // length out of range, not JSON, or entries of the wrong shape
        unsupportedDType,  // a dtype outside F32 F16 BF16 I32 U32 U8 I8
        outOfBounds,       // a byte range outside the data, or not matching the shape
        overlap,           // two tensors share bytes
    };
    SafeTensorsError(Kind kind, const std::filesystem::path& path, const std::string& detail);
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

inline constexpr std::uint64_t maxSafeTensorsHeaderBytes = 1ull << 27;

struct SafeTensorsEntry {
    std::string name;
    SafeTensorsDType dtype;
    std::vector<std::int64_t> shape;
    // The byte range within the data, which starts at the header's dataStart.
    std::uint64_t begin;
    std::uint64_t end;
};

struct SafeTensorsHeader {
    std::vector<SafeTensorsEntry> entries;  // in the header's order
    std::map<std::string, std::string> metadata;
    std::uint64_t dataStart;
};

// Reads the header of a whole file's bytes; `path` only names the file in
// errors. Throws SafeTensorsError (truncated, malformedHeader,
// unsupportedDType, outOfBounds, overlap).
SafeTensorsHeader parseSafeTensorsHeader(std::span<const std::uint8_t> file,
                                         const std::filesystem::path& path);

}  // namespace MLXCommon
