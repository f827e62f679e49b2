/*
 * Runs token ids or ready embeddings through a stack of attention and gated feed-forward layers
 * and returns normalised hidden states together with the grown key-value cache. Qwen3TextModel
 * makes the float32 input, settles the mask and hands each layer its own cache pair; the attention
 * and feed-forward blocks add their residuals themselves. Attention has two paths: stepInPlace
 * writes a single position straight into room left in the cache, and tensor operations handle the
 * rest. Both rely on the joined projections laying out query, key and value heads side by side in
 * that order.
 */
#include "Qwen3ASR/Qwen3TextModel.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/Float16.h"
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

// Neither kind has a bias, which lets several projections of one input be read as a single matrix
// product. The configured group size and bits matter only for the packed kind.
std::shared_ptr<Linear> projection(const TextDecoderConfig& config, bool quantized,
                                   std::int64_t inputs, std::int64_t outputs) {
    if (!quantized) return std::make_shared<Linear>(inputs, outputs, false);
    return std::make_shared<MLXCommon::QuantizedLinear>(
        inputs, outputs, false, static_cast<int>(config.groupSize), static_cast<int>(config.bits));
}

}  // namespace

// The head width is configured apart from the hidden size, so numHeads * headDim may differ from
// hiddenSize and oProj_ maps back. The scale is 1 / sqrt(headDim): 0.125 for heads of 64 values.
// The order given to queryKeyValue_ fixes the columns of its product; operator() and StepHeads
// slice by that order, so a change here must be made in both.
TextAttention::TextAttention(const TextDecoderConfig& config, bool quantized)
    : numHeads_(config.numHeads),
      numKVHeads_(config.numKVHeads),
      headDim_(config.headDim),
      scale_(1.0f / std::sqrt(static_cast<float>(config.headDim))),
      cacheType_(quantized ? at::kHalf : at::kFloat),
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

// The joined matrix is not a registered module, so it needs a clear of its own beside the one for
// the registered projections.
void TextAttention::clearParameters() {
    Module::clearParameters();
    queryKeyValue_.clear();
}

namespace {

// Where a step's heads go: rows of headDim values at data + b * batchStride
// + h * headStride for batch item b and head h, float32 or half precision
// (as its 16 bits).
struct HeadRows {
    void* data;
    bool half;
    std::int64_t batchStride, headStride;
    float* row(std::int64_t b, std::int64_t h) const {
        // The cast comes before the arithmetic, so both strides count elements, as
        // at::Tensor::stride does, and not bytes.
        return static_cast<float*>(data) + b * batchStride + h * headStride;
    }
    std::uint16_t* halfRow(std::int64_t b, std::int64_t h) const {
        return static_cast<std::uint16_t*>(data) + b * batchStride + h * headStride;
    }
};

// Takes a tensor laid out as [B, heads, positions, headDim] and aims at one position. The offset
// is in bytes because data is a char pointer: position 5 with a stride of 64 in half precision
// lies 5 * 64 * 2 = 640 bytes in. The headDim values of a row must be adjacent, since the writers
// fill them as a plain array.
HeadRows rowsAt(const at::Tensor& t, std::int64_t position) {
    const bool half = t.scalar_type() == at::kHalf;
    char* data = static_cast<char*>(t.data_ptr()) + position * t.stride(2) * t.element_size();
    return {data, half, t.stride(0), t.stride(1)};
}

// Float and half are the two types HeadRows can address. The general path asks the same question
// before it uses the one-query attention.
bool storableCache(const at::Tensor& keys, const at::Tensor& values) {
    return keys.scalar_type() == values.scalar_type() &&
           (keys.scalar_type() == at::kFloat || keys.scalar_type() == at::kHalf);
}

// A step's query, key and value heads as the joined projections make them,
// a chunk of whole heads at a time on the thread that made it: as tensor
// operations each of the norms, the rotations and the appends cost several
// microseconds a layer, far more than their few thousand values, and the
// thread that made a chunk has its values in its cache, where the caller
// would read them back from other cores first.
class StepHeads final : public MLXCommon::RowProductEpilogue {
  public:
    // Both pointers are borrowed from the attention's norm modules and must stay valid while the
    // product is being written.
    struct Norm {
        const MLXCommon::RMSNorm* norm;
        const float* gains;
    };
    StepHeads(std::int64_t queryHeads, std::int64_t keyHeads, std::int64_t headDim, Norm query,
              Norm key, const MLXCommon::RoPE& rope, MLXCommon::RoPE::Turn turn, HeadRows queries,
              HeadRows keys, HeadRows values)
        : queryHeads_(queryHeads),
          keyHeads_(keyHeads),
          headDim_(headDim),
          query_(query),
          key_(key),
          rope_(rope),
          turn_(turn),
          queries_(queries),
          keys_(keys),
          values_(values) {}

    // Chunks therefore start and end on whole heads, and the divisions by headDim_ in write leave
    // no remainder.
    std::int64_t rowMultiple() const override { return headDim_; }

    // A chunk covers output columns firstRow to firstRow + rows for every batch item, and the head
    // number decides what becomes of each piece. With 16 query heads, 8 key heads and headDim 128,
    // a chunk at 1920 of 256 columns holds heads 15 and 16: the last query head and key head 0.
    // Value heads start at 24. Each head has its own destination row, so separate chunks never
    // write to the same place.
    void write(std::int64_t firstRow, std::int64_t rows, const float* products,
               std::int64_t activationRows) const override {
        // Scratch for one head lives on the stack up to 512 values; wider heads take one heap
        // block, whose first half holds the normalised row and second half the rotated one.
        float normalised[512], turned[512];
        std::vector<float> spill(headDim_ <= 512 ? 0 : 2 * static_cast<std::size_t>(headDim_));
        float* row = spill.empty() ? normalised : spill.data();
        float* rotated = spill.empty() ? turned : spill.data() + headDim_;
        const std::int64_t firstHead = firstRow / headDim_;
        for (std::int64_t b = 0; b < activationRows; ++b) {
            for (std::int64_t i = 0; i < rows / headDim_; ++i) {
                // Batch items lie rows values apart here, the width of this chunk and not of the
                // whole product.
                const float* head = products + b * rows + i * headDim_;
                const std::int64_t h = firstHead + i;
                if (h < queryHeads_) {
                    query_.norm->normalizeRow(head, headDim_, query_.gains, row);
                    // Query rows need no half-precision branch, because stepInPlace always
                    // allocates them as float32.
                    rope_.rotateRow(row, headDim_, turn_, queries_.row(b, h));
                } else if (h < queryHeads_ + keyHeads_) {
                    key_.norm->normalizeRow(head, headDim_, key_.gains, row);
                    const std::int64_t k = h - queryHeads_;
                    // A float32 cache receives the rotation directly. For a half one the rotation
                    // is done in float32 scratch and only its result is narrowed, so rounding
                    // happens once.
                    if (!keys_.half) {
                        rope_.rotateRow(row, headDim_, turn_, keys_.row(b, k));
                        continue;
                    }
                    rope_.rotateRow(row, headDim_, turn_, rotated);
                    MLXCommon::toFloat16(rotated, headDim_, keys_.halfRow(b, k));
                } else if (const std::int64_t v = h - queryHeads_ - keyHeads_; values_.half) {
                    // Values are stored as projected, with neither norm nor rotation.
                    MLXCommon::toFloat16(head, headDim_, values_.halfRow(b, v));
                } else {
                    std::copy_n(head, headDim_, values_.row(b, v));
                }
            }
        }
    }

  private:
    std::int64_t queryHeads_, keyHeads_, headDim_;
    Norm query_, key_;
    const MLXCommon::RoPE& rope_;
    MLXCommon::RoPE::Turn turn_;
    HeadRows queries_, keys_, values_;
};

}  // namespace

// Every check that can decline comes before growInPlace on the keys, so a declined step leaves the
// cache untouched and operator() can start afresh on the general path.
std::optional<TextAttention::Step> TextAttention::stepInPlace(
    const at::Tensor& x, const std::optional<at::Tensor>& mask,
    const std::pair<at::Tensor, at::Tensor>* cache) const {
    // A mask rules this path out because attendOneQuery is given none: the single query attends to
    // every stored position.
    if (cache == nullptr || mask || x.dim() != 3 || x.size(1) != 1 ||
        !storableCache(cache->first, cache->second)) {
        return std::nullopt;
    }
    const at::Tensor& pastKeys = cache->first;
    // The rows are written through raw pointers, so the batch, head count and head width must
    // match exactly; a mismatch is left to the tensor operations.
    if (pastKeys.dim() != 4 || pastKeys.size(0) != x.size(0) || pastKeys.size(1) != numKVHeads_ ||
        pastKeys.size(3) != headDim_ || cache->second.sizes() != pastKeys.sizes()) {
        return std::nullopt;
    }
    const float* queryGains = qNorm_->floatGains(headDim_);
    const float* keyGains = kNorm_->floatGains(headDim_);
    if (queryGains == nullptr || keyGains == nullptr) return std::nullopt;
    // Asks for one more position along dimension 2. An undefined result means there is no room,
    // and the step is declined.
    at::Tensor keys = MLXCommon::growInPlace(cache->first, 1, 2);
    if (!keys.defined()) return std::nullopt;
    const std::int64_t batch = x.size(0);
    // The old length is also the zero-based index of the new position: with 40 positions cached,
    // the step is turned as position 40 and written to row 40. It is read from the cache passed
    // in, not from the grown tensor.
    const std::int64_t position = cache->first.size(2);
    Step step{at::empty({batch, numHeads_, 1, headDim_}, at::kFloat), keys,
              MLXCommon::growInPlace(cache->second, 1, 2)};
    // Values without room take a position of their own, appended after.
    const at::Tensor ownValues =
        step.values.defined()
            ? at::Tensor()
            : at::empty({batch, numKVHeads_, 1, headDim_}, cache->second.scalar_type());
    // Queries go to position 0 of their fresh tensor, keys to the newly claimed position, and
    // values either to theirs or to the separate one-position tensor.
    const StepHeads heads(
        numHeads_, numKVHeads_, headDim_, {qNorm_.get(), queryGains}, {kNorm_.get(), keyGains},
        rope_, rope_.turnAt(position), rowsAt(step.query, 0), rowsAt(keys, position),
        step.values.defined() ? rowsAt(step.values, position) : rowsAt(ownValues, 0));
    // Projections read apart make their product first, on this thread.
    if (!queryKeyValue_.productInto(x, heads)) {
        // The whole product is then written as one chunk starting at column 0. It has to be
        // contiguous because write steps through it with a plain pointer.
        const at::Tensor all = queryKeyValue_.product(x).contiguous();
        heads.write(0, all.size(-1), all.data_ptr<float>(), batch);
    }
    // The append must follow the write, since ownValues is uninitialised until then.
    if (!step.values.defined()) step.values = MLXCommon::appendGrowing(cache->second, ownValues, 2);
    return step;
}

std::pair<at::Tensor, std::pair<at::Tensor, at::Tensor>> TextAttention::operator()(
    const at::Tensor& x, const std::optional<at::Tensor>& mask,
    const std::pair<at::Tensor, at::Tensor>* cache, const at::Tensor& residual) const {
    const std::int64_t batch = x.size(0);
    const std::int64_t length = x.size(1);
    const std::int64_t queryWidth = numHeads_ * headDim_;
    const std::int64_t keyWidth = numKVHeads_ * headDim_;
    // Handles the usual decoding step. What follows serves prompts, masked calls, calls without a
    // cache and caches that have no room.
    if (auto step = stepInPlace(x, mask, cache)) {
        at::Tensor attended =
            MLXCommon::attendOneQuery(step->query, step->keys, step->values, scale_);
        return {MLXCommon::residualPlus(residual, *oProj_, attended),
                {std::move(step->keys), std::move(step->values)}};
    }
    // The projections have no biases, so the joined product is all of theirs;
    // it falls back to one product each while their weights are not joined.
    const at::Tensor all = queryKeyValue_.product(x);
    // The norm runs over the last dimension, so the reshape into heads has to come first: each
    // head is normalised on its own, not the full query width.
    at::Tensor q =
        (*qNorm_)(all.narrow(-1, 0, queryWidth).reshape({batch, length, numHeads_, headDim_}));
    at::Tensor k = (*kNorm_)(
        all.narrow(-1, queryWidth, keyWidth).reshape({batch, length, numKVHeads_, headDim_}));
    at::Tensor v = all.narrow(-1, queryWidth + keyWidth, keyWidth)
                       .reshape({batch, length, numKVHeads_, headDim_});
    // New positions are numbered after the cached ones: 40 cached and 3 new give 40, 41 and 42.
    // The keys' length must be read before the append below.
    const std::int64_t offset = cache != nullptr ? cache->first.size(2) : 0;
    q = rope_(q.permute({0, 2, 1, 3}), offset);
    k = rope_(k.permute({0, 2, 1, 3}), offset);
    // The cache grows in place: a step writes only its own position. A
    // given cache keeps its element type; the positions are attended as
    // stored, so that a prefill and the steps after it see the same keys.
    const at::ScalarType stored = cache != nullptr ? cache->first.scalar_type() : cacheType_;
    // From here k and v hold the cached positions followed by the new ones, already rotated, so
    // older keys are never turned again.
    k = MLXCommon::appendGrowing(cache != nullptr ? cache->first : at::Tensor(), k.to(stored), 2);
    v = MLXCommon::appendGrowing(cache != nullptr ? cache->second : at::Tensor(),
                                 v.permute({0, 2, 1, 3}).to(stored), 2);
    // A single unmasked position can still arrive here, for instance without a cache, and then
    // gets the same one-query attention as stepInPlace.
    const bool oneQuery =
        length == 1 && !mask && q.scalar_type() == at::kFloat && storableCache(k, v);
    // The general attention is given one element type throughout, so half-precision keys and
    // values are widened to the query's type for it; the cache returned below keeps its stored
    // type.
    at::Tensor attended = oneQuery
                              ? MLXCommon::attendOneQuery(q, k, v, scale_)
                              : MLXCommon::SDPA::attendAndMerge(
                                    q, k.to(q.scalar_type()), v.to(q.scalar_type()), scale_, mask);
    return {MLXCommon::residualPlus(residual, *oProj_, attended), {k, v}};
}

// Gate and up projections read the same input and have the same width, so they are joined;
// downProj_ reads their gated product and stays apart.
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

// As in TextAttention, the joined matrix is not registered and is cleared separately.
void TextMLP::clearParameters() {
    Module::clearParameters();
    gateUp_.clear();
}

at::Tensor TextMLP::operator()(const at::Tensor& x, const at::Tensor& residual) const {
    return MLXCommon::residualPlus(residual, *downProj_, gateUp_.gatedProduct(x));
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
    // The block reads the normalised input, but the residual is the input before the norm. The
    // next line does the same with h, so no addition appears in this method.
    auto [h, keysValues] = (*selfAttn_)((*inputLayerNorm_)(x), mask, cache, x);
    return {(*mlp_)((*postAttentionLayerNorm_)(h), h), std::move(keysValues)};
}

// The embedding class chosen here is the one that the static casts in embeddings and in both
// embedTokens methods assume; quantized_ must keep agreeing with it.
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
        // The index becomes part of the parameter path, so layers have to be registered under the
        // numbers the checkpoint uses, counted from 0.
        registerModule("layers." + std::to_string(i), layer);
        layers_.push_back(std::move(layer));
    }
    registerModule("norm", norm_);
}

// Follows the same rule as cacheType_ in TextAttention; the two must change together.
at::ScalarType Qwen3TextModel::cacheType() const {
    return quantized_ ? at::kHalf : at::kFloat;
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
    // index_select takes a one-dimensional index, so ids of shape [2, 5] become 10 rows and are
    // folded back to [2, 5, dimensions] at the end.
    const at::Tensor flat = ids.reshape({-1}).to(at::kLong);
    // Weights, scales and biases are selected by the same ids before unpacking, so only the
    // requested rows are dequantized and not the whole vocabulary.
    at::Tensor rows = MLXCommon::dequantize(
        table.weight().index_select(0, flat), table.scales().index_select(0, flat),
        table.biases().index_select(0, flat), table.groupSize(), table.bits());
    std::vector<std::int64_t> shape = ids.sizes().vec();
    shape.push_back(table.dimensions());
    return rows.reshape(shape);
}

// For length 2 and cached 3 the row numbers are 3 and 4 and the columns run from 0 to 4. The first
// row blocks only column 4, the second blocks nothing. The value is added to attention scores,
// where -1e9 leaves practically no weight after the softmax.
at::Tensor Qwen3TextModel::causalMask(std::int64_t length, std::int64_t cached) {
    at::Tensor rows = at::arange(length, at::kLong).unsqueeze(1) + cached;
    at::Tensor columns = at::arange(length + cached, at::kLong).unsqueeze(0);
    at::Tensor mask =
        at::where(columns > rows, at::full({}, -1e9f, at::kFloat), at::zeros({}, at::kFloat));
    // The two leading dimensions of size 1 broadcast over batch and heads.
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
    // An empty cache vector counts as no cache. A longer one passes, but its extra pairs are
    // neither read nor returned.
    if (cache != nullptr && !cache->empty() && cache->size() < layers_.size()) {
        programmingError("key-value cache shorter than the decoder's layers");
    }
    const bool cached = cache != nullptr && !cache->empty();
    const std::int64_t length = h.size(1);
    std::optional<at::Tensor> mask = attentionMask;
    // The cached length is taken from layer 0, so all layers must hold equally many positions. A
    // single position may see everything before it and gets no mask, which also keeps stepInPlace
    // open to it.
    if (!mask && length > 1) mask = causalMask(length, cached ? (*cache)[0].first.size(2) : 0);

    DecoderOutput output;
    output.cache.reserve(layers_.size());
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        // Each layer sees only its own pair, and the grown pairs are collected in layer order so
        // that the output can be passed back as the next call's cache.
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

// The cast holds because this class's constructor passes true, which makes the base build the
// packed embedding.
MLXCommon::PreQuantizedEmbedding& QuantizedTextModel::embedTokens() const {
    return *static_cast<MLXCommon::PreQuantizedEmbedding*>(embedTokens_.get());
}

FloatTextModel::FloatTextModel(const TextDecoderConfig& config) : Qwen3TextModel(config, false) {}

MLXCommon::Embedding& FloatTextModel::embedTokens() const {
    return *static_cast<MLXCommon::Embedding*>(embedTokens_.get());
}

}  // namespace Qwen3ASR
