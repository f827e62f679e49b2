/*
 * Turns a batch of waveforms into class probabilities per frame. forward sends the audio through
 * the convolution front end, swaps its output to time-major order, runs the two LSTM stacks, then
 * the linear layers and the classifier, and returns softmax and logits together. The constructors
 * only shape the layers and register them by name; the weights come later through loadWeights. The
 * two helpers at the end read the probabilities: one as a single speech score, one as speaker
 * switches.
 */
#include "ZadidiRIR/SegmentationModel.h"

#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"
#include "ZadidiRIR/FrontEndConvolution.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ZadidiRIR {

namespace {

// The larger of x and 0.01 x is x itself from zero up and the damped value below it: 2 stays 2, -2
// becomes -0.02.
at::Tensor leakyReLU(const at::Tensor& x) {
    return at::maximum(x, 0.01 * x);
}

// The layers of one direction. The first reads the front end's last filter count; later ones read
// 2 h columns, the width of both directions side by side. The model calls this twice, so the
// directions share no weights.
std::shared_ptr<LSTMStack> stack(const SegmentationConfig& config) {
    std::vector<std::shared_ptr<LSTMLayer>> layers;
    const std::int64_t h = config.lstmHiddenSize();
    for (int k = 0; k < config.lstmNumLayers(); ++k) {
        layers.push_back(
            std::make_shared<LSTMLayer>(k == 0 ? config.sincnetFilters().back() : 2 * h, h));
    }
    return std::make_shared<LSTMStack>(layers);
}

}  // namespace

InstanceNorm::InstanceNorm(std::int64_t dimensions) {
    // Ones and zeros leave the normalised values unscaled until weights are loaded.
    registerParameter("weight", at::ones({dimensions}, at::kFloat));
    registerParameter("bias", at::zeros({dimensions}, at::kFloat));
}

at::Tensor InstanceNorm::operator()(const at::Tensor& x) const {
    // Dimension 1 is time and is kept with size 1, so mean and variance broadcast over the frames.
    // With a single frame the variance is 0, and the 1e-5 under the root keeps the division
    // finite.
    at::Tensor mean = x.mean({1}, true);
    at::Tensor centred = x - mean;
    at::Tensor variance = (centred * centred).mean({1}, true);
    return centred / at::sqrt(variance + 1e-5) * parameter("weight") + parameter("bias");
}

// Pools without a loop over frames: starting from the first frame of each window, it takes the
// maximum with the same selection shifted by 1 to kernelSize - 1. For length 10, kernel 3 and
// stride 3 that is frames 0, 3, 6, then 1, 4, 7, then 2, 5, 8; frame 9 is dropped.
at::Tensor maxPool1d(const at::Tensor& x, std::int64_t kernelSize, std::int64_t stride) {
    const std::int64_t length = x.size(1);
    // Integer division rounds towards zero, so without this check length 2 with kernel 3 and
    // stride 3 would count as one frame.
    if (length < kernelSize) return x.narrow(1, 0, 0);
    const std::int64_t frames = (length - kernelSize) / stride + 1;
    // The end lies just past the last window's start, so this slice and the shifted ones hold the
    // same number of frames. An open end would pick up frame 9 in the example above.
    at::Tensor out = x.slice(1, 0, (frames - 1) * stride + 1, stride);
    for (std::int64_t i = 1; i < kernelSize; ++i) {
        out = at::maximum(out, x.slice(1, i, i + (frames - 1) * stride + 1, stride));
    }
    return out;
}

SincNet::SincNet(const SegmentationConfig& config) : wavNorm_(std::make_shared<InstanceNorm>(1)) {
    const auto& filters = config.sincnetFilters();
    // The shortest of the three lists sets the number of blocks, which keeps the indexing below in
    // range.
    const std::size_t blocks = std::min(
        {filters.size(), config.sincnetKernelSizes().size(), config.sincnetStrides().size()});
    for (std::size_t k = 0; k < blocks; ++k) {
        // The waveform is one channel; each later block reads what the block before it puts out.
        const std::int64_t in = k == 0 ? 1 : filters[k - 1];
        kernels_.push_back(config.sincnetKernelSizes()[k]);
        strides_.push_back(config.sincnetStrides()[k]);
        conv_.push_back(std::make_shared<MLXCommon::Conv1d>(in, filters[k], kernels_.back(),
                                                            strides_.back(), 0, true));
        norm_.push_back(std::make_shared<InstanceNorm>(filters[k]));
    }
    registerModule("wav_norm", wavNorm_);
    registerModule("conv", std::make_shared<MLXCommon::ModuleList<MLXCommon::Conv1d>>(conv_));
    registerModule("norm", std::make_shared<MLXCommon::ModuleList<InstanceNorm>>(norm_));
}

// Follows the length through each block: an unpadded convolution, then a pool of width 3 and
// stride 3. With kernel 5 and stride 1, 20 frames become 16 and then 5. The two checks return 0
// before a too short length reaches the division.
std::int64_t SincNet::outputFrames(std::int64_t samples) const {
    std::int64_t length = samples;
    for (std::size_t k = 0; k < conv_.size(); ++k) {
        if (length < kernels_[k]) return 0;
        length = (length - kernels_[k]) / strides_[k] + 1;
        if (length < 3) return 0;
        length = (length - 3) / 3 + 1;
    }
    return length;
}

at::Tensor SincNet::operator()(const at::Tensor& x) const {
    const std::int64_t batch = x.size(0);
    const std::int64_t frames = outputFrames(x.size(2));
    // Leaves before a convolution sees too little input. The result still has the channel count,
    // taken from the last kernel's first dimension, so callers can transpose it as usual.
    if (frames == 0) {
        return at::zeros({batch, norm_.empty() ? 1 : conv_.back()->parameter("weight").size(0), 0},
                         x.options());
    }
    if (batch > 1) {
        // Window by window: one window's front-end stages fit the cache, a
        // batch of them does not and runs many times slower per window. The
        // windows are independent, so they share the tensor threads.
        std::vector<at::Tensor> windows(static_cast<std::size_t>(batch));
        // Grad mode is kept per thread in libtorch, so the caller's setting is captured here and
        // set again inside each job.
        const bool grad = at::GradMode::is_enabled();
        MLXCommon::tensorPool().run(batch, MLXCommon::tensorThreads(), [&](std::int64_t b) {
            const at::AutoGradMode mode(grad);
            // narrow keeps a batch dimension of 1, so the nested call takes the single window path
            // below. Jobs write to different slots and need no lock.
            windows[static_cast<std::size_t>(b)] = (*this)(x.narrow(0, b, 1));
        });
        return at::cat(windows, 0);
    }
    // Channels-last [L, C] from block to block: each convolution reads its
    // frames in place and writes only its pooled ones, normalised in place.
    at::Tensor y = x[0].to(at::kFloat).reshape({-1, 1}).clone();
    // This rewrites y in place, hence the clone above: to() returns the same tensor for float
    // input, and the caller's samples would change with it.
    normaliseChannels(y, wavNorm_->parameter("weight"), wavNorm_->parameter("bias"), false,
                      MLXCommon::tensorThreads());
    for (std::size_t k = 0; k < conv_.size(); ++k) {
        y = convolveAndPool(y, conv_[k]->parameter("weight"), conv_[k]->parameter("bias"),
                            strides_[k], k == 0, MLXCommon::tensorThreads());
        normaliseChannels(y, norm_[k]->parameter("weight"), norm_[k]->parameter("bias"), true,
                          MLXCommon::tensorThreads());
    }
    // From [F, C] back to [1, C, F], the layout the batch path joins along dimension 0.
    return y.t().unsqueeze(0);
}

SegmentationModel::SegmentationModel(const SegmentationConfig& config)
    : sincnet_(std::make_shared<SincNet>(config)),
      lstmFwd_(stack(config)),
      lstmBwd_(stack(config)) {
    const std::int64_t h = config.lstmHiddenSize();
    for (int k = 0; k < config.linearNumLayers(); ++k) {
        // The first layer takes both LSTM directions joined, 2 h columns.
        linear_.push_back(std::make_shared<MLXCommon::Linear>(
            k == 0 ? 2 * h : config.linearHiddenSize(), config.linearHiddenSize(), true));
    }
    classifier_ =
        std::make_shared<MLXCommon::Linear>(config.linearHiddenSize(), config.numClasses(), true);
    registerModule("sincnet", sincnet_);
    registerModule("lstm_fwd", lstmFwd_);
    registerModule("lstm_bwd", lstmBwd_);
    registerModule("linear", std::make_shared<MLXCommon::ModuleList<MLXCommon::Linear>>(linear_));
    registerModule("classifier", classifier_);
}

SegmentationOutput SegmentationModel::forward(const at::Tensor& x) const {
    at::Tensor y = (*sincnet_)(x).transpose(1, 2);  // [B, F, C]
    // Input too short for one frame skips the LSTM and gives empty tensors, with the class count
    // read from the classifier's rows.
    if (y.size(1) == 0) {
        at::Tensor none = at::zeros({x.size(0), 0, classifier_->weight().size(0)}, x.options());
        return {none, none};
    }
    y = runBiLSTMBatched(y, *lstmFwd_, *lstmBwd_);
    for (const auto& layer : linear_) y = leakyReLU((*layer)(y));
    at::Tensor logits = (*classifier_)(y);
    return {at::softmax(logits, -1), logits};
}

// Takes probabilities, not logits: the classes sum to 1, so removing class 0 leaves the total of
// the other classes. P(nobody) = 0.2 gives 0.8.
at::Tensor SegmentationModel::speechProbability(const at::Tensor& probabilities) {
    return 1.0 - probabilities.select(-1, 0);
}

namespace PowersetDecoder {

// Takes the most likely class per frame and looks up which speakers it contains. Classes 1 to 3
// are single speakers, 4 is the first and second, 5 the first and third, 6 the second and third.
// Class 5 gives 1, 0, 1; class 0 is in no list and gives zeros.
at::Tensor hardSpeakerActivity(const at::Tensor& probabilities) {
    at::Tensor k = probabilities.argmax(-1);
    auto is = [&](std::initializer_list<int> classes) {
        at::Tensor on = at::zeros_like(k, at::kBool);
        for (int c : classes) on = on | (k == c);
        return on.to(at::kFloat);
    };
    return at::stack({is({1, 4, 5}), is({2, 4, 6}), is({3, 5, 6})}, -1);
}

}  // namespace PowersetDecoder

namespace SegmentationWeightLoader {

void loadWeights(SegmentationModel& model, const std::filesystem::path& folder) {
    MLXCommon::CommonWeightLoader::loadWeightsStrictly(model, folder);
}

}  // namespace SegmentationWeightLoader

}  // namespace ZadidiRIR
