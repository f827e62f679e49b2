#pragma once
// Small synthetic models in the suppressor's text format, so the real
// loading and processing path runs without trained weights.

#include "OrvoPipeline/RNNoiseWeights.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace OrvoPipeline::synthetic {

struct SyntheticSizes {
    int inputDense = 4;
    int vad = 3;
    int noise = 5;
    int denoise = 6;
};

// The usual trained sizes.
inline constexpr SyntheticSizes trainedSizes{24, 24, 48, 96};

// A correctly wired model whose weights are `weight(layer, index)` and whose
// biases are zero, apart from the denoise output's, which is `gainBias` for
// every band.
template <typename WeightFn>
RNNoiseWeights makeWeights(SyntheticSizes sizes, int gainBias, WeightFn weight) {
    using W = RNNoiseWeights;
    const int f = W::featureCount;
    struct Shape {
        int inputs, neurons;
        W::Activation activation;
    };
    const Shape shapes[W::layerCount] = {
        {f, sizes.inputDense, W::Activation::tanh},
        {sizes.inputDense, sizes.vad, W::Activation::relu},
        {sizes.inputDense + sizes.vad + f, sizes.noise, W::Activation::relu},
        {sizes.vad + sizes.noise + f, sizes.denoise, W::Activation::tanh},
        {sizes.denoise, W::bandCount, W::Activation::sigmoid},
        {sizes.vad, 1, W::Activation::sigmoid},
    };
    W weights;
    for (std::size_t i = 0; i < W::layerCount; ++i) {
        W::Layer& layer = weights.layers[i];
        layer.inputs = shapes[i].inputs;
        layer.neurons = shapes[i].neurons;
        layer.activation = shapes[i].activation;
        const std::size_t gates = W::kind(i) == W::LayerKind::gru ? 3 : 1;
        layer.inputWeights.resize(std::size_t(layer.inputs) * layer.neurons * gates);
        for (std::size_t k = 0; k < layer.inputWeights.size(); ++k) {
            layer.inputWeights[k] = weight(i, k);
        }
        if (gates == 3) {
            layer.recurrentWeights.resize(std::size_t(layer.neurons) * layer.neurons * 3);
            for (std::size_t k = 0; k < layer.recurrentWeights.size(); ++k) {
                layer.recurrentWeights[k] = weight(i, k + layer.inputWeights.size());
            }
        }
        layer.bias.assign(std::size_t(layer.neurons) * gates, 0);
    }
    weights.layers[W::denoiseOutput].bias.assign(W::bandCount, gainBias);
    return weights;
}

// Every band gain is sigmoid(30) (1 to float precision) or sigmoid(-30): the
// network then passes or removes everything it is run on.
inline constexpr int passBias = 30 * 256;
inline constexpr int muteBias = -30 * 256;

inline RNNoiseWeights constantGainWeights(int gainBias, SyntheticSizes sizes = {}) {
    return makeWeights(sizes, gainBias, [](std::size_t, std::size_t) { return 0; });
}

// Weights drawn like a trained int8 model's, for cost measurements.
inline RNNoiseWeights randomWeights(SyntheticSizes sizes = trainedSizes, std::uint32_t seed = 7) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> value(-128, 127);
    return makeWeights(sizes, 0, [&](std::size_t, std::size_t) { return value(generator) / 4; });
}

}  // namespace OrvoPipeline::synthetic
