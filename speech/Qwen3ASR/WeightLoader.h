#pragma once
// Fills the recognizer's and the aligner's networks from a checkpoint folder:
// every ".safetensors" file of the folder in name order, components under
// "audio_tower." (encoder), "model." (text decoder) and "lm_head." (the
// aligner's head), the aligner's keys optionally behind "thinker.". Loading is
// strict: a component must hold exactly its network's parameters with their
// shapes and types, or a WeightLoadingError naming file and key is thrown and
// no module is changed. Progress lines go to standard output.

#include "MLXCommon/Layers.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3TextModel.h"

#include <filesystem>
#include <vector>

namespace Qwen3ASR::WeightLoader {

// In load order; throws WeightLoadingError::noWeightsFound when there are none.
std::vector<std::filesystem::path> safetensorFiles(const std::filesystem::path& folder);

void loadWeights(Qwen3AudioEncoder& encoder, const std::filesystem::path& folder);
void loadTextDecoderWeights(QuantizedTextModel& model, const std::filesystem::path& folder);
// Convolution kernels may be in either layout: [out, 3, 3, in] as the encoder
// keeps them, or [out, in, 3, 3], which is transposed.
void loadForcedAlignerWeights(Qwen3AudioEncoder& encoder, Qwen3TextModel& decoder,
                              MLXCommon::Linear& classifyHead, const std::filesystem::path& folder);

}  // namespace Qwen3ASR::WeightLoader
