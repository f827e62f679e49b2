#pragma once
// The initializers (the stored weights) of an ONNX model, read from the
// protobuf wire format by hand: the graph's own and those of every subgraph
// held in a node's attributes (the branches of If, the body of Loop). No
// operator is looked at beyond its name and attributes, and nothing is run.
// Weights kept in another file are refused. Free of the tensor library, so
// that it can be fuzzed alone.

#include "MLXCommon/CheckpointError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace MLXCommon {

// The ONNX element types these readers take, by their TensorProto numbers.
enum class OnnxDType : int {
    F32 = 1,
    U8 = 2,
    I8 = 3,
    I16 = 5,
    I32 = 6,
    I64 = 7,
    Bool = 9,
    F16 = 10,
    F64 = 11,
    BF16 = 16,
};

std::size_t elementBytes(OnnxDType dtype);

struct OnnxInitializer {
    // A subgraph's initializer is qualified by the path of nodes and
    // attributes leading to it: "<node>/<attribute>/<name>", where a node
    // without a name is "<op_type>#<index in its graph>" and the graphs of a
    // GRAPHS attribute are "<attribute>[i]".
    std::string name;
    OnnxDType dtype;
    std::vector<std::int64_t> shape;
    // The little-endian elements: `size` bytes at `offset` in the file when
    // stored as raw data, otherwise decoded from the typed fields into
    // `decoded`. Either way exactly the shape's element count.
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::vector<std::uint8_t> decoded;
    bool inFile = true;
};

// Throws CheckpointError: truncated, malformed (wrong wire types, data not
// matching the shape, two initializers of one qualified name), tooLarge
// (nesting, counts or sizes), unsupported (a type outside OnnxDType, data
// kept in another file). `file` only names the file in errors.
std::vector<OnnxInitializer> parseOnnxInitializers(std::span<const std::uint8_t> file,
                                                   const std::filesystem::path& path);

}  // namespace MLXCommon
