/*
 * Matches checkpoint tensors to the parameters of a module tree in two phases. Callers collect
 * entries with addCheckpointEntry(), then the StrictLoadPlan constructor runs the checks and
 * records one update per parameter, and apply() carries the updates out. The plan keeps raw module
 * pointers, so the module tree must outlive it.
 */
#include "MLXCommon/StrictWeightLoading.h"

#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/Layers.h"
#include "MLXCommon/WeightLoadingError.h"

namespace MLXCommon {

namespace fs = std::filesystem;

namespace {

// Float types are interchangeable when loading, because apply() converts between them; other types
// must match exactly.
bool isFloat(at::ScalarType type) {
    return type == at::kFloat || type == at::kHalf || type == at::kBFloat16 || type == at::kDouble;
}

std::string place(const CheckpointEntry& entry) {
    return entry.file.string() + ": '" + entry.key + "'";
}

bool isQuantized(const Module* module) {
    return dynamic_cast<const QuantizedLinear*>(module) != nullptr ||
           dynamic_cast<const PreQuantizedEmbedding*>(module) != nullptr;
}

// The bit width and group size of a quantized layer, checked with the
// checkpoint's own key names so the message shows what the file holds.
void checkQuantizedLayer(const Module* module, const std::string& path,
                         const CheckpointEntries& entries) {
    TensorMap tensors;
    std::string prefix;
    fs::path file;
    for (const char* leaf : {"weight", "scales", "biases", "bias"}) {
        // An empty path means the root is itself the quantized layer, so its parameters have no
        // dot in front.
        auto found = entries.find(path.empty() ? leaf : path + "." + leaf);
        if (found == entries.end()) continue;
        const std::string& key = found->second.key;
        // Drops the leaf and its dot from the file's own key: "enc.proj.weight" has 15 characters,
        // less 6 and 1 leaves "enc.proj".
        prefix = key.substr(0, key.size() - std::string(leaf).size() - 1);
        tensors[key] = found->second.tensor;
        file = found->second.file;
    }
    if (tensors.empty()) return;  // reported as missing parameters
    try {
        if (auto* linear = dynamic_cast<const QuantizedLinear*>(module)) {
            CommonWeightLoader::checkQuantizedLinearWeights(*linear, prefix, tensors);
        } else if (auto* embedding = dynamic_cast<const PreQuantizedEmbedding*>(module)) {
            CommonWeightLoader::checkQuantizedEmbeddingWeights(*embedding, prefix, tensors);
        }
    } catch (const QuantizedWeightMismatch& mismatch) {
        // The mismatch text knows only keys, so the file is added here; it is that of the last
        // leaf found.
        throw WeightLoadingError::incompatibleWeights(file.string() + ": " + mismatch.what());
    }
}

}  // namespace

void addCheckpointEntry(CheckpointEntries& entries, const std::string& path,
                        CheckpointEntry entry) {
    auto found = entries.find(path);
    // emplace() would silently keep the first tensor and drop the second, so a duplicate has to be
    // caught beforehand.
    if (found != entries.end()) {
        throw WeightLoadingError::incompatibleWeights(place(entry) + " holds the same tensor as " +
                                                      place(found->second));
    }
    entries.emplace(path, std::move(entry));
}

StrictLoadPlan::StrictLoadPlan(Module& root, const CheckpointEntries& entries,
                               const fs::path& source, const std::string& keyPrefix) {
    std::map<std::string, Module*> modules;
    for (const auto& [path, module] : root.namedModules()) modules[path] = module;

    std::map<std::string, at::Tensor> parameters;
    for (auto& [path, tensor] : root.namedParameters()) parameters[path] = tensor;

    // This loop and the next together prove that both maps hold the same paths, which the
    // entries.at() lookup further down relies on. Both maps are sorted, so the first offending
    // path in that order is the one reported.
    for (const auto& [path, entry] : entries) {
        if (!parameters.count(path)) {
            throw WeightLoadingError::incompatibleWeights(entry.file.string() +
                                                          ": unexpected key '" + entry.key + "'");
        }
    }
    for (const auto& [path, tensor] : parameters) {
        if (!entries.count(path)) {
            throw WeightLoadingError::missingRequiredWeight(source.string() + ": '" + keyPrefix +
                                                            path + "'");
        }
    }
    // Runs before the general shape check, so a wrong bit width or group size is reported as such
    // and not as a plain shape mismatch.
    for (const auto& [path, module] : modules) {
        if (isQuantized(module)) checkQuantizedLayer(module, path, entries);
    }
    for (const auto& [path, current] : parameters) {
        const CheckpointEntry& entry = entries.at(path);
        const at::Tensor& tensor = entry.tensor;
        // A half-precision tensor fits a float32 parameter, but a float tensor never fits an
        // integer one, nor an int64 tensor an int32 one.
        const bool typeFits = isFloat(current.scalar_type())
                                  ? isFloat(tensor.scalar_type())
                                  : tensor.scalar_type() == current.scalar_type();
        if (!typeFits) {
            throw WeightLoadingError::incompatibleWeights(
                place(entry) + " has type " + std::string(c10::toString(tensor.scalar_type())) +
                ", expected " + std::string(c10::toString(current.scalar_type())));
        }
        if (tensor.sizes() != current.sizes()) {
            throw WeightLoadingError::incompatibleWeights(
                place(entry) + " has shape " + shapeDescription(tensor.sizes().vec()) +
                ", expected " + shapeDescription(current.sizes().vec()));
        }
        const std::size_t dot = path.rfind('.');
        // "enc.proj.weight" belongs to module "enc.proj" with leaf "weight". A path without a dot
        // belongs to the root, which namedModules() must therefore list under the empty path.
        Module* module = modules.at(dot == std::string::npos ? "" : path.substr(0, dot));
        const std::string leaf = dot == std::string::npos ? path : path.substr(dot + 1);
        // Scales and biases keep the type they have in the file: half-precision scales stay half
        // even where the parameter was float32.
        const bool quantization = isQuantized(module) && (leaf == "scales" || leaf == "biases");
        updates_.push_back(
            {module, leaf, tensor, quantization ? tensor.scalar_type() : current.scalar_type()});
    }
}

void StrictLoadPlan::apply() const {
    for (const Update& update : updates_) {
        // The third argument forces a copy. Without it a tensor already of the right type and
        // layout would be returned as is and go on sharing the checkpoint's memory.
        at::Tensor copy = update.tensor.to(update.type, false, true, at::MemoryFormat::Contiguous);
        update.module->updateParameters({{update.leaf, copy}});
    }
}

}  // namespace MLXCommon
