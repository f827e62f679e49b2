#include "Qwen3ASR/Qwen3TextModel.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/GrowingTensor.h"
#include "MLXCommon/OneQueryAttention.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/SDPA.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Qwen3ASR {

namespace {

using MLXCommon::Linear;
using MLXCommon::RMSNorm;

using platform::programmingError;

std::shared_ptr<Linear> projection(const TextDecoderConfig& config, bool quantized,
                                   std::int64_t inputs, std::int64_t outputs) {
    if (!quantized) return std::make_shared<Linear>(inputs, outputs, false);
    return std::make_shared<MLXCommon::QuantizedLinear>(
        inputs, outputs, false, static_cast<int>(config.groupSize), static_cast<int>(config.bits));
}

}  // namespace

TextAttention::TextAttention(const TextDecoderConfig& config, bool quantized)
    : numHeads_(config.numHeads),
      numKVHeads_(config.numKVHeads),
      headDim_(config.headDim),
      scale_(1.0f / std::sqrt(static_cast<float>(config.headDim))),
      qProj_(projection(config, quantized, config.hiddenSize, config.numHeads * config.headDim)),
      kProj_(projection(config, quantized, config.hiddenSize, config.numKVHeads * config.headDim)),
      vProj_(projection(config, quantized, config.hiddenSize, config.numKVHeads * config.headDim)),
      oProj_(projection(config, quantized, config.numHeads * config.headDim, config.hiddenSize)),
      queryKeyValue_({qProj_, kProj_, vProj_}),
      qNorm_(std::make_shared<RMSNorm>(config.headDim, config.rmsNormEps)),
      kNorm_(std::make_shared<RMSNorm>(config.headDim, config.rmsNormEps)),
      rope_(config.headDim, config.ropeTheta) {
    registerModule("q_proj", qProj_);
    registerModule("k_proj", kProj_);
    registerModule("v_proj", vProj_);
    registerModule("o_proj", oProj_);
    registerModule("q_norm", qNorm_);
    registerModule("k_norm", kNorm_);
    joinProjections();
}

void TextAttention::joinProjections() {
    queryKeyValue_.join();
}

void TextAttention::clearParameters() {
    Module::clearParameters();
    queryKeyValue_.clear();
}

std::optional<TextAttention::Step> TextAttention::stepInPlace(
    const at::Tensor& all, const std::optional<at::Tensor>& mask,
    const std::pair<at::Tensor, at::Tensor>* cache) const {
    if (cache == nullptr || mask || all.size(1) != 1 || all.scalar_type() != at::kFloat ||
        !all.is_contiguous() || cache->first.scalar_type() != at::kFloat ||
        cache->second.scalar_type() != at::kFloat) {
        return std::nullopt;
    }
    const at::Tensor& pastKeys = cache->first;
    if (pastKeys.dim() != 4 || pastKeys.size(0) != all.size(0) || pastKeys.size(1) != numKVHeads_ ||
        pastKeys.size(3) != headDim_ || cache->second.sizes() != pastKeys.sizes() ||
        all.size(-1) != (numHeads_ + 2 * numKVHeads_) * headDim_) {
        return std::nullopt;
    }
    const float* queryGains = qNorm_->floatGains(headDim_);
    const float* keyGains = kNorm_->floatGains(headDim_);
    if (queryGains == nullptr || keyGains == nullptr) return std::nullopt;
    at::Tensor keys = MLXCommon::growInPlace(cache->first, 1, 2);
    if (!keys.defined()) return std::nullopt;
    // A step's one position per head is normalised, turned and written into
    // the cache's room in one pass: as tensor operations each of the norms,
    // the rotations and the appends cost several microseconds a layer, far
    // more than their few thousand values.
    const std::int64_t batch = all.size(0);
    const std::int64_t position = cache->first.size(2);
    const std::int64_t queryWidth = numHeads_ * headDim_;
    const std::int64_t keyWidth = numKVHeads_ * headDim_;
    const MLXCommon::RoPE::Turn turn = rope_.turnAt(position);
    Step step{at::empty({batch, numHeads_, 1, headDim_}, at::kFloat), keys, {}};
    float normalised[512];
    const bool onStack = headDim_ <= 512;
    std::vector<float> spill(onStack ? 0 : static_cast<std::size_t>(headDim_));
    float* row = onStack ? normalised : spill.data();
    const float* source = all.data_ptr<float>();
    float* queries = step.query.data_ptr<float>();
    float* keyRows = keys.data_ptr<float>();
    for (std::int64_t b = 0; b < batch; ++b) {
        const float* projected = source + b * all.stride(0);
        for (std::int64_t h = 0; h < numHeads_; ++h) {
            qNorm_->normalizeRow(projected + h * headDim_, headDim_, queryGains, row);
            rope_.rotateRow(row, headDim_, turn, queries + (b * numHeads_ + h) * headDim_);
        }
        for (std::int64_t h = 0; h < numKVHeads_; ++h) {
            kNorm_->normalizeRow(projected + queryWidth + h * headDim_, headDim_, keyGains, row);
            rope_.rotateRow(
                row, headDim_, turn,
                keyRows + b * keys.stride(0) + h * keys.stride(1) + position * keys.stride(2));
        }
    }
    const at::Tensor values = all.narrow(-1, queryWidth + keyWidth, keyWidth)
                                  .view({batch, 1, numKVHeads_, headDim_})
                                  .permute({0, 2, 1, 3});
    step.values = MLXCommon::growInPlace(cache->second, 1, 2);
    if (!step.values.defined()) {
        step.values = MLXCommon::appendGrowing(cache->second, values, 2);
        return step;
    }
    float* valueRows = step.values.data_ptr<float>();
    for (std::int64_t b = 0; b < batch; ++b) {
        for (std::int64_t h = 0; h < numKVHeads_; ++h) {
            std::copy_n(source + b * all.stride(0) + queryWidth + keyWidth + h * headDim_, headDim_,
                        valueRows + b * step.values.stride(0) + h * step.values.stride(1) +
                            position * step.values.stride(2));
        }
    }
    return step;
}

std::pair<at::Tensor, std::pair<at::Tensor, at::Tensor>> TextAttention::operator()(
    const at::Tensor& x, const std::optional<at::Tensor>& mask,
    const std::pair<at::Tensor, at::Tensor>* cache) const {
    const std::int64_t batch = x.size(0);
    const std::int64_t length = x.size(1);
    const std::int64_t queryWidth = numHeads_ * headDim_;
    const std::int64_t keyWidth = numKVHeads_ * headDim_;
    // The projections have no biases, so the joined product is all of theirs;
    // it falls back to one product each while their weights are not joined.
    const at::Tensor all = queryKeyValue_.product(x);
    if (auto step = stepInPlace(all, mask, cache)) {
        at::Tensor attended =
            MLXCommon::attendOneQuery(step->query, step->keys, step->values, scale_);
        return {(*oProj_)(attended), {std::move(step->keys), std::move(step->values)}};
    }
    at::Tensor q =
        (*qNorm_)(all.narrow(-1, 0, queryWidth).reshape({batch, length, numHeads_, headDim_}));
    at::Tensor k = (*kNorm_)(
        all.narrow(-1, queryWidth, keyWidth).reshape({batch, length, numKVHeads_, headDim_}));
    at::Tensor v = all.narrow(-1, queryWidth + keyWidth, keyWidth)
                       .reshape({batch, length, numKVHeads_, headDim_});
    const std::int64_t offset = cache != nullptr ? cache->first.size(2) : 0;
    q = rope_(q.permute({0, 2, 1, 3}), offset);
    k = rope_(k.permute({0, 2, 1, 3}), offset);
    // The cache grows in place: a step writes only its own position.
    k = MLXCommon::appendGrowing(cache != nullptr ? cache->first : at::Tensor(), k, 2);
    v = MLXCommon::appendGrowing(cache != nullptr ? cache->second : at::Tensor(),
                                 v.permute({0, 2, 1, 3}), 2);
    const bool oneQuery =
        length == 1 && !mask && q.scalar_type() == at::kFloat && k.scalar_type() == at::kFloat;
    at::Tensor attended = oneQuery ? MLXCommon::attendOneQuery(q, k, v, scale_)
                                   : MLXCommon::SDPA::attendAndMerge(q, k, v, scale_, mask);
    return {(*oProj_)(attended), {k, v}};
}

TextMLP::TextMLP(const TextDecoderConfig& config, bool quantized)
    : gateProj_(projection(config, quantized, config.hiddenSize, config.intermediateSize)),
      upProj_(projection(config, quantized, config.hiddenSize, config.intermediateSize)),
      downProj_(projection(config, quantized, config.intermediateSize, config.hiddenSize)),
      gateUp_({gateProj_, upProj_}) {
    registerModule("gate_proj", gateProj_);
    registerModule("up_proj", upProj_);
    registerModule("down_proj", downProj_);
    joinProjections();
}

void TextMLP::joinProjections() {
    gateUp_.join();
}

void TextMLP::clearParameters() {
    Module::clearParameters();
    gateUp_.clear();
}

at::Tensor TextMLP::operator()(const at::Tensor& x) const {
    const at::Tensor both = gateUp_.product(x);
    const std::int64_t width = both.size(-1) / 2;
    return (*downProj_)(at::silu(both.narrow(-1, 0, width)).mul_(both.narrow(-1, width, width)));
}

TextDecoderLayer::TextDecoderLayer(const TextDecoderConfig& config, bool quantized)
    : selfAttn_(std::make_shared<TextAttention>(config, quantized)),
      mlp_(std::make_shared<TextMLP>(config, quantized)),
      inputLayerNorm_(std::make_shared<RMSNorm>(config.hiddenSize, config.rmsNormEps)),
      postAttentionLayerNorm_(std::make_shared<RMSNorm>(config.hiddenSize, config.rmsNormEps)) {
    registerModule("self_attn", selfAttn_);
    registerModule("mlp", mlp_);
    registerModule("input_layernorm", inputLayerNorm_);
    registerModule("post_attention_layernorm", postAttentionLayerNorm_);
}

void TextDecoderLayer::joinProjections() {
    selfAttn_->joinProjections();
    mlp_->joinProjections();
}

std::pair<at::Tensor, std::pair<at::Tensor, at::Tensor>> TextDecoderLayer::operator()(
    const at::Tensor& x, const std::optional<at::Tensor>& mask,
    const std::pair<at::Tensor, at::Tensor>* cache) const {
    auto [attended, keysValues] = (*selfAttn_)((*inputLayerNorm_)(x), mask, cache);
    at::Tensor h = x + attended;
    return {h + (*mlp_)((*postAttentionLayerNorm_)(h)), std::move(keysValues)};
}

Qwen3TextModel::Qwen3TextModel(const TextDecoderConfig& config, bool quantized)
    : config_(config),
      quantized_(quantized),
      norm_(std::make_shared<RMSNorm>(config.hiddenSize, config.rmsNormEps)) {
    if (quantized) {
        embedTokens_ = std::make_shared<MLXCommon::PreQuantizedEmbedding>(
            config.vocabSize, config.hiddenSize, static_cast<int>(config.groupSize),
            static_cast<int>(config.bits));
    } else {
        embedTokens_ = std::make_shared<MLXCommon::Embedding>(config.vocabSize, config.hiddenSize);
    }
    registerModule("embed_tokens", embedTokens_);
    for (std::int64_t i = 0; i < config.numLayers; ++i) {
        auto layer = std::make_shared<TextDecoderLayer>(config, quantized);
        registerModule("layers." + std::to_string(i), layer);
        layers_.push_back(std::move(layer));
    }
    registerModule("norm", norm_);
}

void Qwen3TextModel::joinProjections() {
    for (const auto& layer : layers_) layer->joinProjections();
}

at::Tensor Qwen3TextModel::embeddings(const at::Tensor& ids) const {
    if (!quantized_) {
        return (*static_cast<const MLXCommon::Embedding*>(embedTokens_.get()))(ids).to(at::kFloat);
    }
    // Dequantized straight to float32: the table's own lookup rounds the rows
    // to the type of its scales.
    const auto& table = *static_cast<const MLXCommon::PreQuantizedEmbedding*>(embedTokens_.get());
    const at::Tensor flat = ids.reshape({-1}).to(at::kLong);
    at::Tensor rows = MLXCommon::dequantize(
        table.weight().index_select(0, flat), table.scales().index_select(0, flat),
        table.biases().index_select(0, flat), table.groupSize(), table.bits());
    std::vector<std::int64_t> shape = ids.sizes().vec();
    shape.push_back(table.dimensions());
    return rows.reshape(shape);
}

at::Tensor Qwen3TextModel::causalMask(std::int64_t length, std::int64_t cached) {
    at::Tensor rows = at::arange(length, at::kLong).unsqueeze(1) + cached;
    at::Tensor columns = at::arange(length + cached, at::kLong).unsqueeze(0);
    at::Tensor mask =
        at::where(columns > rows, at::full({}, -1e9f, at::kFloat), at::zeros({}, at::kFloat));
    return mask.unsqueeze(0).unsqueeze(0);
}

DecoderOutput Qwen3TextModel::operator()(const std::optional<at::Tensor>& inputIds,
                                         const std::optional<at::Tensor>& inputsEmbeds,
                                         const std::optional<at::Tensor>& attentionMask,
                                         const KVCache* cache) const {
    at::Tensor h;
    if (inputsEmbeds) {
        h = inputsEmbeds->to(at::kFloat);
    } else if (inputIds) {
        h = embeddings(*inputIds);
    } else {
        programmingError("Either inputIds or inputsEmbeds must be provided");
    }
    if (cache != nullptr && !cache->empty() && cache->size() < layers_.size()) {
        programmingError("key-value cache shorter than the decoder's layers");
    }
    const bool cached = cache != nullptr && !cache->empty();
    const std::int64_t length = h.size(1);
    std::optional<at::Tensor> mask = attentionMask;
    if (!mask && length > 1) mask = causalMask(length, cached ? (*cache)[0].first.size(2) : 0);

    DecoderOutput output;
    output.cache.reserve(layers_.size());
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        auto [next, keysValues] = (*layers_[i])(h, mask, cached ? &(*cache)[i] : nullptr);
        h = std::move(next);
        output.cache.push_back(std::move(keysValues));
    }
    output.hidden = (*norm_)(h);
    return output;
}

DecoderOutput Qwen3TextModel::decode(const at::Tensor& inputsEmbeds,
                                     const std::optional<at::Tensor>& attentionMask,
                                     const KVCache* cache) const {
    return (*this)(std::nullopt, inputsEmbeds, attentionMask, cache);
}

QuantizedTextModel::QuantizedTextModel(const TextDecoderConfig& config)
    : Qwen3TextModel(config, true) {}

MLXCommon::PreQuantizedEmbedding& QuantizedTextModel::embedTokens() const {
    return *static_cast<MLXCommon::PreQuantizedEmbedding*>(embedTokens_.get());
}

FloatTextModel::FloatTextModel(const TextDecoderConfig& config) : Qwen3TextModel(config, false) {}

MLXCommon::Embedding& FloatTextModel::embedTokens() const {
    return *static_cast<MLXCommon::Embedding*>(embedTokens_.get());
}

}  // namespace Qwen3ASR
