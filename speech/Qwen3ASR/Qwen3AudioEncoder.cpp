/*
 * Turns a log-mel spectrogram into a sequence of audio embeddings, one row for about eight mel
 * frames. embedChunks() cuts the input into chunks, convolves them in groups, adds positions that
 * restart in every chunk and drops the rows that came from padding. operator() then runs the
 * joined rows through the transformer layers, with attention confined to the windows from
 * attentionWindows(), and projects them to the output width. Row counts are worked out twice, by
 * chunking() for the real rows and by getOutputLength() for the windows, and the two must agree or
 * the layers' residual sums no longer fit.
 */
#include "Qwen3ASR/Qwen3AudioEncoder.h"

#include "MLXCommon/SDPA.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Qwen3ASR {

namespace {

using MLXCommon::LayerNorm;
using MLXCommon::Linear;

// Output rows of one full chunk: ceil(100 / 8).
constexpr std::int64_t fullChunkRows = 13;
// Chunks convolved together. They are independent, so the grouping changes no
// value; eight (one for each of eight threads) keep the first convolution's
// output at 50 MB where 30 s in one group made 190 MB and raised a pass's
// peak by 0.4 GB, at the same speed.
constexpr std::int64_t chunksPerConvolution = 8;

// Three convolutions with stride 2 and padding 1 each turn n into ceil(n / 2), which together is
// ceil(length / 8): 100 gives 50, 25, 13, and here 99 / 8 + 1 = 13. The length must be at least 1,
// since 0 would still give one row.
std::int64_t convolvedLength(std::int64_t length) {
    return (length - 1) / 8 + 1;
}

// The linear layers' matrices, nine tenths of the encoder's weights, are kept
// in half precision: 0.35 GB less for the 0.6B model. Products read them as
// float32 a block at a time (pooledLinear); a checkpoint's values are
// converted to this type as they load.
void keepInHalfPrecision(Linear& layer) {
    // Replaces the weight alone; a bias keeps the type it was made with.
    layer.updateParameters({{"weight", layer.weight().to(at::kHalf)}});
}

}  // namespace

AudioConv2d::AudioConv2d(std::int64_t inputChannels, std::int64_t outputChannels) {
    // Bound is 1 / sqrt(fan-in), where the fan-in is the input channels times the 9 kernel cells:
    // one input channel gives 1/3. These values are placeholders until a checkpoint's are set.
    const double bound = 1.0 / std::sqrt(static_cast<double>(inputChannels * 9));
    registerParameter(
        "weight",
        at::empty({outputChannels, 3, 3, inputChannels}, at::kFloat).uniform_(-bound, bound));
    registerParameter("bias", at::empty({outputChannels}, at::kFloat).uniform_(-bound, bound));
}

at::Tensor AudioConv2d::operator()(const at::Tensor& x) const {
    // Its pieces are batch items, which read the blocked kernel's copies of
    // the weights made once a pass (see endPass): reordering them itself,
    // each of eight pieces held 8 MB of them at once, as fast.
    return weights_.convolve(parameter("weight"), x, parameter("bias"), {2, 2}, {1, 1}, 1,
                             MLXCommon::Activation::gelu);
}

// Call it after the last convolution of a pass, not between groups, or the next group has to make
// the blocked copies again.
void AudioConv2d::endPass() const {
    weights_.clearBlocked();
}

// The copies in weights_ derive from the parameters, so they go too; left behind, they would hold
// memory and could outlive the values they were made from.
void AudioConv2d::clearParameters() {
    weights_.clear();
    Module::clearParameters();
}

// hiddenSize must be a multiple of numHeads, because the division drops any remainder. With 896
// and 14, a head is 64 wide and the scale is 1 / sqrt(64) = 0.125.
AudioSelfAttention::AudioSelfAttention(std::int64_t hiddenSize, std::int64_t numHeads)
    : numHeads_(numHeads),
      headDim_(hiddenSize / numHeads),
      scale_(1.0f / std::sqrt(static_cast<float>(hiddenSize / numHeads))),
      qProj_(std::make_shared<Linear>(hiddenSize, hiddenSize, true)),
      kProj_(std::make_shared<Linear>(hiddenSize, hiddenSize, true)),
      vProj_(std::make_shared<Linear>(hiddenSize, hiddenSize, true)),
      outProj_(std::make_shared<Linear>(hiddenSize, hiddenSize, true)) {
    registerModule("q_proj", qProj_);
    registerModule("k_proj", kProj_);
    registerModule("v_proj", vProj_);
    registerModule("out_proj", outProj_);
    for (Linear* layer : {qProj_.get(), kProj_.get(), vProj_.get(), outProj_.get()}) {
        keepInHalfPrecision(*layer);
    }
}

at::Tensor AudioSelfAttention::operator()(const at::Tensor& x,
                                          const std::optional<at::Tensor>& mask) const {
    at::Tensor attended = MLXCommon::SDPA::multiHead((*qProj_)(x), (*kProj_)(x), (*vProj_)(x),
                                                     numHeads_, headDim_, scale_, mask);
    return (*outProj_)(attended);
}

// Projects the whole sequence once, then slices queries, keys and values along the time axis, so
// no mask is needed. Cost follows the sum of squared window lengths: 200 rows cut at 104 need 104²
// + 96² = 20032 scores a head instead of 40000. The boundaries must ascend from 0 to the length of
// x; rows outside them would be missing from the result, which the caller adds to x.
at::Tensor AudioSelfAttention::attendWithinWindows(
    const at::Tensor& x, const std::vector<std::int64_t>& cuSeqlens) const {
    const at::Tensor q = (*qProj_)(x);
    const at::Tensor k = (*kProj_)(x);
    const at::Tensor v = (*vProj_)(x);
    std::vector<at::Tensor> windows;
    for (std::size_t b = 0; b + 1 < cuSeqlens.size(); ++b) {
        const std::int64_t start = cuSeqlens[b];
        const std::int64_t length = cuSeqlens[b + 1] - start;
        // A repeated boundary makes an empty window, which adds no rows. At least one window must
        // remain, as at::cat rejects an empty list.
        if (length <= 0) continue;
        windows.push_back(MLXCommon::SDPA::multiHead(
            q.narrow(1, start, length), k.narrow(1, start, length), v.narrow(1, start, length),
            numHeads_, headDim_, scale_, std::nullopt));
    }
    at::Tensor attended = windows.size() == 1 ? windows[0] : at::cat(windows, 1);
    return (*outProj_)(attended);
}

AudioEncoderLayer::AudioEncoderLayer(std::int64_t hiddenSize, std::int64_t numHeads,
                                     std::int64_t ffnDim, float layerNormEps)
    : selfAttn_(std::make_shared<AudioSelfAttention>(hiddenSize, numHeads)),
      selfAttnLayerNorm_(std::make_shared<LayerNorm>(hiddenSize, layerNormEps)),
      fc1_(std::make_shared<Linear>(hiddenSize, ffnDim, true)),
      fc2_(std::make_shared<Linear>(ffnDim, hiddenSize, true)),
      finalLayerNorm_(std::make_shared<LayerNorm>(hiddenSize, layerNormEps)) {
    // The registered names form the parameter paths, so renaming one stops the checkpoint's
    // weights from finding their layer.
    registerModule("self_attn", selfAttn_);
    registerModule("self_attn_layer_norm", selfAttnLayerNorm_);
    registerModule("fc1", fc1_);
    registerModule("fc2", fc2_);
    registerModule("final_layer_norm", finalLayerNorm_);
    keepInHalfPrecision(*fc1_);
    keepInHalfPrecision(*fc2_);
}

// The second half of the layer, shared by both forward paths so that they differ in attention
// alone. Normalisation applies to the branch, while h itself is added back unchanged.
at::Tensor AudioEncoderLayer::feedForward(const at::Tensor& h) const {
    return h + (*fc2_)(fc1_->forward((*finalLayerNorm_)(h), MLXCommon::Activation::gelu));
}

at::Tensor AudioEncoderLayer::operator()(const at::Tensor& x,
                                         const std::optional<at::Tensor>& mask) const {
    return feedForward(x + (*selfAttn_)((*selfAttnLayerNorm_)(x), mask));
}

// Same computation as operator() with a block mask; a change to the normalisation or residual
// order in one belongs in the other.
at::Tensor AudioEncoderLayer::forwardWithinWindows(
    const at::Tensor& x, const std::vector<std::int64_t>& cuSeqlens) const {
    return feedForward(x + selfAttn_->attendWithinWindows((*selfAttnLayerNorm_)(x), cuSeqlens));
}

// How a spectrogram is cut. lengths and rows run in parallel, and every chunk but the last is
// full, so padding is needed at the very end alone.
struct Qwen3AudioEncoder::Chunking {
    std::vector<std::int64_t> lengths;  // mel frames per chunk
    std::int64_t longest = 0;
    std::vector<std::int64_t> rows;  // output rows each chunk keeps
    std::int64_t totalRows = 0;
};

// convOutInputDim must equal the convolutions' channels times the mel rows left after three
// halvings: 128 mel rows become 64, 32, 16, so it is 16 * downsampleHiddenSize.
Qwen3AudioEncoder::Qwen3AudioEncoder(const Qwen3AudioEncoderConfig& config)
    : config_(config),
      conv2d1_(std::make_shared<AudioConv2d>(1, config.downsampleHiddenSize)),
      conv2d2_(
          std::make_shared<AudioConv2d>(config.downsampleHiddenSize, config.downsampleHiddenSize)),
      conv2d3_(
          std::make_shared<AudioConv2d>(config.downsampleHiddenSize, config.downsampleHiddenSize)),
      convOut_(std::make_shared<Linear>(config.convOutInputDim, config.dModel, false)),
      lnPost_(std::make_shared<LayerNorm>(config.dModel, config.layerNormEps)),
      proj1_(std::make_shared<Linear>(config.dModel, config.dModel, true)),
      proj2_(std::make_shared<Linear>(config.dModel, config.outputDim, true)) {
    registerModule("conv2d1", conv2d1_);
    registerModule("conv2d2", conv2d2_);
    registerModule("conv2d3", conv2d3_);
    registerModule("conv_out", convOut_);
    registerModule("ln_post", lnPost_);
    registerModule("proj1", proj1_);
    registerModule("proj2", proj2_);
    // The convolutions and layer norms are not in this list and stay as constructed.
    for (Linear* layer : {convOut_.get(), proj1_.get(), proj2_.get()}) keepInHalfPrecision(*layer);
    for (std::int64_t i = 0; i < config.encoderLayers; ++i) {
        auto layer = std::make_shared<AudioEncoderLayer>(
            config.dModel, config.encoderAttentionHeads, config.encoderFFNDim, config.layerNormEps);
        registerModule("layers." + std::to_string(i), layer);
        layers_.push_back(std::move(layer));
    }
}

// With nWindow = 50 a chunk is 100 frames, so 250 frames give lengths 100, 100, 50 and rows 13,
// 13, 7, in total 33. Zero frames give empty lists. nWindow must be positive, or start would never
// advance.
Qwen3AudioEncoder::Chunking Qwen3AudioEncoder::chunking(std::int64_t frames) const {
    const std::int64_t chunk = 2 * config_.nWindow;
    Chunking result;
    for (std::int64_t start = 0; start < frames; start += chunk) {
        const std::int64_t length = std::min(chunk, frames - start);
        result.lengths.push_back(length);
        result.longest = std::max(result.longest, length);
        result.rows.push_back(convolvedLength(length));
        result.totalRows += result.rows.back();
    }
    return result;
}

// Closed form of chunking()'s totalRows: 250 frames give 13 * 2 + 7 = 33. fullChunkRows matches
// convolvedLength(chunk) for chunks of 97 to 104 frames, so a different nWindow needs a different
// constant.
std::int64_t Qwen3AudioEncoder::getOutputLength(std::int64_t frames) const {
    const std::int64_t chunk = 2 * config_.nWindow;
    const std::int64_t remainder = frames % chunk;
    std::int64_t tail = 0;
    // An exact multiple of the chunk must add nothing, hence the test for a remainder; the formula
    // alone would give 1 for 0.
    if (remainder > 0) tail = remainder < 9 ? 1 : (remainder - 1) / 8 + 1;
    return fullChunkRows * (frames / chunk) + tail;
}

std::vector<std::int64_t> Qwen3AudioEncoder::attentionWindows(std::int64_t frames) const {
    const Chunking chunks = chunking(frames);
    std::int64_t longestRows = 0;
    for (std::int64_t rows : chunks.rows) longestRows = std::max(longestRows, rows);
    // A window is a whole number of chunks, counted in rows. With nWindow = 50 and nWindowInfer =
    // 800 it is 13 * 8 = 104 rows, so 2000 frames (260 rows) give bounds 0, 104, 208, 260. The
    // minimum of 1 keeps the divisions below defined when there are no chunks.
    const std::int64_t window =
        std::max<std::int64_t>(1, longestRows * (config_.nWindowInfer / (2 * config_.nWindow)));
    const std::int64_t total = getOutputLength(frames);
    std::vector<std::int64_t> bounds{0};
    for (std::int64_t i = 0; i < total / window; ++i) bounds.push_back(bounds.back() + window);
    if (total % window != 0) bounds.push_back(total);
    return bounds;
}

// Numbers each position by its window and compares all pairs: bounds 0, 3, 5 give ids 0 0 0 1 1,
// so positions 2 and 3 are masked from each other. Positions past the last boundary keep id 0 and
// count as part of the first window.
at::Tensor Qwen3AudioEncoder::createBlockAttentionMask(std::int64_t seqLen,
                                                       const std::vector<std::int64_t>& cuSeqlens) {
    at::Tensor ids = at::zeros({seqLen}, at::kInt);
    for (std::size_t b = 0; b + 1 < cuSeqlens.size(); ++b) {
        const std::int64_t start = std::clamp<std::int64_t>(cuSeqlens[b], 0, seqLen);
        // Clamping to start as the lower limit keeps the length from going negative when
        // boundaries descend.
        const std::int64_t end = std::clamp<std::int64_t>(cuSeqlens[b + 1], start, seqLen);
        ids.narrow(0, start, end - start).fill_(static_cast<int>(b));
    }
    at::Tensor same = ids.unsqueeze(1) == ids.unsqueeze(0);
    at::Tensor mask = at::where(same, at::zeros({}, at::kFloat), at::full({}, -1e9f, at::kFloat));
    return mask.unsqueeze(0).unsqueeze(0);
}

// dModel must be even, or the result is one column narrower than asked, and at least 4, because
// half - 1 is a divisor.
at::Tensor Qwen3AudioEncoder::createSinusoidalPositionEmbeddings(std::int64_t seqLen,
                                                                 std::int64_t dModel) {
    const std::int64_t half = dModel / 2;
    const float step = -9.2103405f / static_cast<float>(half - 1);
    // Rates fall geometrically from 1 to exp(-9.2103405), about 0.0001: half = 4 gives 1, 0.046,
    // 0.0022, 0.0001.
    at::Tensor inverse = at::exp(at::arange(half, at::kFloat) * step);
    at::Tensor angles = at::arange(seqLen, at::kFloat).unsqueeze(1) * inverse.unsqueeze(0);
    return at::cat({at::sin(angles), at::cos(angles)}, 1).unsqueeze(0);
}

// Builds a table on first use and keeps it. The returned reference survives later insertions,
// since std::map does not move its elements.
const at::Tensor& Qwen3AudioEncoder::positions(std::int64_t length) const {
    auto found = cachedPosEmbeddings_.find(length);
    if (found == cachedPosEmbeddings_.end()) {
        found = cachedPosEmbeddings_
                    .emplace(length, createSinusoidalPositionEmbeddings(length, config_.dModel))
                    .first;
    }
    return found->second;
}

at::Tensor Qwen3AudioEncoder::embedChunks(const at::Tensor& features) const {
    // Reads the first batch item alone.
    const at::Tensor spectrogram = features.select(0, 0).to(at::kFloat);  // [128, T]
    const std::int64_t frames = spectrogram.size(1);
    const std::int64_t melRows = spectrogram.size(0);
    const Chunking chunks = chunking(frames);
    if (chunks.lengths.empty()) return at::empty({0, config_.dModel}, at::kFloat);

    const std::int64_t count = static_cast<std::int64_t>(chunks.lengths.size());
    const std::int64_t longest = chunks.longest;
    // [128, T] zero-padded to whole chunks, then [k, 1, 128, Lmax].
    at::Tensor padded = spectrogram;
    // Just the last chunk can be short, so padding the end is enough to make the reshape line up:
    // 250 frames become 3 * 100 with 50 zeros.
    if (count * longest > frames) {
        padded = at::constant_pad_nd(spectrogram, {0, count * longest - frames}, 0.0);
    }
    at::Tensor batch = padded.reshape({melRows, count, longest}).permute({1, 0, 2}).unsqueeze(1);

    std::vector<at::Tensor> pieces;
    for (std::int64_t first = 0; first < count; first += chunksPerConvolution) {
        const std::int64_t group = std::min(chunksPerConvolution, count - first);
        // The permuted view is not laid out in order; copying group by group avoids a second copy
        // of the whole batch.
        at::Tensor x = batch.narrow(0, first, group).contiguous();
        x = (*conv2d3_)((*conv2d2_)((*conv2d1_)(x)));  // [g, C, rows, W]
        const std::int64_t width = x.size(3);
        // Feature index = channel * rows + mel row.
        x = x.permute({0, 3, 1, 2}).reshape({group, width, x.size(1) * x.size(2)});
        // The table has a leading dimension of 1 and broadcasts over the group, so row 0 of every
        // chunk gets position 0.
        x = (*convOut_)(x) + positions(width);
        for (std::int64_t i = 0; i < group; ++i) {
            // Rows made from padding go here: a last chunk of 50 frames keeps 7 of its 13 rows.
            // The index into rows counts from the first chunk, not from the group.
            pieces.push_back(x.select(0, i).narrow(0, 0, chunks.rows[first + i]));
        }
    }
    for (const AudioConv2d* layer : {conv2d1_.get(), conv2d2_.get(), conv2d3_.get()}) {
        layer->endPass();
    }
    return pieces.size() == 1 ? pieces[0].contiguous() : at::cat(pieces, 0);
}

at::Tensor Qwen3AudioEncoder::operator()(const at::Tensor& features) const {
    const std::int64_t frames = features.size(2);
    if (frames == 0) return at::empty({0, config_.outputDim}, at::kFloat);
    at::Tensor x = embedChunks(features).unsqueeze(0);
    // Derived from the frame count, not from x, which is why getOutputLength() has to match the
    // rows embedChunks() kept.
    const std::vector<std::int64_t> windows = attentionWindows(frames);
    for (const auto& layer : layers_) x = layer->forwardWithinWindows(x, windows);
    x = x.squeeze(0);
    x = (*lnPost_)(x);
    return (*proj2_)(proj1_->forward(x, MLXCommon::Activation::gelu));
}

}  // namespace Qwen3ASR
