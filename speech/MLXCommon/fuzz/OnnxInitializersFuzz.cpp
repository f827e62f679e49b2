// Feeds an arbitrary ONNX model to the initializer reader. Besides crashes,
// sanitizer reports and errors other than CheckpointError, it checks that
// each accepted initializer's bytes lie inside the file or were decoded,
// that their count matches the shape, and that no qualified name comes
// twice.

#include "Fuzzing/FuzzInput.h"
#include "MLXCommon/OnnxInitializers.h"

#include <set>

using namespace MLXCommon;
using platform::fuzzing::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<OnnxInitializer> initializers;
    try {
        initializers = parseOnnxInitializers({data, size}, "model.onnx");
    } catch (const CheckpointError&) {
        return 0;
    }
    std::set<std::string> names;
    for (const auto& tensor : initializers) {
        if (!names.insert(tensor.name).second) broken("two initializers of one name");
        unsigned __int128 bytes = elementBytes(tensor.dtype);
        for (std::int64_t dim : tensor.shape) {
            if (dim < 0) broken(tensor.name + " has a negative dimension");
            bytes *= static_cast<std::uint64_t>(dim);
        }
        if (bytes != tensor.size) broken(tensor.name + " does not match its shape");
        if (tensor.inFile) {
            if (tensor.offset > size || tensor.size > size - tensor.offset) {
                broken(tensor.name + " lies outside the file");
            }
        } else if (tensor.decoded.size() != tensor.size) {
            broken(tensor.name + " was decoded to the wrong size");
        }
    }
    return 0;
}
