#pragma once
// An ONNX model's initializers as a checkpoint read one tensor at a time
// (OnnxInitializers.h). The file is mapped read-only; each read copies one
// tensor out of it, since protobuf leaves raw data unaligned.

#include "MLXCommon/OnnxInitializers.h"
#include "MLXCommon/TensorSource.h"

#include <filesystem>
#include <map>
#include <memory>

namespace MLXCommon {

class OnnxInitializerSource final : public TensorSource {
  public:
    // Throws CheckpointError (unreadable for a file that cannot be mapped,
    // and everything parseOnnxInitializers throws).
    explicit OnnxInitializerSource(const std::filesystem::path& path);
    ~OnnxInitializerSource() override;
    OnnxInitializerSource(const OnnxInitializerSource&) = delete;
    OnnxInitializerSource& operator=(const OnnxInitializerSource&) = delete;

    const std::vector<TensorRecord>& records() const override { return records_; }
    // Throws CheckpointError (malformed) for a name it does not hold.
    at::Tensor read(const std::string& name) const override;

  private:
    std::filesystem::path path_;
    const std::uint8_t* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
    std::vector<OnnxInitializer> initializers_;
    std::vector<TensorRecord> records_;
    std::map<std::string, std::size_t> byName_;
};

at::ScalarType scalarType(OnnxDType dtype);

}  // namespace MLXCommon
