#pragma once
// A PyTorch checkpoint in its zip form ("<archive>/data.pkl" holding the
// state dict, "<archive>/data/<key>" holding each storage), read one tensor
// at a time. The pickle is interpreted, never run (PickleStateDict.h); each
// tensor's storage is checked against the member that holds it before the
// first tensor is read, and reading copies only the bytes a tensor covers.

#include "MLXCommon/PickleStateDict.h"
#include "MLXCommon/TensorSource.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace MLXCommon {

class PyTorchCheckpoint final : public TensorSource {
  public:
    // The zip file. Throws CheckpointError: unreadable, malformed (no single
    // "data.pkl", a member name with "..", a damaged pickle), forbidden (a
    // global, opcode or persistent id that is not tensor storage),
    // outOfBounds (a storage missing from the archive or shorter than
    // declared, a tensor past its storage), tooLarge, unsupported (big-endian
    // data, a compressed or encrypted storage that cannot be read).
    explicit PyTorchCheckpoint(const std::filesystem::path& path);
    // The same, taking instances of `inert` classes (the task settings a
    // training framework saves beside the weights) as opaque values.
    PyTorchCheckpoint(const std::filesystem::path& path, std::vector<PickledClass> inert);
    // A zip lying `length` bytes from `start` inside another file, as the
    // weights member of a ".nemo" tar (findTarMember).
    PyTorchCheckpoint(const std::filesystem::path& path, std::uint64_t start, std::uint64_t length);
    ~PyTorchCheckpoint() override;
    PyTorchCheckpoint(const PyTorchCheckpoint&) = delete;
    PyTorchCheckpoint& operator=(const PyTorchCheckpoint&) = delete;

    const std::vector<TensorRecord>& records() const override { return records_; }
    // A fresh contiguous tensor; throws CheckpointError for an unknown name
    // (malformed) or a member that cannot be read.
    at::Tensor read(const std::string& name) const override;

  private:
    struct Archive;
    void open(const std::filesystem::path& path,
              std::optional<std::pair<std::uint64_t, std::uint64_t>> slice);

    std::filesystem::path path_;
    std::vector<PickledClass> inert_;
    std::unique_ptr<Archive> archive_;
    PickledStateDict state_;
    std::vector<std::uint64_t> storageMembers_;  // zip index of each storage
    std::vector<TensorRecord> records_;
    std::map<std::string, std::size_t> byName_;
};

at::ScalarType scalarType(PickledDType dtype);

}  // namespace MLXCommon
