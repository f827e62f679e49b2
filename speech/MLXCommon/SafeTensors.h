#pragma once
// Reading and writing safetensors checkpoints: an 8-byte little-endian header
// length, a JSON header naming each tensor's dtype, shape and byte range, then
// the data. Files are memory-mapped and tensors view the mapping; every
// offset and shape is checked before a byte of data is touched.

#include "Error/Error.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace MLXCommon {

// Tensor names to tensors, in name order.
using TensorMap = std::map<std::string, at::Tensor>;

enum class SafeTensorsDType { F32, F16, BF16, I32, U32, U8, I8 };

std::string_view rawValue(SafeTensorsDType dtype);
std::optional<SafeTensorsDType> safeTensorsDTypeFromRawValue(std::string_view text);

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

// U32 tensors are held as int32 with the same bits (libtorch 1.13 has no
// unsigned 32-bit type); the others keep their type.
TensorMap readSafeTensors(const std::filesystem::path& path);

// The "__metadata__" strings of a file, from its header alone.
std::map<std::string, std::string> readSafeTensorsMetadata(const std::filesystem::path& path);

// Writes contiguous copies of the tensors (F32, F16, BF16, I32, U8, I8; int32
// tensors listed in asU32 are written as U32) with the given metadata.
void writeSafeTensors(const std::filesystem::path& path, const TensorMap& tensors,
                      const std::map<std::string, std::string>& metadata = {},
                      const std::set<std::string>& asU32 = {});

}  // namespace MLXCommon
