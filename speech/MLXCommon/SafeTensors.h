#pragma once
// Reading and writing safetensors checkpoints: the header (SafeTensorsHeader.h)
// then the data. Files are memory-mapped and tensors view the mapping.

#include "MLXCommon/SafeTensorsHeader.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace MLXCommon {

// Tensor names to tensors, in name order.
using TensorMap = std::map<std::string, at::Tensor>;

// U32 tensors are held as int32 with the same bits (libtorch 1.13 has no
// unsigned 32-bit type); the others keep their type.
TensorMap readSafeTensors(const std::filesystem::path& path);

// The tensor type a dtype is held in (U32 as int32).
at::ScalarType scalarTypeOf(SafeTensorsDType dtype);

// One file mapped with its checked header, for reading tensor by tensor.
class MappedSafeTensors {
  public:
    // Throws SafeTensorsError.
    explicit MappedSafeTensors(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    const SafeTensorsHeader& header() const { return header_; }
    // A view of the entry's bytes (a copy when they are misaligned), keeping
    // the mapping alive; once the view goes, the pages it alone covered are
    // handed back, so reading a large file tensor by tensor does not leave
    // the whole file resident.
    at::Tensor tensor(const SafeTensorsEntry& entry) const;

  private:
    std::filesystem::path path_;
    std::shared_ptr<const void> mapping_;
    const std::uint8_t* bytes_ = nullptr;
    SafeTensorsHeader header_;
};

// The "__metadata__" strings of a file, from its header alone.
std::map<std::string, std::string> readSafeTensorsMetadata(const std::filesystem::path& path);

// Writes contiguous copies of the tensors (F32, F16, BF16, I32, U8, I8; int32
// tensors listed in asU32 are written as U32) with the given metadata.
void writeSafeTensors(const std::filesystem::path& path, const TensorMap& tensors,
                      const std::map<std::string, std::string>& metadata = {},
                      const std::set<std::string>& asU32 = {});

}  // namespace MLXCommon
