#pragma once
// The arrays of a NumPy ".npz" archive (a zip of ".npy" members, stored or
// deflated) with their shapes, read whole when opened: such archives carry
// small matrices beside a checkpoint, not its weights. Only little-endian
// floating-point arrays of simple type are taken; object arrays, which
// NumPy itself loads only through a pickle, are refused.

#include "MLXCommon/TensorSource.h"

#include <filesystem>
#include <map>

namespace MLXCommon {

class NumpyArchive final : public TensorSource {
  public:
    // Throws CheckpointError: unreadable, malformed (not a zip, a member
    // whose header is damaged, two arrays of one name), tooLarge,
    // unsupported (a type other than '<f2', '<f4', '<f8').
    explicit NumpyArchive(const std::filesystem::path& path);

    // Named after their members without ".npy"; float32 or float64 as held.
    const std::vector<TensorRecord>& records() const override { return records_; }
    // Throws CheckpointError (malformed) for a name it does not hold.
    at::Tensor read(const std::string& name) const override;

  private:
    std::filesystem::path path_;
    std::vector<TensorRecord> records_;
    std::map<std::string, at::Tensor> arrays_;
};

}  // namespace MLXCommon
