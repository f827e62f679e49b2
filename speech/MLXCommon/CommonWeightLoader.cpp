/*
 * Moves tensors from safetensors files into layers by building dotted keys from a prefix and
 * looking them up in a map. The lenient path collects whatever tensors it finds into a small
 * parameter map and hands that to the layer in one update. The checked path first compares the
 * shapes of the quantized weight and scales with the layer and throws before that update. The
 * strict path leaves the lookups aside and gives the whole module tree to StrictLoadPlan.
 */
#include "MLXCommon/CommonWeightLoader.h"

#include "MLXCommon/StrictWeightLoading.h"
#include "MLXCommon/WeightLoadingError.h"

#include <algorithm>
#include <vector>

namespace MLXCommon::CommonWeightLoader {

namespace fs = std::filesystem;

namespace {

using Parameters = std::map<std::string, at::Tensor>;

// An absent key adds no entry, which is how the lenient appliers leave a parameter as it was. The
// tensor handle is copied, not its data, so the entry shares storage with the checkpoint map.
void take(Parameters& into, const std::string& name, const TensorMap& weights,
          const std::string& key) {
    auto found = weights.find(key);
    if (found != weights.end()) into[name] = found->second;
}

// When no key was found the layer is not called at all.
void update(Module& layer, const Parameters& parameters) {
    if (!parameters.empty()) layer.updateParameters(parameters);
}

void applyWeightAndBias(Module& layer, const std::string& prefix, const TensorMap& weights) {
    Parameters parameters;
    take(parameters, "weight", weights, prefix + ".weight");
    take(parameters, "bias", weights, prefix + ".bias");
    update(layer, parameters);
}

// The order lists, for each new axis, the old axis it comes from. It names three axes, so a weight
// that is to be transposed must have exactly three. The bias is never permuted.
void applyConvolution(Module& layer, const std::string& prefix, const TensorMap& weights,
                      bool transpose, at::IntArrayRef order) {
    Parameters parameters;
    auto weight = weights.find(prefix + ".weight");
    if (weight != weights.end()) {
        parameters["weight"] = transpose ? weight->second.permute(order) : weight->second;
    }
    take(parameters, "bias", weights, prefix + ".bias");
    update(layer, parameters);
}

// The checks shared by the quantized linear layer and the embedding: rows R,
// input values K, bits B, group size G.
void checkQuantized(const std::string& prefix, const TensorMap& weights, std::int64_t rows,
                    std::int64_t inputs, std::int64_t bits, std::int64_t groupSize) {
    auto weight = weights.find(prefix + ".weight");
    if (weight == weights.end()) throw QuantizedWeightMismatch::missingWeight(prefix);
    auto scales = weights.find(prefix + ".scales");
    if (scales == weights.end()) throw QuantizedWeightMismatch::missingScales(prefix);

    // Quantized values are packed into 32-bit words, so a row of 512 inputs at 4 bits takes 512 *
    // 4 / 32 = 64 words.
    const std::vector<std::int64_t> expectedWeight{rows, inputs * bits / 32};
    const std::vector<std::int64_t> actualWeight = weight->second.sizes().vec();
    if (actualWeight != expectedWeight) {
        // If only the word count differs, the checkpoint was probably packed with another bit
        // width, and that width can be worked out. With 512 inputs and 128 words per row it is 128
        // * 32 / 512 = 8 bits, reported against the layer's 4. Requiring at least one input keeps
        // the remainder from dividing by zero.
        if (actualWeight.size() == 2 && actualWeight[0] == rows && inputs >= 1 &&
            (actualWeight[1] * 32) % inputs == 0) {
            throw QuantizedWeightMismatch::bits(prefix, bits, actualWeight[1] * 32 / inputs);
        }
        throw QuantizedWeightMismatch::shape(prefix + ".weight", expectedWeight, actualWeight);
    }
    // Each row has one scale per group, so 512 inputs in groups of 64 need 8. A group size of zero
    // or less expects no columns rather than dividing by it.
    const std::vector<std::int64_t> expectedScales{rows, groupSize > 0 ? inputs / groupSize : 0};
    const std::vector<std::int64_t> actualScales = scales->second.sizes().vec();
    if (actualScales != expectedScales) {
        // The same idea recovers the group size: 16 scales for 512 inputs mean groups of 32. A
        // column count that is zero or does not divide the inputs evenly is reported as a plain
        // shape mismatch.
        if (actualScales.size() == 2 && actualScales[0] == rows && actualScales[1] >= 1 &&
            inputs % actualScales[1] == 0) {
            throw QuantizedWeightMismatch::groupSize(prefix, groupSize, inputs / actualScales[1]);
        }
        throw QuantizedWeightMismatch::shape(prefix + ".scales", expectedScales, actualScales);
    }
}

}  // namespace

// Each entry records the file and its own key, so that a failure can name where the tensor came
// from.
void applyWeightsStrictly(Module& root, const TensorMap& weights, const fs::path& file) {
    CheckpointEntries entries;
    for (const auto& [key, tensor] : weights) entries[key] = CheckpointEntry{tensor, file, key};
    StrictLoadPlan(root, entries, file).apply();
}

void loadWeightsStrictly(Module& root, const fs::path& folder, const std::string& fileName) {
    const fs::path file = folder / fileName;
    std::error_code error;
    // The error code overload keeps a failed lookup from throwing a filesystem error; a missing
    // file, a directory or an unreadable path all end as noWeightsFound.
    if (!fs::is_regular_file(file, error)) throw WeightLoadingError::noWeightsFound(folder);
    applyWeightsStrictly(root, readSafeTensors(file), file);
}

TensorMap loadSafetensors(const fs::path& file) {
    return readSafeTensors(file);
}

TensorMap loadAllSafetensors(const fs::path& folder, const std::optional<std::string>& prefix,
                             bool stripPrefix) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".safetensors") files.push_back(entry.path());
    }
    if (files.empty()) throw WeightLoadingError::noWeightsFound(folder);
    // Directory iteration has no defined order, so the sort is what makes the overwriting in the
    // merge below repeatable.
    std::sort(files.begin(), files.end());
    TensorMap merged;
    for (const fs::path& file : files) {
        for (auto& [name, tensor] : readSafeTensors(file)) merged[name] = tensor;
    }
    // Without a prefix everything is returned and stripPrefix has no effect.
    if (!prefix) return merged;
    TensorMap kept;
    for (auto& [name, tensor] : merged) {
        // Searching backwards from position 0 can only match at the start of the name. With prefix
        // "encoder." and stripping on, "encoder.norm.weight" is kept as "norm.weight", while
        // "my.encoder.norm.weight" is dropped.
        if (name.rfind(*prefix, 0) != 0) continue;
        kept[stripPrefix ? name.substr(prefix->size()) : name] = tensor;
    }
    return kept;
}

void applyLinearWeights(Linear& layer, const std::string& prefix, const TensorMap& weights) {
    applyWeightAndBias(layer, prefix, weights);
}

void applyLayerNormWeights(LayerNorm& layer, const std::string& prefix, const TensorMap& weights) {
    applyWeightAndBias(layer, prefix, weights);
}

void applyRMSNormWeights(RMSNorm& layer, const std::string& prefix, const TensorMap& weights) {
    Parameters parameters;
    take(parameters, "weight", weights, prefix + ".weight");
    update(layer, parameters);
}

void applyEmbeddingWeights(Embedding& layer, const std::string& prefix, const TensorMap& weights) {
    Parameters parameters;
    take(parameters, "weight", weights, prefix + ".weight");
    update(layer, parameters);
}

// With transpose, a weight of shape [256, 80, 3] reaches the layer as [256, 3, 80].
void applyConv1dWeights(Conv1d& layer, const std::string& prefix, const TensorMap& weights,
                        bool transpose) {
    applyConvolution(layer, prefix, weights, transpose, {0, 2, 1});
}

// The input axis comes first in the stored form here, so the order differs from the plain
// convolution: [512, 256, 4] becomes [256, 4, 512].
void applyConvTransposed1dWeights(ConvTransposed1d& layer, const std::string& prefix,
                                  const TensorMap& weights, bool transpose) {
    applyConvolution(layer, prefix, weights, transpose, {1, 2, 0});
}

// Accepts any Linear and finds out at run time whether it is quantized. "biases" holds the
// quantization offsets taken along with the scales, while "bias" is the layer's ordinary additive
// term, looked up for both kinds.
void applyQuantizedLinearWeights(Linear& layer, const std::string& prefix,
                                 const TensorMap& weights) {
    Parameters parameters;
    take(parameters, "weight", weights, prefix + ".weight");
    if (dynamic_cast<QuantizedLinear*>(&layer) != nullptr) {
        take(parameters, "scales", weights, prefix + ".scales");
        take(parameters, "biases", weights, prefix + ".biases");
    }
    take(parameters, "bias", weights, prefix + ".bias");
    update(layer, parameters);
}

void applyMaybeQuantizedLinearWeights(Linear& layer, const std::string& prefix,
                                      const TensorMap& weights) {
    // Both the checkpoint and the layer must be quantized for the quantized route; if either is
    // not, only weight and bias are looked up.
    if (weights.count(prefix + ".scales") && dynamic_cast<QuantizedLinear*>(&layer) != nullptr) {
        applyQuantizedLinearWeights(layer, prefix, weights);
    } else {
        applyLinearWeights(layer, prefix, weights);
    }
}

void applyQuantizedEmbeddingWeights(PreQuantizedEmbedding& layer, const std::string& prefix,
                                    const TensorMap& weights) {
    Parameters parameters;
    take(parameters, "weight", weights, prefix + ".weight");
    take(parameters, "scales", weights, prefix + ".scales");
    take(parameters, "biases", weights, prefix + ".biases");
    update(layer, parameters);
}

// The choice is made separately for each projection, so one block may mix quantized and plain
// layers. For prefix "layers.0.mlp" the first weight key is "layers.0.mlp.gate_proj.weight".
void applyMLPWeights(MLP& block, const std::string& prefix, const TensorMap& weights) {
    applyMaybeQuantizedLinearWeights(block.gateProj(), prefix + ".gate_proj", weights);
    applyMaybeQuantizedLinearWeights(block.upProj(), prefix + ".up_proj", weights);
    applyMaybeQuantizedLinearWeights(block.downProj(), prefix + ".down_proj", weights);
}

void applyQuantizedMLPWeights(QuantizedMLP& block, const std::string& prefix,
                              const TensorMap& weights) {
    applyQuantizedLinearWeights(block.gateProj(), prefix + ".gate_proj", weights);
    applyQuantizedLinearWeights(block.upProj(), prefix + ".up_proj", weights);
    applyQuantizedLinearWeights(block.downProj(), prefix + ".down_proj", weights);
}

void checkQuantizedLinearWeights(const QuantizedLinear& layer, const std::string& prefix,
                                 const TensorMap& weights) {
    const at::Tensor& weight = layer.weight();
    std::int64_t rows = weight.size(0);
    // Undoes the packing to get the input count from the layer's own weight: 64 words at 4 bits
    // are 64 * 32 / 4 = 512 inputs.
    std::int64_t inputs = weight.size(1) * 32 / layer.bits();
    checkQuantized(prefix, weights, rows, inputs, layer.bits(), layer.groupSize());
}

void checkQuantizedEmbeddingWeights(const PreQuantizedEmbedding& layer, const std::string& prefix,
                                    const TensorMap& weights) {
    checkQuantized(prefix, weights, layer.embeddingCount(), layer.dimensions(), layer.bits(),
                   layer.groupSize());
}

// The check must come first: it throws before the update, which is what leaves the layer untouched
// on a mismatch.
void applyCheckedQuantizedLinearWeights(QuantizedLinear& layer, const std::string& prefix,
                                        const TensorMap& weights) {
    checkQuantizedLinearWeights(layer, prefix, weights);
    applyQuantizedLinearWeights(layer, prefix, weights);
}

void applyCheckedQuantizedEmbeddingWeights(PreQuantizedEmbedding& layer, const std::string& prefix,
                                           const TensorMap& weights) {
    checkQuantizedEmbeddingWeights(layer, prefix, weights);
    applyQuantizedEmbeddingWeights(layer, prefix, weights);
}

}  // namespace MLXCommon::CommonWeightLoader
