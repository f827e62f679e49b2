#pragma once
// Brings checkpoint tensors into layers: reads safetensors files into one
// name-to-tensor map and copies a layer's tensors (its prefix plus ".weight",
// ".bias", ".scales", ".biases") into it. The plain appliers never fail and
// leave a parameter alone when its tensor is absent; the checked quantized
// appliers compare the checkpoint with the layer first.

#include "MLXCommon/Layers.h"
#include "MLXCommon/SafeTensors.h"

#include <filesystem>
#include <optional>
#include <string>

namespace MLXCommon::CommonWeightLoader {

TensorMap loadSafetensors(const std::filesystem::path& file);

// Every ".safetensors" file directly in the folder, read in name order so a
// tensor held by several files resolves the same way everywhere (the last
// name wins). With a prefix only names that begin with it are kept, and
// stripPrefix removes it from them. Throws WeightLoadingError::noWeightsFound,
// SafeTensorsError, or std::filesystem::filesystem_error.
TensorMap loadAllSafetensors(const std::filesystem::path& folder,
                             const std::optional<std::string>& prefix, bool stripPrefix);

void applyLinearWeights(Linear& layer, const std::string& prefix, const TensorMap& weights);
void applyLayerNormWeights(LayerNorm& layer, const std::string& prefix, const TensorMap& weights);
void applyRMSNormWeights(RMSNorm& layer, const std::string& prefix, const TensorMap& weights);
void applyEmbeddingWeights(Embedding& layer, const std::string& prefix, const TensorMap& weights);
// transpose: weights stored [out, in, kernel] become [out, kernel, in].
void applyConv1dWeights(Conv1d& layer, const std::string& prefix, const TensorMap& weights,
                        bool transpose);
// transpose: weights stored [in, out, kernel] become [out, kernel, in].
void applyConvTransposed1dWeights(ConvTransposed1d& layer, const std::string& prefix,
                                  const TensorMap& weights, bool transpose);
void applyQuantizedLinearWeights(Linear& layer, const std::string& prefix,
                                 const TensorMap& weights);
void applyMaybeQuantizedLinearWeights(Linear& layer, const std::string& prefix,
                                      const TensorMap& weights);
void applyQuantizedEmbeddingWeights(PreQuantizedEmbedding& layer, const std::string& prefix,
                                    const TensorMap& weights);
void applyMLPWeights(MLP& block, const std::string& prefix, const TensorMap& weights);
void applyQuantizedMLPWeights(QuantizedMLP& block, const std::string& prefix,
                              const TensorMap& weights);

// Fills every parameter of a whole network from one file, or nothing: each
// tensor must name a parameter of `root` (dotted path), each parameter must
// be present with its shape, and a float parameter takes only a float tensor
// (converted to the parameter's type); other types must match exactly.
// Throws WeightLoadingError naming the file and the key before any parameter
// changes.
void applyWeightsStrictly(Module& root, const TensorMap& weights,
                          const std::filesystem::path& file);

// applyWeightsStrictly from one file of a model folder: a folder without it
// throws WeightLoadingError::noWeightsFound with the folder.
void loadWeightsStrictly(Module& root, const std::filesystem::path& folder,
                         const std::string& fileName = "model.safetensors");

// Throw QuantizedWeightMismatch and leave the layer untouched on a mismatch.
// The check* forms only compare.
void checkQuantizedLinearWeights(const QuantizedLinear& layer, const std::string& prefix,
                                 const TensorMap& weights);
void checkQuantizedEmbeddingWeights(const PreQuantizedEmbedding& layer, const std::string& prefix,
                                    const TensorMap& weights);
void applyCheckedQuantizedLinearWeights(QuantizedLinear& layer, const std::string& prefix,
                                        const TensorMap& weights);
void applyCheckedQuantizedEmbeddingWeights(PreQuantizedEmbedding& layer, const std::string& prefix,
                                           const TensorMap& weights);

}  // namespace MLXCommon::CommonWeightLoader
