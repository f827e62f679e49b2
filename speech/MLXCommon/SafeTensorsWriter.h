#pragma once
// A safetensors file written tensor by tensor: the header is computed first
// from the planned names, types and shapes, then each tensor's bytes are
// appended as it is made, so a checkpoint of any size is written while only
// one of its tensors is in memory. The file is synced when finished; the
// caller puts it in place (a temporary folder renamed whole).

#include "MLXCommon/SafeTensorsHeader.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace MLXCommon {

struct PlannedTensor {
    std::string name;
    SafeTensorsDType dtype;
    std::vector<std::int64_t> shape;

    std::uint64_t bytes() const;
};

class SafeTensorsWriter {
  public:
    // Creates the file (it must not exist) and writes the header. Throws
    // SafeTensorsError: unreadable when the file cannot be made,
    // malformedHeader for a name planned twice or a negative size.
    SafeTensorsWriter(std::filesystem::path path, std::vector<PlannedTensor> plan,
                      const std::map<std::string, std::string>& metadata = {});
    ~SafeTensorsWriter();
    SafeTensorsWriter(const SafeTensorsWriter&) = delete;
    SafeTensorsWriter& operator=(const SafeTensorsWriter&) = delete;

    // The next planned tensor, which must have its planned type (int32 for
    // U32) and shape; throws SafeTensorsError (outOfBounds) otherwise and
    // unreadable when the bytes cannot be written.
    void append(const at::Tensor& tensor);
    // The name of the tensor append expects next; empty once all came.
    std::string next() const;
    // Syncs and closes the file; throws SafeTensorsError when a planned
    // tensor is missing or the file cannot be synced.
    void finish();

    // The file's size once finished.
    std::uint64_t totalBytes() const { return total_; }

  private:
    std::filesystem::path path_;
    std::vector<PlannedTensor> plan_;
    std::size_t written_ = 0;
    std::uint64_t total_ = 0;
    int fd_ = -1;
};

}  // namespace MLXCommon
