/*
 * Makes repeatable weights and audio, and scores the audio with plain loops whose results can be
 * compared with a network's. One weight map serves all of it: it can be saved in the network's
 * layout, rearranged into the publisher's, or given to the reference scorer. The scorer keeps
 * audio context and LSTM state between calls, so a stream's chunks must be given in order and a
 * new stream needs a new object. Weights and noise both reseed ATen's global generator, which
 * affects later random draws elsewhere in the same process.
 */
#pragma once
// Synthetic Silero checkpoints with the real keys and shapes, and an
// independent double-precision loop over the same arithmetic, chunk by
// chunk with carried context and state.

#include "MLXCommon/SafeTensors.h"

#include <ATen/ATen.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ZadidiRIR::testing {

// Weights scaled by 1/sqrt(fan-in) so probabilities stay away from 0 and 1;
// decoderBias shifts the head (a large value makes every chunk speech).
inline MLXCommon::TensorMap sileroWeights(std::uint64_t seed, float decoderBias = 0.0f) {
    // The values depend on the seed and on the order of the draws, so adding or moving a scaled()
    // call changes the tensors drawn after it.
    at::manual_seed(seed);
    auto scaled = [](std::vector<std::int64_t> shape, double fanIn) {
        return at::randn(shape, at::kFloat) / std::sqrt(fanIn);
    };
    MLXCommon::TensorMap w;
    // 129 real rows followed by 129 imaginary rows, each over 256 samples. The standard deviation
    // is 4 / sqrt(256) = 0.25.
    w["stft.weight"] = scaled({258, 256, 1}, 256) * 4;
    // Layer i maps channels[i] to channels[i + 1]: layer 0 takes the 129 STFT bins to 128 channels
    // with a [128, 3, 129] kernel and a fan-in of 3 * 129 = 387. The last entry must equal the
    // LSTM's input width of 128.
    const std::int64_t channels[5] = {129, 128, 64, 64, 128};
    for (int i = 0; i < 4; ++i) {
        const std::string key = "encoder." + std::to_string(i);
        w[key + ".weight"] = scaled({channels[i + 1], 3, channels[i]}, 3.0 * channels[i]) * 2;
        w[key + ".bias"] = scaled({channels[i + 1]}, 10);
    }
    // The 512 rows are four blocks of 128, in the order input gate, forget gate, candidate, output
    // gate; score() indexes them that way.
    w["lstm.Wx"] = scaled({512, 128}, 128);
    w["lstm.Wh"] = scaled({512, 128}, 128);
    w["lstm.bias"] = scaled({512}, 10);
    w["decoder.weight"] = scaled({1, 1, 128}, 128) * 4;
    w["decoder.bias"] = at::full({1}, decoderBias);
    return w;
}

inline void writeSileroWeights(const std::filesystem::path& folder,
                               const MLXCommon::TensorMap& weights) {
    std::filesystem::create_directories(folder);
    MLXCommon::writeSafeTensors(folder / "model.safetensors", weights);
}

// The same weights as the publisher's 16 kHz safetensors file holds them:
// kernels [out, in, kernel], the LSTM cell's bias split in two unequal parts.
inline MLXCommon::TensorMap publisherSileroWeights(const MLXCommon::TensorMap& ours) {
    // Swaps the last two dimensions, so [128, 3, 129] becomes [128, 129, 3]. permute() only
    // changes the strides; contiguous() then lays the elements out in the new order.
    auto kernel = [&](const std::string& name) {
        return ours.at(name).permute({0, 2, 1}).contiguous();
    };
    MLXCommon::TensorMap p;
    p["stft_conv.weight"] = kernel("stft.weight");
    for (int i = 0; i < 4; ++i) {
        const std::string from = "encoder." + std::to_string(i);
        const std::string to = "conv" + std::to_string(i + 1);
        p[to + ".weight"] = kernel(from + ".weight");
        p[to + ".bias"] = ours.at(from + ".bias");
    }
    p["lstm_cell.weight_ih"] = ours.at("lstm.Wx");
    p["lstm_cell.weight_hh"] = ours.at("lstm.Wh");
    // The two parts add up to the original bias within float rounding. As they differ, using one
    // part alone or counting one twice gives wrong values.
    const at::Tensor share = at::linspace(-0.5, 0.5, 512, at::kFloat);
    p["lstm_cell.bias_ih"] = ours.at("lstm.bias") - share;
    p["lstm_cell.bias_hh"] = share;
    p["final_conv.weight"] = kernel("decoder.weight");
    p["final_conv.bias"] = ours.at("decoder.bias");
    return p;
}

// A stream scored the naive way: every convolution and gate written out.
class SileroReference {
  public:
    explicit SileroReference(const MLXCommon::TensorMap& weights) : w_(weights) {}

    // One 512-sample chunk after the previous ones.
    double score(std::span<const float> chunk) {
        // The 64 samples kept from the previous chunk come first, so this copy must be made before
        // the context is overwritten below.
        std::vector<double> x(context_.begin(), context_.end());
        x.insert(x.end(), chunk.begin(), chunk.end());
        // Keeps samples 448 to 511 for the next call; the chunk must therefore hold at least 512
        // samples.
        for (int k = 0; k < 64; ++k) context_[k] = chunk[448 + k];
        const int n = static_cast<int>(x.size());
        // Reflects the end without repeating the last sample. With n = 576 it appends x[574] down
        // to x[511], giving 640 samples; n is fixed beforehand because x grows in the loop.
        for (int k = 0; k < 64; ++k) x.push_back(x[n - 2 - k]);

        const at::Tensor stft = w_.at("stft.weight").to(at::kDouble).contiguous();
        const double* s = stft.data_ptr<double>();
        std::vector<std::vector<double>> m(4, std::vector<double>(129));
        // Windows of 256 samples with a hop of 128 fit (640 - 256) / 128 + 1 = 4 times, the last
        // covering samples 384 to 639.
        for (int f = 0; f < 4; ++f) {
            for (int b = 0; b < 129; ++b) {
                double re = 0, im = 0;
                for (int k = 0; k < 256; ++k) {
                    re += s[b * 256 + k] * x[128 * f + k];
                    im += s[(129 + b) * 256 + k] * x[128 * f + k];
                }
                m[f][b] = std::sqrt(re * re + im * im);
            }
        }
        // These strides shrink the 4 frames to 4, 2, 1 and 1, so a single frame is left for the
        // LSTM.
        const int strides[4] = {1, 2, 2, 1};
        for (int layer = 0; layer < 4; ++layer) {
            const std::string key = "encoder." + std::to_string(layer);
            m = convolve(m, w_.at(key + ".weight"), w_.at(key + ".bias"), strides[layer]);
        }
        const std::vector<double>& in = m.at(0);
        const at::Tensor wx = w_.at("lstm.Wx").to(at::kDouble).contiguous();
        const at::Tensor wh = w_.at("lstm.Wh").to(at::kDouble).contiguous();
        const at::Tensor bias = w_.at("lstm.bias").to(at::kDouble).contiguous();
        // All gate sums are finished before the state changes, because each of them reads the
        // whole previous h_.
        std::vector<double> g(512);
        for (int r = 0; r < 512; ++r) {
            double sum = bias.data_ptr<double>()[r];
            for (int i = 0; i < 128; ++i) sum += wx.data_ptr<double>()[r * 128 + i] * in[i];
            for (int i = 0; i < 128; ++i) sum += wh.data_ptr<double>()[r * 128 + i] * h_[i];
            g[r] = sum;
        }
        const at::Tensor dw = w_.at("decoder.weight").to(at::kDouble).contiguous();
        double head = w_.at("decoder.bias").item<double>();
        for (int j = 0; j < 128; ++j) {
            // The cell is updated first, since the new h_ is computed from the new c_.
            c_[j] = sigmoid(g[128 + j]) * c_[j] + sigmoid(g[j]) * std::tanh(g[256 + j]);
            h_[j] = sigmoid(g[384 + j]) * std::tanh(c_[j]);
            // The ReLU applies only to what the head sees; h_ itself keeps its negative values for
            // the next chunk.
            head += dw.data_ptr<double>()[j] * std::max(h_[j], 0.0);
        }
        return sigmoid(head);
    }

  private:
    static double sigmoid(double v) { return 1 / (1 + std::exp(-v)); }

    // Kernel 3, padding 1, then ReLU; weight [out, 3, in].
    static std::vector<std::vector<double>> convolve(const std::vector<std::vector<double>>& x,
                                                     const at::Tensor& weight,
                                                     const at::Tensor& bias, int stride) {
        const at::Tensor w = weight.to(at::kDouble).contiguous();
        const at::Tensor b = bias.to(at::kDouble).contiguous();
        const int out = static_cast<int>(w.size(0));
        const int in = static_cast<int>(w.size(2));
        // Padding adds 2 frames and the kernel takes 3: 4 frames at stride 2 give (4 + 2 - 3) / 2
        // + 1 = 2 in integer division.
        const int frames = (static_cast<int>(x.size()) + 2 - 3) / stride + 1;
        std::vector<std::vector<double>> y(frames, std::vector<double>(out));
        for (int t = 0; t < frames; ++t) {
            for (int o = 0; o < out; ++o) {
                double sum = b.data_ptr<double>()[o];
                for (int k = 0; k < 3; ++k) {
                    const int src = t * stride + k - 1;
                    // Skipping positions outside the input equals zero padding. At stride 2,
                    // output 0 wants frames -1, 0 and 1 and drops the first.
                    if (src < 0 || src >= static_cast<int>(x.size())) continue;
                    for (int i = 0; i < in; ++i) {
                        // Row-major position of [o, k, i] in the [out, 3, in] kernel.
                        sum += w.data_ptr<double>()[(o * 3 + k) * in + i] * x[src][i];
                    }
                }
                y[t][o] = std::max(sum, 0.0);
            }
        }
        return y;
    }

    MLXCommon::TensorMap w_;
    // Context and state start at zero, as at the beginning of a stream, and nothing resets them
    // later.
    std::vector<double> context_ = std::vector<double>(64, 0.0);
    std::vector<double> h_ = std::vector<double>(128, 0.0);
    std::vector<double> c_ = std::vector<double>(128, 0.0);
};

// Uniform noise in [-amplitude, amplitude], repeatable.
inline std::vector<float> noise(std::size_t count, std::uint64_t seed, float amplitude = 0.5f) {
    at::manual_seed(seed);
    // rand() draws from [0, 1), which is stretched to [-1, 1) and then scaled by the amplitude.
    at::Tensor t = (at::rand({static_cast<std::int64_t>(count)}) * 2 - 1) * amplitude;
    return std::vector<float>(t.data_ptr<float>(), t.data_ptr<float>() + t.numel());
}

}  // namespace ZadidiRIR::testing
