#pragma once
// The state dict inside a PyTorch checkpoint's "data.pkl", read by a pickle
// machine that knows only what a dict of tensors is made of: dicts, lists,
// tuples, strings, numbers, and the few globals that rebuild a tensor from a
// storage record. Any other global, opcode or persistent id is refused, so
// nothing the file names is ever looked up or called. Free of the tensor
// library, so that it can be fuzzed alone.

#include "MLXCommon/CheckpointError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace MLXCommon {

// The element types of the storage classes a checkpoint may name.
enum class PickledDType { F64, F32, F16, BF16, I64, I32, I16, I8, U8, Bool };

std::size_t elementBytes(PickledDType dtype);

struct PickledStorage {
    std::string key;  // letters, digits and "_" only: "<archive>/data/<key>"
    PickledDType dtype;
    std::uint64_t elements;  // as declared; the archive member must hold them
};

struct PickledTensor {
    // The dict keys leading to it, joined with ".".
    std::string name;
    std::size_t storage;  // into PickledStateDict::storages
    // In elements of the storage's type. Every element the shape and strides
    // reach lies inside the storage.
    std::uint64_t offset;
    std::vector<std::int64_t> shape;
    std::vector<std::int64_t> strides;
};

struct PickledStateDict {
    std::vector<PickledStorage> storages;
    std::vector<PickledTensor> tensors;  // in pickle order
};

inline constexpr std::size_t maxPickleBytes = std::size_t{64} << 20;

// A class a training framework's checkpoint records beside its tensors (an
// enum, a dataclass of task settings). Named by the caller that expects it:
// the reader then takes its construction and state as an opaque value, left
// out like numbers and strings. It is still never looked up or called.
struct PickledClass {
    std::string module;
    std::string name;
};

// Reads a pickled dict (protocols 2 to 5). Nested dicts give dotted names;
// values that are neither tensors nor dicts (numbers, strings, None, tuples,
// lists), and entries whose key is not a string, are left out. `file` only
// names the file in errors; `inert` are the classes taken as opaque values.
// Throws CheckpointError.
PickledStateDict parseStateDictPickle(std::span<const std::uint8_t> bytes,
                                      const std::filesystem::path& file,
                                      std::span<const PickledClass> inert = {});

}  // namespace MLXCommon
