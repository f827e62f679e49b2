#pragma once
// The Community-1 bundle's two networks on libtorch, served by the model
// runner under the Community-1 names: the speaker segmentation network
// ("waveform" [B, 1, N] -> "log_probabilities" [B, F, 7], the scores before
// the softmax) and the ResNet34 trunk with per-speaker masked statistics
// pooling ("waveform" [B, 1, N] and "weights" [B, S, F] -> "embedding"
// [B, S, 256], not normalised). Each reads only "model.safetensors" of its
// folder, strictly; nothing in a bundle is executed.

#include "MLXCommon/CoreMLLoader.h"
#include "ZadidiRIR/VADConfig.h"

#include <cstdint>

namespace ZadidiRIR {

// The shapes the factories build; the defaults are the bundle's networks,
// smaller ones make test bundles of the same structure.
struct Community1NetworkSizes {
    SegmentationConfig segmentation = SegmentationConfig::defaultConfig();
    std::int64_t embeddingChannels = 32;
};

void registerCommunity1Networks(MLXCommon::MLNetworkRegistry& registry,
                                const Community1NetworkSizes& sizes = {});

}  // namespace ZadidiRIR
