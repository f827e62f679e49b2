/*
 * Runs the noise suppressor's layers as functions without lasting state. Convolutions work on [1,
 * channels, time, frequency], while the grouped linear and recurrent layers work on [frames,
 * features]. Convolutions all pass through convolve, which adds no padding, so each block pads its
 * input first and thereby decides which neighbours a bin sees. Weights must already be in
 * libtorch's layout, by way of convWeight or flippedConvWeight.
 */
#include "SpeechEnhancement/DeepFilterNet3Blocks.h"

#include "MLXCommon/PooledProducts.h"

#include <cmath>

namespace SpeechEnhancement::DeepFilterNet3Blocks {

namespace {

at::Tensor pointwise(const at::Tensor& x, const at::Tensor& weight, const at::Tensor& bias) {
    return convolve(x, weight, bias);
}

inline float sigmoid(float v) {
    return 1.0f / (1.0f + std::exp(-v));
}

}  // namespace

at::Tensor convolve(const at::Tensor& x, const at::Tensor& weight, const at::Tensor& bias,
                    std::int64_t groups, std::int64_t fstride) {
    // On the tensor threads of the caller's scope (the track's share of the
    // speaker models' threads); small layers stay on the calling thread.
    return MLXCommon::pooledConv2d(x, weight, bias, {1, fstride}, {0, 0}, groups);
}

at::Tensor convWeight(const at::Tensor& checkpointWeight) {
    return checkpointWeight.to(at::kFloat).permute({0, 3, 1, 2}).contiguous();
}

at::Tensor flippedConvWeight(const at::Tensor& checkpointWeight) {
    // libtorch's convolution does not mirror its kernel, so a transposed one needs the mirroring
    // done here. Dimension 3 is the frequency kernel only after convWeight has permuted.
    return convWeight(checkpointWeight).flip({3}).contiguous();
}

at::Tensor inputConv(const at::Tensor& x, const InputConv& block, std::int64_t timePadding) {
    // The padding list starts at the last dimension: one bin on either side, then timePadding
    // frames in front and none behind. With a time kernel of 3 and padding 2, T frames stay T.
    const at::Tensor padded = at::constant_pad_nd(x, {1, 1, timePadding, 0});
    at::Tensor y = convolve(padded, block.conv, block.convBias, block.groups);
    if (block.pw.defined() && block.pwBias.defined()) y = pointwise(y, block.pw, block.pwBias);
    return at::relu(y);
}

at::Tensor sepConv(const at::Tensor& x, const SepConv& block) {
    // As many groups as channels gives each channel its own kernel. At stride 2, 32 bins become
    // (32 + 2 - 3) / 2 + 1 = 16, rounding down.
    const at::Tensor y =
        convolve(at::constant_pad_nd(x, {1, 1}), block.dw, at::Tensor(), x.size(1), block.fstride);
    return at::relu(pointwise(y, block.pw, block.pwBias));
}

at::Tensor sepConvT(const at::Tensor& x, const SepConvT& block) {
    // x0, 0, x1, 0, ...: a stride-2 transposed convolution as a plain one.
    const at::Tensor spread = at::stack({x, at::zeros_like(x)}, 4)
                                  .reshape({x.size(0), x.size(1), x.size(2), 2 * x.size(3)});
    const at::Tensor y =
        convolve(at::constant_pad_nd(spread, {1, 1}), block.dwFlipped, at::Tensor(), x.size(1));
    return at::relu(pointwise(y, block.pw, block.pwBias));
}

at::Tensor pathway(const at::Tensor& x, const Pathway& block) {
    const std::int64_t channels = block.w.numel();
    return at::relu(x * block.w.view({1, channels, 1, 1}) + block.bias.view({1, channels, 1, 1}));
}

at::Tensor groupedLinear(const at::Tensor& x, const at::Tensor& weight) {
    const std::int64_t frames = x.size(0);
    const std::int64_t groups = weight.size(0);
    // The groups become the batch dimension for bmm; they must be swapped back before the final
    // reshape, or frames and groups would mix.
    const at::Tensor perGroup = x.reshape({frames, groups, weight.size(1)}).transpose(0, 1);
    return at::bmm(perGroup, weight).transpose(0, 1).reshape({frames, groups * weight.size(2)});
}

at::Tensor gruLayer(const at::Tensor& x, const GRULayer& layer) {
    const std::int64_t hidden = layer.hidden;
    const std::int64_t frames = x.size(0);
    // The input's share of all gates is computed for every frame at once; only the product with
    // the hidden state has to wait for the frame before.
    const at::Tensor xw = at::addmm(layer.b, x, layer.wx.t()).contiguous();  // [T, 3H]
    const at::Tensor wh = layer.wh.contiguous();
    const at::Tensor bhn = layer.bhn.contiguous();
    at::Tensor out = at::empty({frames, hidden}, at::kFloat);
    at::Tensor h = at::zeros({hidden}, at::kFloat);
    at::Tensor hw = at::empty({3 * hidden}, at::kFloat);

    // Only the matrix-vector product goes through libtorch; the gates are a
    // plain loop, a dozen operations per frame fewer.
    float* state = h.data_ptr<float>();
    const float* hp = hw.data_ptr<float>();
    const float* bias = bhn.data_ptr<float>();
    for (std::int64_t t = 0; t < frames; ++t) {
        // Must finish before the inner loop, which overwrites h in place through state. hw already
        // has the right size, so hp stays valid.
        at::mv_out(hw, wh, h);
        const float* in = xw.data_ptr<float>() + t * 3 * hidden;
        float* row = out.data_ptr<float>() + t * hidden;
        for (std::int64_t i = 0; i < hidden; ++i) {
            const float r = sigmoid(in[i] + hp[i]);
            const float z = sigmoid(in[hidden + i] + hp[hidden + i]);
            const float n = std::tanh(in[2 * hidden + i] + r * (hp[2 * hidden + i] + bias[i]));
            // z is the share of the old state that is kept: with z = 0.75, old state 0 and
            // candidate 1, the new state is 0.25.
            state[i] = (1.0f - z) * n + z * state[i];
            row[i] = state[i];
        }
    }
    return out;
}

at::Tensor squeezedGru(const at::Tensor& x, const SqueezedGRU& block) {
    at::Tensor y = at::relu(groupedLinear(x, block.linearIn));
    for (const GRULayer& layer : block.layers) y = gruLayer(y, layer);
    if (block.linearOut.defined()) y = at::relu(groupedLinear(y, block.linearOut));
    return y;
}

}  // namespace SpeechEnhancement::DeepFilterNet3Blocks
