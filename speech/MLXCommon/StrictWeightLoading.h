#pragma once
// Strict checkpoint loading of a whole module tree: the tensors of a
// component must name exactly the tree's parameters, with their shapes and
// element types (packed words as 32-bit integers, everything else as a float
// type), and quantized layers must match their bit width and group size. All
// of it is checked before any parameter is replaced, so a checkpoint that
// does not fit leaves the modules as they were.

#include "MLXCommon/Module.h"

#include <ATen/ATen.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace MLXCommon {

struct CheckpointEntry {
    at::Tensor tensor;
    std::filesystem::path file;
    std::string key;  // as written in the file
};

// Keyed by parameter path within the component.
using CheckpointEntries = std::map<std::string, CheckpointEntry>;

// Throws WeightLoadingError::incompatibleWeights naming both places when the
// path is already held (two shards, or a key with and without an outer prefix).
void addCheckpointEntry(CheckpointEntries& entries, const std::string& path, CheckpointEntry entry);

class StrictLoadPlan {
  public:
    // Throws WeightLoadingError: incompatibleWeights for a tensor that names no
    // parameter or does not fit it (file and key in the text),
    // missingRequiredWeight for a parameter the checkpoint lacks (named with
    // `source`, the file or folder the component was read from, and the key
    // the checkpoint would hold: keyPrefix followed by the parameter path).
    StrictLoadPlan(Module& root, const CheckpointEntries& entries,
                   const std::filesystem::path& source, const std::string& keyPrefix = "");

    // Replaces the parameters with copies, so no parameter views a file
    // mapping: float tensors converted to the parameter's type, except the
    // scales and biases of quantized layers, which keep the checkpoint's.
    void apply() const;
    std::size_t tensorCount() const { return updates_.size(); }

  private:
    struct Update {
        Module* module;
        std::string leaf;
        at::Tensor tensor;
        at::ScalarType type;
    };
    std::vector<Update> updates_;
};

}  // namespace MLXCommon
