#pragma once
// The tensors of the noise suppressor's safetensors checkpoint, by name, with
// the shapes a configuration gives them. The loader checks a checkpoint
// against this table and the tests write synthetic checkpoints from it.

#include "SpeechEnhancement/DeepFilterNet3Config.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SpeechEnhancement {

struct DeepFilterNet3WeightSpec {
    std::string name;
    std::vector<std::int64_t> shape;
};

// Every tensor the network reads, in the order it builds its layers.
// Convolution weights are [out, time kernel, frequency kernel, in / groups],
// grouped linear weights [groups, in / group, out / group].
std::vector<DeepFilterNet3WeightSpec> deepFilterNet3Weights(const DeepFilterNet3Config& config);

// The prefix of recurrent layer `index` of a block with `layers` layers: a
// single layer sits directly under ".gru", several under ".gru.layers.N".
std::string deepFilterNet3GruPrefix(const std::string& block, std::int64_t layers,
                                    std::int64_t index);

}  // namespace SpeechEnhancement
