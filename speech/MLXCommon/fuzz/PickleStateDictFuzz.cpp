// Feeds an arbitrary "data.pkl" to the state-dict pickle reader. Besides
// crashes, sanitizer reports, leaks and errors other than CheckpointError,
// it checks that every accepted tensor names a storage that was read, that
// every element its shape and strides reach lies inside that storage, and
// that no name comes twice.

#include "Fuzzing/FuzzInput.h"
#include "MLXCommon/PickleStateDict.h"

#include <set>

using namespace MLXCommon;
using platform::fuzzing::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PickledStateDict state;
    try {
        state = parseStateDictPickle({data, size}, "data.pkl");
    } catch (const CheckpointError&) {
        return 0;
    }
    std::set<std::string> names;
    for (const auto& tensor : state.tensors) {
        if (!names.insert(tensor.name).second) broken("two tensors of one name");
        if (tensor.storage >= state.storages.size()) broken("a tensor of an unknown storage");
        if (tensor.shape.size() != tensor.strides.size()) broken("shape and strides differ");
        unsigned __int128 elements = 1;
        unsigned __int128 last = tensor.offset;
        for (std::size_t i = 0; i < tensor.shape.size(); ++i) {
            if (tensor.shape[i] < 0 || tensor.strides[i] < 0) broken("a negative size or stride");
            elements *= static_cast<std::uint64_t>(tensor.shape[i]);
            if (tensor.shape[i] > 0) {
                last += static_cast<unsigned __int128>(tensor.shape[i] - 1) *
                        static_cast<std::uint64_t>(tensor.strides[i]);
            }
        }
        if (elements > 0 && last >= state.storages[tensor.storage].elements) {
            broken(tensor.name + " reaches past its storage");
        }
    }
    for (const auto& storage : state.storages) {
        if (storage.key.empty() || storage.key.find_first_of("./\\") != std::string::npos) {
            broken("a storage key that could leave the archive's data folder");
        }
    }
    return 0;
}
