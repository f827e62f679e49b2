#pragma once
// A checkpoint of one safetensors file or of numbered shards, read tensor by
// tensor through file mappings: nothing is copied until a tensor is read,
// and a tensor's pages are handed back once its view is dropped.

#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/TensorSource.h"

#include <filesystem>
#include <map>
#include <vector>

namespace MLXCommon {

class SafeTensorsSource final : public TensorSource {
  public:
    // The files in the order given, each tensor in the order of its bytes.
    // Throws SafeTensorsError for a file that cannot be read, and its
    // malformedHeader kind for a name that two files hold.
    explicit SafeTensorsSource(const std::vector<std::filesystem::path>& files);

    const std::vector<TensorRecord>& records() const override { return records_; }
    // Throws SafeTensorsError (malformedHeader) for a name it does not hold.
    at::Tensor read(const std::string& name) const override;
    // The file that holds a record.
    const std::filesystem::path& fileOf(const std::string& name) const;

  private:
    struct Place {
        const MappedSafeTensors* file;
        const SafeTensorsEntry* entry;
    };
    const Place& placeOf(const std::string& name) const;

    std::vector<std::unique_ptr<MappedSafeTensors>> files_;
    std::vector<TensorRecord> records_;
    std::map<std::string, Place> places_;
};

}  // namespace MLXCommon
