/*
 * Gives the tests one small network in several forms and an independent way to compute what it
 * should output. tinyConfig sets the sizes, seededWeights draws a value for each tensor of that
 * configuration's layout, and writeModel stores both in a folder for the loaders. ReferenceNetwork
 * is built from the same configuration and weights; the result of its encode is passed to its
 * logits as the memory. It finds tensors by their layout names, and a missing one throws from the
 * map lookup when it is first needed.
 */
#pragma once
// A tiny translation network for the tests: its configuration, seeded
// float16 weights written as a safetensors file beside "config.json", and a
// plain-loop double-precision reference of its encoder and decoder.

#include "MLXCommon/SafeTensors.h"
#include "OrvoTranslation/M2M100Config.h"
#include "OrvoTranslation/M2M100Network.h"

#include <ATen/ATen.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace OrvoTranslation::testing {

// The width of 64 and the encoder's 128 are multiples of 64, as packing a linear layer needs. Two
// heads get 32 values each, and ids used with this network must stay below 40. Tests that decode
// further than the default 32 positions pass a larger bound.
inline M2M100Config tinyConfig(std::int64_t maxPositions = 32) {
    M2M100Config c;
    c.dModel = 64;
    c.encoderLayers = 2;
    c.decoderLayers = 2;
    c.encoderAttentionHeads = 2;
    c.decoderAttentionHeads = 2;
    c.encoderFfnDim = 128;
    c.decoderFfnDim = 96;  // so the decoder's fc2 (input 96) stays float when quantised
    c.vocabSize = 40;
    c.maxPositionEmbeddings = maxPositions;
    c.scaleEmbedding = true;
    c.padTokenId = 1;
    c.eosTokenId = 2;
    c.decoderStartTokenId = 2;
    return c;
}

// Holds each key the parser requires, so tests can remove or change one key and know that the rest
// is valid.
inline nlohmann::json configJson(const M2M100Config& c) {
    return {{"d_model", c.dModel},
            {"encoder_layers", c.encoderLayers},
            {"decoder_layers", c.decoderLayers},
            {"encoder_attention_heads", c.encoderAttentionHeads},
            {"decoder_attention_heads", c.decoderAttentionHeads},
            {"encoder_ffn_dim", c.encoderFfnDim},
            {"decoder_ffn_dim", c.decoderFfnDim},
            {"vocab_size", c.vocabSize},
            {"max_position_embeddings", c.maxPositionEmbeddings},
            {"scale_embedding", c.scaleEmbedding},
            {"pad_token_id", c.padTokenId},
            {"eos_token_id", c.eosTokenId},
            {"decoder_start_token_id", c.decoderStartTokenId}};
}

// Seeded float16 weights for every tensor of the layout: layer norms near
// one and zero, the rest small normal values.
inline MLXCommon::TensorMap seededWeights(const M2M100Config& config, std::uint64_t seed = 7) {
    // This reseeds ATen's default generator, so random tensors the caller draws afterwards repeat
    // as well. The values also depend on the order of the layout, since each tensor takes the next
    // numbers.
    at::manual_seed(seed);
    MLXCommon::TensorMap weights;
    for (const auto& [name, shape] : m2m100WeightLayout(config)) {
        // A substring search, so it covers the final "layer_norm" as well as names such as
        // "self_attn_layer_norm".
        const bool norm = name.find("layer_norm") != std::string::npos;
        at::Tensor value = at::randn(shape, at::kFloat) * (norm ? 0.1 : 0.2);
        if (norm && name.ends_with(".weight")) value = value + 1;
        // Rounding to float16 here gives the network and the reference the same rounded values, so
        // this rounding does not count as a difference between them.
        weights[name] = value.to(at::kHalf);
    }
    return weights;
}

// The weights are not checked against the configuration, which lets tests write damaged sets. The
// stream is a temporary, so the configuration is flushed and closed before the weights are
// written.
inline void writeModel(const std::filesystem::path& folder, const M2M100Config& config,
                       const MLXCommon::TensorMap& weights) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "config.json") << configJson(config).dump();
    MLXCommon::writeSafeTensors(folder / "m2m100_model_fp16.safetensors", weights);
}

// The network in double precision with plain loops, from the same weights.
class ReferenceNetwork {
  public:
    using Matrix = std::vector<std::vector<double>>;

    ReferenceNetwork(const M2M100Config& config, const MLXCommon::TensorMap& weights)
        : config_(config) {
        for (const auto& [name, tensor] : weights) {
            // The values are copied through a raw pointer, which is right only for a dense
            // row-major tensor; contiguous() ensures that. The shape is kept separately because
            // the flat vector loses it.
            const at::Tensor d = tensor.to(at::kDouble).contiguous();
            values_[name] =
                std::vector<double>(d.data_ptr<double>(), d.data_ptr<double>() + d.numel());
            shapes_[name] = tensor.sizes().vec();
        }
    }

    // The encoder output of one source (real ids only, no padding).
    Matrix encode(const std::vector<std::int64_t>& ids) const {
        Matrix x;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Positions start just after the padding id: with padding 1, the first token is at
            // position 2.
            x.push_back(embedAt(ids[i], config_.padTokenId + 1 + static_cast<std::int64_t>(i)));
        }
        for (std::int64_t l = 0; l < config_.encoderLayers; ++l) {
            const std::string p = "model.encoder.layers." + std::to_string(l);
            // The norm is applied to the input of the block and the result is added to the
            // unnormalised x. Both arguments are built before add changes x; the feed-forward
            // block below then sees the updated x.
            add(x, attention(norm(x, p + ".self_attn_layer_norm"),
                             norm(x, p + ".self_attn_layer_norm"), p + ".self_attn",
                             config_.encoderAttentionHeads, false));
            add(x, feedForward(norm(x, p + ".final_layer_norm"), p));
        }
        return norm(x, "model.encoder.layer_norm");
    }

    // Logits after the last of `tokens` (the first being the start token),
    // recomputing the whole prefix with causal self-attention.
    std::vector<double> logits(const Matrix& memory,
                               const std::vector<std::int64_t>& tokens) const {
        Matrix x;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            x.push_back(embedAt(tokens[i], config_.padTokenId + 1 + static_cast<std::int64_t>(i)));
        }
        for (std::int64_t l = 0; l < config_.decoderLayers; ++l) {
            const std::string p = "model.decoder.layers." + std::to_string(l);
            const Matrix h = norm(x, p + ".self_attn_layer_norm");
            add(x, attention(h, h, p + ".self_attn", config_.decoderAttentionHeads, true));
            // Queries come from the decoder, keys and values from the encoder output. That output
            // is already normalised and has no padding, so each of its rows is visible.
            add(x, attention(norm(x, p + ".encoder_attn_layer_norm"), memory, p + ".encoder_attn",
                             config_.decoderAttentionHeads, false));
            add(x, feedForward(norm(x, p + ".final_layer_norm"), p));
        }
        // Only the last row predicts the next token. `tokens` must not be empty, since back()
        // needs a row.
        const auto last = norm(x, "model.decoder.layer_norm").back();
        const auto& table = values_.at("model.shared.weight");
        std::vector<double> out(static_cast<std::size_t>(config_.vocabSize));
        const auto d = static_cast<std::size_t>(config_.dModel);
        for (std::size_t v = 0; v < out.size(); ++v) {
            // The output layer is the embedding table itself, without a bias: the logit of id v is
            // the dot product of row v with the final state.
            for (std::size_t j = 0; j < d; ++j) out[v] += table[v * d + j] * last[j];
        }
        return out;
    }

  private:
    std::vector<double> embedAt(std::int64_t id, std::int64_t position) const {
        const auto d = static_cast<std::size_t>(config_.dModel);
        const auto& table = values_.at("model.shared.weight");
        // For a width of 64 the factor is 8.
        const double scale = config_.scaleEmbedding ? std::sqrt(static_cast<double>(d)) : 1.0;
        const std::size_t half = d / 2;
        std::vector<double> row(d, 0.0);
        for (std::size_t j = 0; j < d; ++j)
            row[j] = table[static_cast<std::size_t>(id) * d + j] * scale;
        if (position == config_.padTokenId) return row;
        for (std::size_t k = 0; k < half; ++k) {
            // The frequencies fall from 1 at k = 0 to 1/10000 at the last k. With a width of 64,
            // half is 32 and the divisor 31; a width below 4 would make the divisor zero or wrap
            // it around.
            const double frequency = std::exp(static_cast<double>(k) * -std::log(10000.0) /
                                              static_cast<double>(half - 1));
            // Sines fill the first half of the row and cosines the second half; they are not
            // interleaved.
            row[k] += std::sin(static_cast<double>(position) * frequency);
            row[half + k] += std::cos(static_cast<double>(position) * frequency);
        }
        return row;
    }

    // Adds in place, so y must be at least as large as x in both dimensions.
    static void add(Matrix& x, const Matrix& y) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            for (std::size_t j = 0; j < x[i].size(); ++j) x[i][j] += y[i][j];
        }
    }

    Matrix linear(const Matrix& x, const std::string& name) const {
        const auto& w = values_.at(name + ".weight");
        const auto& b = values_.at(name + ".bias");
        // Weights are stored as [outputs, inputs] row by row, so the weight from input i to output
        // o is at o * in + i.
        const auto out = static_cast<std::size_t>(shapes_.at(name + ".weight")[0]);
        const auto in = static_cast<std::size_t>(shapes_.at(name + ".weight")[1]);
        Matrix y(x.size(), std::vector<double>(out));
        for (std::size_t l = 0; l < x.size(); ++l) {
            for (std::size_t o = 0; o < out; ++o) {
                double sum = b[o];
                for (std::size_t i = 0; i < in; ++i) sum += w[o * in + i] * x[l][i];
                y[l][o] = sum;
            }
        }
        return y;
    }

    Matrix norm(const Matrix& x, const std::string& name) const {
        const auto& w = values_.at(name + ".weight");
        const auto& b = values_.at(name + ".bias");
        Matrix y = x;
        for (auto& row : y) {
            double mean = 0, variance = 0;
            for (double v : row) mean += v;
            mean /= static_cast<double>(row.size());
            for (double v : row) variance += (v - mean) * (v - mean);
            // Divides by the count, not the count less one. The row {1, 3} has mean 2 and variance
            // 1 and becomes about {-1, 1} before weight and bias. The 1e-5 under the root keeps a
            // constant row from dividing by zero.
            variance /= static_cast<double>(row.size());
            for (std::size_t j = 0; j < row.size(); ++j) {
                row[j] = (row[j] - mean) / std::sqrt(variance + 1e-5) * w[j] + b[j];
            }
        }
        return y;
    }

    Matrix feedForward(const Matrix& x, const std::string& prefix) const {
        Matrix h = linear(x, prefix + ".fc1");
        for (auto& row : h) {
            for (double& v : row) v = std::max(v, 0.0);
        }
        return linear(h, prefix + ".fc2");
    }

    Matrix attention(const Matrix& queries, const Matrix& keys, const std::string& name,
                     std::int64_t heads, bool causal) const {
        const Matrix q = linear(queries, name + ".q_proj");
        const Matrix k = linear(keys, name + ".k_proj");
        const Matrix v = linear(keys, name + ".v_proj");
        const auto d = static_cast<std::size_t>(config_.dModel);
        // Each head works on its own slice of the row: with 64 values and two heads, head 1 uses
        // 32 to 63.
        const std::size_t headDim = d / static_cast<std::size_t>(heads);
        const double scale = 1.0 / std::sqrt(static_cast<double>(headDim));
        Matrix merged(q.size(), std::vector<double>(d));
        for (std::size_t h = 0; h < static_cast<std::size_t>(heads); ++h) {
            for (std::size_t i = 0; i < q.size(); ++i) {
                // With `causal`, row i sees rows 0 to i only, so row 2 sees three. This presumes
                // that queries and keys are the same sequence.
                const std::size_t visible = causal ? i + 1 : k.size();
                std::vector<double> scores(visible);
                double top = -1e300;
                for (std::size_t j = 0; j < visible; ++j) {
                    double s = 0;
                    for (std::size_t c = 0; c < headDim; ++c) {
                        s += q[i][h * headDim + c] * k[j][h * headDim + c];
                    }
                    scores[j] = s * scale;
                    top = std::max(top, scores[j]);
                }
                double total = 0;
                // Subtracting the largest score makes the largest exponent 0, so exp cannot
                // overflow and the total is at least 1. The inner assignment replaces each score
                // by its exponential, which the weighted sum below divides by the total.
                for (double& s : scores) total += (s = std::exp(s - top));
                for (std::size_t j = 0; j < visible; ++j) {
                    for (std::size_t c = 0; c < headDim; ++c) {
                        merged[i][h * headDim + c] += scores[j] / total * v[j][h * headDim + c];
                    }
                }
            }
        }
        return linear(merged, name + ".out_proj");
    }

    M2M100Config config_;
    std::map<std::string, std::vector<double>> values_;
    std::map<std::string, std::vector<std::int64_t>> shapes_;
};

}  // namespace OrvoTranslation::testing
