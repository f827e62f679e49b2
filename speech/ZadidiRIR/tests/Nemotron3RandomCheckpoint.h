/*
 * Fills a tensor map, name by name, with random weights of the sizes a network shape asks for, so
 * that loading can be run without a real checkpoint. Two local helpers write the linear and norm
 * entries; the remaining tensors are set directly.
 */
#pragma once
// A checkpoint of the second end-to-end diarizer's network in the file's
// own layout with random weights: linear layers 8-bit affine (group 64)
// with small scales, w_qkv full precision unless asked otherwise, unit
// norms, zero biases. For real-size loading tests and benchmarks.

#include "MLXCommon/SafeTensors.h"
#include "ZadidiRIR/Nemotron3MLXNetwork.h"

#include <ATen/ATen.h>

#include <cmath>
#include <limits>
#include <string>

namespace ZadidiRIR::testing {

inline MLXCommon::TensorMap nemotron3RandomCheckpoint(const Nemotron3NetworkShape& s,
                                                      bool quantizedQkv = false) {
    // Reseeds ATen's global generator, so equal arguments give equal weights as long as the draws
    // below keep their order. A caller's later draws are affected too.
    at::manual_seed(1);
    MLXCommon::TensorMap w;
    auto linear = [&](const std::string& name, std::int64_t in, std::int64_t out, bool bias,
                      bool quantized = true) {
        if (quantized) {
            // Four 8-bit codes are packed into one 32-bit integer, hence in / 4 columns: 512
            // inputs take 128.
            w[name + ".weight"] =
                at::randint(std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max(), {out, in / 4}, at::kInt);
            // One scale for each group of 64 inputs, so in must be a multiple of 64.
            const at::Tensor scales =
                at::full({out, in / 64}, 0.02 / std::sqrt(static_cast<double>(in)));
            w[name + ".scales"] = scales.to(at::kBFloat16);
            // With this offset a code q stands for (q - 128) * scale, so codes 0 to 255 give
            // weights from -128 to 127 scales, roughly centred on zero.
            w[name + ".biases"] = (-128 * scales).to(at::kBFloat16);
        } else {
            w[name + ".weight"] = at::randn({out, in}) / std::sqrt(static_cast<double>(in));
        }
        if (bias) w[name + ".bias"] = at::zeros({out});
    };
    auto norm = [&](const std::string& name) {
        w[name + ".weight"] = at::ones({s.width});
        w[name + ".bias"] = at::zeros({s.width});
    };
    linear("encoder.pre_encode.proj", s.stack * s.melBins, s.width, false);
    norm("encoder.embed_norm");
    for (std::int64_t l = 0; l < s.layers; ++l) {
        const std::string p = "encoder.layers." + std::to_string(l);
        norm(p + ".norm1");
        norm(p + ".norm2");
        linear(p + ".attn.w_qkv", s.width, 3 * s.width, false, quantizedQkv);
        linear(p + ".attn.out_proj", s.width, s.width, true);
        linear(p + ".ffn.net.0", s.width, s.feedForward, true);
        linear(p + ".ffn.net.3", s.feedForward, s.width, true);
    }
    norm("encoder.final_norm");
    const std::string h = "sortformer_modules.";
    linear(h + "encoder_proj", s.width, s.headWidth, true);
    // Output channels, kernel width 3, then input channels: MLX's order for convolution weights.
    w[h + "subpixel_upsample.weight"] =
        0.01 * at::randn({s.headWidth * s.upsample, 3, s.headWidth});
    w[h + "subpixel_upsample.bias"] = at::zeros({s.headWidth * s.upsample});
    linear(h + "first_hidden_to_hidden", s.headWidth, s.headWidth, true);
    linear(h + "single_hidden_to_spks", s.headWidth, s.speakers, true);
    w[h + "learnable_sil_emb"] = at::zeros({s.width});
    return w;
}

}  // namespace ZadidiRIR::testing
