/*
 * Builds the encoder-decoder network, fills it with named weights and runs greedy search over a
 * batch. generate pads the sources and encodes them once; startDecoding projects that result into
 * cross-attention keys and values, and each decoderStep then feeds one token per row, stores its
 * self-attention keys and values at state.length and returns scores. The registered module names
 * must spell the same dotted paths as m2m100WeightLayout, because assignWeights walks them. The
 * decoder's joined query, key and value projections are derived from the weights and have to be
 * joined again when these change.
 */
#include "OrvoTranslation/M2M100Network.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/SDPA.h"
#include "MLXCommon/TensorThreads.h"
#include "OrvoTranslation/M2M100StepKernels.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace OrvoTranslation {

using MLXCommon::LayerNorm;
using MLXCommon::Linear;
using MLXCommon::Module;

namespace {

// Named sub-modules, for the tree's plain containers ("model", "encoder").
class ModuleTree : public Module {
  public:
    // The name given here becomes one segment of a dotted weight name, such as "encoder" in
    // "model.encoder.layer_norm.weight".
    void add(const std::string& name, std::shared_ptr<Module> module) {
        registerModule(name, std::move(module));
    }
};

// An input width that does not divide into whole quantisation groups gets a float layer even when
// 8 or 4 bits are asked for, so one network can hold both kinds.
std::shared_ptr<Linear> linear(std::int64_t in, std::int64_t out, int bits) {
    if (quantizes(bits) && in % quantizationGroupSize == 0) {
        return std::make_shared<MLXCommon::QuantizedLinear>(in, out, true, quantizationGroupSize,
                                                            bits);
    }
    return std::make_shared<Linear>(in, out, true);
}

std::shared_ptr<LayerNorm> layerNorm(const M2M100Config& config) {
    return std::make_shared<LayerNorm>(config.dModel, 1e-5);
}

// The step adds each layer's bias in the loop that next reads its product.
using MLXCommon::productWithoutBias;

// The pointer ignores strides and does not keep the tensor alive, so callers pass contiguous
// tensors that outlive the use. A temporary passed inside a kernel call lasts until that call
// returns.
float* floats(const at::Tensor& t) {
    return t.data_ptr<float>();
}

// The tensor is [rows, heads, positions, head width], and the last two are handed over in swapped
// order. The positions here are the room in the cache; how many of them to read is a separate
// kernel argument.
stepKernels::HeadCache heads(const at::Tensor& t) {
    return {floats(t), t.size(0), t.size(1), t.size(3), t.size(2)};
}

// [B, H, from, D] -> [B, H, to, D] with the first `length` positions kept.
at::Tensor regrown(const at::Tensor& cache, std::int64_t length, std::int64_t to) {
    // The memory beyond `length` is uninitialised, so a position must be stored before it is read.
    at::Tensor grown = at::empty({cache.size(0), cache.size(1), to, cache.size(3)}, at::kFloat);
    if (length > 0) grown.narrow(2, 0, length).copy_(cache.narrow(2, 0, length));
    return grown;
}

// Room for `positions` steps; growing doubles, so a long generation copies
// its caches only a few times.
void reserve(M2MDecoderState& state, std::int64_t positions) {
    if (positions <= state.capacity()) return;
    // With room for 8, asking for 9 gives 16 and asking for 20 gives 20. From an empty cache the
    // first request is met exactly.
    const std::int64_t capacity = std::max(positions, 2 * state.capacity());
    for (auto& [keys, values] : state.cache) {
        keys = regrown(keys, state.length, capacity);
        values = regrown(values, state.length, capacity);
    }
}

}  // namespace

// The one test for quantised mode, used for the linear layers and the embedding alike; 0 or 16
// selects float.
bool quantizes(int bits) {
    return bits == 8 || bits == 4;
}

// dims must be a multiple of heads, because headDim is an integer division and split needs the
// product to match. With dims 1024 and 16 heads, headDim is 64 and scale is 1/8. queryKeyValue is
// built on the same three projection objects that are registered below.
M2MAttention::M2MAttention(std::int64_t dims, std::int64_t heads, int bits)
    : qProj(linear(dims, dims, bits)),
      kProj(linear(dims, dims, bits)),
      vProj(linear(dims, dims, bits)),
      outProj(linear(dims, dims, bits)),
      queryKeyValue({qProj, kProj, vProj}),
      heads(heads),
      headDim(dims / heads),
      scale(std::pow(static_cast<float>(dims / heads), -0.5f)) {
    registerModule("q_proj", qProj);
    registerModule("k_proj", kProj);
    registerModule("v_proj", vProj);
    registerModule("out_proj", outProj);
}

// Turns [rows, length, dims] into [rows, heads, length, headDim]: with 16 heads, [2, 5, 1024]
// becomes [2, 16, 5, 64]. The permuted result is not contiguous in general, so code that reads it
// through raw pointers must call contiguous() first.
at::Tensor M2MAttention::split(const at::Tensor& x) const {
    return x.reshape({x.size(0), x.size(1), heads, headDim}).permute({0, 2, 1, 3});
}

// Expects queries, keys and values that are already projected and split. The encoder layers run
// through here, while decoderStep does its attention with the step kernels.
at::Tensor M2MAttention::attend(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v,
                                const std::optional<at::Tensor>& bias) const {
    const MLXCommon::SDPA::MaskMode mask =
        bias ? MLXCommon::SDPA::MaskMode(*bias)
             : MLXCommon::SDPA::MaskMode(MLXCommon::SDPA::NoMask{});
    // This local hides the member `heads` for the rest of the method.
    const at::Tensor heads = MLXCommon::SDPA::scaledDotProductAttention(q, k, v, scale, mask);
    return (*outProj)(MLXCommon::SDPA::mergeHeads(heads));
}

void M2MAttention::clearParameters() {
    Module::clearParameters();
    // Cleared together with the projections it was joined from, so the two cannot drift apart.
    queryKeyValue.clear();
}

at::Tensor M2MFeedForward::operator()(const at::Tensor& x) const {
    // decoderStep repeats this by hand with fc1's bias added in the ReLU loop, so a change of the
    // formula has to be made in both places.
    return (*fc2)(at::relu((*fc1)(x)));
}

M2MEncoderLayer::M2MEncoderLayer(const M2M100Config& config, int bits)
    : selfAttn(std::make_shared<M2MAttention>(config.dModel, config.encoderAttentionHeads, bits)),
      selfAttnLayerNorm(layerNorm(config)),
      ffn{linear(config.dModel, config.encoderFfnDim, bits),
          linear(config.encoderFfnDim, config.dModel, bits)},
      finalLayerNorm(layerNorm(config)) {
    registerModule("self_attn", selfAttn);
    registerModule("self_attn_layer_norm", selfAttnLayerNorm);
    registerModule("fc1", ffn.fc1);
    registerModule("fc2", ffn.fc2);
    registerModule("final_layer_norm", finalLayerNorm);
}

at::Tensor M2MEncoderLayer::operator()(const at::Tensor& input,
                                       const std::optional<at::Tensor>& bias) const {
    // Normalisation comes before each block and the residual adds the unnormalised input. The
    // output of the last layer is therefore not normalised yet, which encode does at its end.
    at::Tensor h = (*selfAttnLayerNorm)(input);
    at::Tensor x = input + selfAttn->attend(selfAttn->split((*selfAttn->qProj)(h)),
                                            selfAttn->split((*selfAttn->kProj)(h)),
                                            selfAttn->split((*selfAttn->vProj)(h)), bias);
    return x + ffn((*finalLayerNorm)(x));
}

// decoderStep reaches into these parts directly, in the order self-attention, cross-attention,
// feed-forward. Both attentions use the decoder's head count.
M2MDecoderLayer::M2MDecoderLayer(const M2M100Config& config, int bits)
    : selfAttn(std::make_shared<M2MAttention>(config.dModel, config.decoderAttentionHeads, bits)),
      selfAttnLayerNorm(layerNorm(config)),
      encoderAttn(
          std::make_shared<M2MAttention>(config.dModel, config.decoderAttentionHeads, bits)),
      encoderAttnLayerNorm(layerNorm(config)),
      ffn{linear(config.dModel, config.decoderFfnDim, bits),
          linear(config.decoderFfnDim, config.dModel, bits)},
      finalLayerNorm(layerNorm(config)) {
    registerModule("self_attn", selfAttn);
    registerModule("self_attn_layer_norm", selfAttnLayerNorm);
    registerModule("encoder_attn", encoderAttn);
    registerModule("encoder_attn_layer_norm", encoderAttnLayerNorm);
    registerModule("fc1", ffn.fc1);
    registerModule("fc2", ffn.fc2);
    registerModule("final_layer_norm", finalLayerNorm);
}

// The position table has maxPositionEmbeddings + 2 rows, so its last index is
// maxPositionEmbeddings + 1, the bound generate checks against. With scaling on and dModel 1024,
// embedScale_ is 32.
M2MNetwork::M2MNetwork(const M2M100Config& config, int bits)
    : config_(config),
      bits_(bits),
      embedScale_(config.scaleEmbedding ? std::sqrt(static_cast<float>(config.dModel)) : 1.0f),
      positions_(sinusoids(config.maxPositionEmbeddings + 2, config.dModel, config.padTokenId)),
      encoderNorm_(layerNorm(config)),
      decoderNorm_(layerNorm(config)) {
    auto inner = std::make_shared<ModuleTree>();
    // Exactly one of quantizedShared_ and shared_ is set, and lookup and logits choose by testing
    // the first.
    if (quantizes(bits)) {
        quantizedShared_ = std::make_shared<MLXCommon::PreQuantizedEmbedding>(
            config.vocabSize, config.dModel, quantizationGroupSize, bits);
        inner->add("shared", quantizedShared_);
    } else {
        shared_ = std::make_shared<MLXCommon::Embedding>(config.vocabSize, config.dModel);
        inner->add("shared", shared_);
    }
    auto encoder = std::make_shared<ModuleTree>();
    auto encoderLayers = std::make_shared<ModuleList>();
    for (std::int64_t i = 0; i < config.encoderLayers; ++i) {
        // Each layer is held twice: in the typed vector that the forward pass loops over, and in
        // the module list through which its weights are found by name.
        encoderLayers_.push_back(std::make_shared<M2MEncoderLayer>(config, bits));
        encoderLayers->append(encoderLayers_.back());
    }
    encoder->add("layers", encoderLayers);
    encoder->add("layer_norm", encoderNorm_);
    auto decoder = std::make_shared<ModuleTree>();
    auto decoderLayers = std::make_shared<ModuleList>();
    for (std::int64_t i = 0; i < config.decoderLayers; ++i) {
        decoderLayers_.push_back(std::make_shared<M2MDecoderLayer>(config, bits));
        // Joined here already so that a network running on its initial parameters has the combined
        // projection decoderStep needs. The encoder layers call their three projections separately
        // and need no join.
        decoderLayers_.back()->selfAttn->queryKeyValue.join();
        decoderLayers->append(decoderLayers_.back());
    }
    decoder->add("layers", decoderLayers);
    decoder->add("layer_norm", decoderNorm_);
    inner->add("encoder", encoder);
    inner->add("decoder", decoder);
    registerModule("model", inner);
}

at::Tensor M2MNetwork::sinusoids(std::int64_t count, std::int64_t dims, std::int64_t padding) {
    // Each row holds all sines first and then all cosines, not alternating. With dims 4 the two
    // frequencies are 1 and 0.0001, so row 1 is sin 1, sin 0.0001, cos 1, cos 0.0001.
    const std::int64_t half = dims / 2;
    // -ln 10000 as a 32-bit float; one column of frequencies needs no step.
    const float step = half > 1 ? -9.2103405f / static_cast<float>(half - 1) : 0.0f;
    const at::Tensor frequencies = at::exp(at::arange(half, at::kFloat) * step);
    const at::Tensor angles = at::arange(count, at::kFloat).unsqueeze(1) * frequencies.unsqueeze(0);
    at::Tensor table = at::cat({at::sin(angles), at::cos(angles)}, 1);
    // An odd width leaves one column over, filled with zeros: dims 5 gives two sines, two cosines
    // and a zero.
    if (dims % 2 == 1) table = at::cat({table, at::zeros({count, 1}, at::kFloat)}, 1);
    // The padding row is zero, so padded places receive no position. An index outside the table is
    // skipped.
    if (padding >= 0 && padding < count) table[padding].zero_();
    return table.contiguous();
}

at::Tensor M2MNetwork::paddingBias(const at::Tensor& mask) {
    // The bias is added to attention scores: 0 leaves a place alone and minus infinity gives it no
    // weight after the softmax. A mask row 1, 1, 0 becomes 0, 0, -inf.
    const at::Tensor bias = at::where(mask == 1, at::zeros({}, at::kFloat),
                                      at::full({}, -std::numeric_limits<float>::infinity()));
    // The two middle dimensions of size 1 broadcast over heads and query positions.
    return bias.reshape({mask.size(0), 1, 1, mask.size(1)});
}

at::Tensor M2MNetwork::lookup(const at::Tensor& ids) const {
    // The quantised table's result is converted because the step kernels read 32-bit floats
    // through raw pointers.
    return quantizedShared_ ? (*quantizedShared_)(ids).to(at::kFloat) : (*shared_)(ids);
}

at::Tensor M2MNetwork::embed(const at::Tensor& ids) const {
    // decoderStep does not come through here: it calls lookup and applies the scale in the same
    // loop that adds the position.
    return lookup(ids) * embedScale_;
}

at::Tensor M2MNetwork::logits(const at::Tensor& hidden) const {
    if (quantizedShared_) return quantizedShared_->asLinear(hidden);
    // The output projection is the embedding table transposed, with no bias: [rows, dModel] times
    // [dModel, vocabSize] gives one score per token.
    return at::matmul(hidden, shared_->parameter("weight").t());
}

at::Tensor M2MNetwork::encode(const at::Tensor& ids, const at::Tensor& mask) const {
    const at::Tensor longMask = mask.to(at::kLong);
    // Real tokens count up from padTokenId + 1 and padding falls on padTokenId, the zeroed row.
    // With padTokenId 1, the mask 1, 1, 1, 0 gives the places 2, 3, 4, 1.
    const at::Tensor places = at::cumsum(longMask, 1) * longMask + config_.padTokenId;
    // index_select takes a flat index, hence the reshape to one dimension and back.
    at::Tensor x = embed(ids) + positions_.index_select(0, places.reshape({-1}))
                                    .reshape({ids.size(0), ids.size(1), config_.dModel});
    const at::Tensor bias = paddingBias(longMask);
    for (const auto& layer : encoderLayers_) x = (*layer)(x, bias);
    return (*encoderNorm_)(x);
}

M2MDecoderState M2MNetwork::startDecoding(const at::Tensor& memory, const at::Tensor& mask,
                                          std::int64_t positions) const {
    M2MDecoderState state;
    // Made contiguous, like the cross keys and values below, because decoderStep reads it through
    // a raw pointer.
    state.crossBias = paddingBias(mask.to(at::kLong)).contiguous();
    const std::int64_t rows = memory.size(0);
    // The encoder's output stays fixed during generation, so its keys and values are projected
    // once here and reused by each step.
    for (const auto& layer : decoderLayers_) {
        const auto& attention = *layer->encoderAttn;
        state.cross.emplace_back(attention.split((*attention.kProj)(memory)).contiguous(),
                                 attention.split((*attention.vProj)(memory)).contiguous());
        const at::Tensor empty =
            at::empty({rows, attention.heads, 0, attention.headDim}, at::kFloat);
        // Keys and values start as the same tensor of zero positions, which only carries the
        // shape. reserve gives each its own memory as soon as room is asked for.
        state.cache.emplace_back(empty, empty);
    }
    reserve(state, positions);
    return state;
}

at::Tensor M2MNetwork::decoderStep(const at::Tensor& tokens, std::int64_t step,
                                   M2MDecoderState& state) const {
    const std::int64_t rows = tokens.size(0);
    const std::int64_t width = config_.dModel;
    // Catches a state begun with another number of rows, whose caches the raw-pointer kernels
    // would otherwise index out of bounds.
    platform::precondition(!state.cache.empty() && state.cache.front().first.size(0) == rows,
                           "translation step for a batch it was not started for");
    // The cache place comes from the state, while `step` selects only the position embedding. The
    // caller has to advance both together, as generate does with 0, 1, 2 and so on.
    const std::int64_t position = state.length;
    // May replace the cache tensors, so it has to run before any pointer into them is taken.
    reserve(state, position + 1);
    const int threads = MLXCommon::tensorThreads();

    // The lookup's rows are fresh, so the step adds into them in place.
    at::Tensor x = lookup(tokens).reshape({rows, width}).contiguous();
    // Step 0 uses row padTokenId + 1, the same row encode gives the first source token.
    stepKernels::scaleAndOffset(floats(x), embedScale_,
                                floats(positions_[config_.padTokenId + 1 + step]), rows, width);
    // Scratch space for both attentions of each layer. Each result goes through its output
    // projection before the next attention overwrites it.
    at::Tensor attended = at::empty({rows, width}, at::kFloat);
    for (std::size_t i = 0; i < decoderLayers_.size(); ++i) {
        const auto& layer = *decoderLayers_[i];
        const auto& self = *layer.selfAttn;
        // One product yields queries, keys and values side by side, each row 3 * width floats
        // long. With width 4, row 0 has its queries at 0 to 3, keys at 4 to 7 and values at 8 to
        // 11, and row 1 starts at 12. The biases are not in it yet; the kernels below receive
        // them.
        const at::Tensor projected = self.queryKeyValue.product((*layer.selfAttnLayerNorm)(x));
        const float* queries = floats(projected);
        auto& [keys, values] = state.cache[i];
        // Key and value are stored before attending, so that the token also attends to itself;
        // this is why position + 1 entries are read.
        stepKernels::storePosition(queries + width, 3 * width, floats(self.kProj->bias()), position,
                                   heads(keys));
        stepKernels::storePosition(queries + 2 * width, 3 * width, floats(self.vProj->bias()),
                                   position, heads(values));
        // No mask is passed: the cache holds nothing later than this position, and the rows
        // advance together without padding.
        stepKernels::attendOneQuery(queries, 3 * width, floats(self.qProj->bias()), heads(keys),
                                    heads(values), position + 1, nullptr, self.scale,
                                    floats(attended), threads);
        // Adds the projection and its bias into x, which is the residual connection. x changes in
        // place, so the next block's normalisation sees the updated values.
        stepKernels::addProjection(floats(x), floats(productWithoutBias(*self.outProj, attended)),
                                   floats(self.outProj->bias()), rows, width);

        const auto& cross = *layer.encoderAttn;
        const at::Tensor h = (*layer.encoderAttnLayerNorm)(x);
        const auto& [crossKeys, crossValues] = state.cross[i];
        // The queries change with each step, but keys and values are the stored ones, read over
        // the full source length. crossBias hides the padding of shorter sources.
        stepKernels::attendOneQuery(floats(productWithoutBias(*cross.qProj, h)), width,
                                    floats(cross.qProj->bias()), heads(crossKeys),
                                    heads(crossValues), crossKeys.size(2), floats(state.crossBias),
                                    cross.scale, floats(attended), threads);
        stepKernels::addProjection(floats(x), floats(productWithoutBias(*cross.outProj, attended)),
                                   floats(cross.outProj->bias()), rows, width);

        // The product is a tensor of its own, so biasRelu may overwrite it without touching x.
        const at::Tensor inner = productWithoutBias(*layer.ffn.fc1, (*layer.finalLayerNorm)(x));
        stepKernels::biasRelu(floats(inner), floats(layer.ffn.fc1->bias()), rows, inner.size(1));
        stepKernels::addProjection(floats(x), floats(productWithoutBias(*layer.ffn.fc2, inner)),
                                   floats(layer.ffn.fc2->bias()), rows, width);
    }
    // Advanced only after the last layer, because all layers must write to the same position.
    state.length = position + 1;
    return logits((*decoderNorm_)(x));
}

std::vector<std::vector<std::int64_t>> M2MNetwork::generate(
    const std::vector<std::vector<std::int64_t>>& sources, std::int64_t target,
    std::optional<std::int64_t> maxNew) const {
    const auto rows = static_cast<std::int64_t>(sources.size());
    std::int64_t length = 0;
    for (const auto& source : sources) length = std::max<std::int64_t>(length, source.size());
    if (rows == 0) return {};
    // Rows of nothing have no key to attend to: each caller gets its empty list.
    if (length == 0) return std::vector<std::vector<std::int64_t>>(sources.size());

    // The default limit counts the target token: a longest source of 10 gives 36, and one of 200
    // would give 416 and is held at 400.
    const std::int64_t limit = maxNew ? *maxNew : std::min<std::int64_t>(2 * length + 16, 400);
    // The last source token uses row padTokenId + length, which must not pass the table's last
    // row. With padTokenId 1 and 1024 position embeddings, a source may have 1024 tokens.
    platform::precondition(length <= config_.maxPositionEmbeddings + 1 - config_.padTokenId,
                           "translation source longer than the position table");
    // The last step run has index limit - 1 and so reads row padTokenId + limit.
    platform::precondition(config_.padTokenId + limit <= config_.maxPositionEmbeddings + 1,
                           "translation length limit beyond the position table");

    at::InferenceMode inference;
    // Shorter sources are padded on the right, and the mask stays 0 there.
    at::Tensor ids = at::full({rows, length}, config_.padTokenId, at::kLong);
    at::Tensor mask = at::zeros({rows, length}, at::kLong);
    auto idRows = ids.accessor<std::int64_t, 2>();
    auto maskRows = mask.accessor<std::int64_t, 2>();
    std::vector<bool> sourceRepeats(sources.size(), false);
    for (std::int64_t r = 0; r < rows; ++r) {
        const auto& source = sources[static_cast<std::size_t>(r)];
        for (std::size_t i = 0; i < source.size(); ++i) {
            idRows[r][static_cast<std::int64_t>(i)] = source[i];
            maskRows[r][static_cast<std::int64_t>(i)] = 1;
            // Three equal ids in a row, such as 7, 7, 7, lift the repetition rule for this row's
            // output.
            if (i >= 2 && source[i] == source[i - 1] && source[i - 1] == source[i - 2]) {
                sourceRepeats[static_cast<std::size_t>(r)] = true;
            }
        }
    }
    const at::Tensor memory = encode(ids, mask);
    M2MDecoderState state = startDecoding(memory, mask, std::max<std::int64_t>(limit, 1));

    // Input tokens of the last two steps per row; no token has these values.
    std::vector<std::int64_t> previous(sources.size(), -2);
    std::vector<std::int64_t> beforePrevious(sources.size(), -3);
    // Feeds one token per row and returns the best next token of each. It also carries the last
    // two inputs from call to call, so it has to be called once per step and in order.
    auto step = [&](const std::vector<std::int64_t>& tokens, std::int64_t n) {
        const at::Tensor input = at::tensor(tokens, at::kLong).reshape({rows, 1});
        at::Tensor logits = decoderStep(input, n, state).contiguous();
        auto scores = logits.accessor<float, 2>();
        for (std::size_t r = 0; r < tokens.size(); ++r) {
            // A token may not run a fourth time unless the source itself repeats.
            if (tokens[r] == previous[r] && previous[r] == beforePrevious[r] && !sourceRepeats[r] &&
                tokens[r] >= 0 && tokens[r] < logits.size(1)) {
                // If 5 was fed at this step and at the two before, a fourth 5 would come next. At
                // minus infinity, argmax picks the best other token. The accessor writes into
                // `logits` itself, which argmax reads below.
                scores[static_cast<std::int64_t>(r)][tokens[r]] =
                    -std::numeric_limits<float>::infinity();
            }
            // The older value is shifted first; the other order would lose it.
            beforePrevious[r] = previous[r];
            previous[r] = tokens[r];
        }
        const at::Tensor best = logits.argmax(-1).contiguous();
        const auto* values = best.data_ptr<std::int64_t>();
        return std::vector<std::int64_t>(values, values + rows);
    };

    std::vector<std::vector<std::int64_t>> results(sources.size());
    std::vector<bool> done(sources.size(), false);
    // Appends one token to each unfinished row and tells whether all rows are finished. Finished
    // rows get nothing more but are still fed to the network, which keeps the batch's shape.
    auto take = [&](const std::vector<std::int64_t>& predicted) {
        bool allDone = true;
        for (std::size_t r = 0; r < results.size(); ++r) {
            if (!done[r]) {
                results[r].push_back(predicted[r]);
                // The end token is appended before the row is marked, so it is part of the result.
                done[r] = predicted[r] == config_.eosTokenId;
            }
            allDone = allDone && done[r];
        }
        return allDone;
    };

    // Run for its cache entries alone: the prediction is dropped because the second token is
    // forced to be the target. The start token does not appear in the results.
    step(std::vector<std::int64_t>(sources.size(), config_.decoderStartTokenId), 0);
    // The target is the first token of each result, so a limit below 2 leaves nothing to predict.
    if (take(std::vector<std::int64_t>(sources.size(), target)) || limit < 2) return results;
    std::vector<std::int64_t> predicted =
        step(std::vector<std::int64_t>(sources.size(), target), 1);
    // On the CPU nothing overlaps: each step's prediction is taken before the
    // next step runs, and the step after the last is never computed.
    for (std::int64_t n = 2;; ++n) {
        // At n the rows hold at most n tokens. With a limit of 4, the target and the predictions
        // taken at n = 2, 3 and 4 make four, and the last step computed is number 3.
        if (take(predicted) || n == limit) return results;
        predicted = step(predicted, n);
    }
}

void M2MNetwork::assignWeights(const MLXCommon::TensorMap& weights) {
    for (const auto& [name, tensor] : weights) {
        Module* module = this;
        std::string part;
        std::istringstream path(name);
        std::vector<std::string> parts;
        while (std::getline(path, part, '.')) parts.push_back(part);
        // Walks all segments but the last: "model.encoder.layers.0.fc1.weight" goes through model,
        // encoder, layers, 0 and fc1, and "weight" is left as the parameter's name.
        for (std::size_t i = 0; i + 1 < parts.size() && module != nullptr; ++i) {
            module = module->child(parts[i]);
        }
        platform::precondition(module != nullptr && module->hasParameterSlot(parts.back()),
                               "translation weight without a place in the network");
        // The network computes in 32-bit floats, so float16 weights are widened before they are
        // stored or quantised.
        const at::Tensor widened = tensor.to(at::kFloat).contiguous();
        // The module's own type decides, not bits_, because linear may have kept a layer in float.
        const bool packed = dynamic_cast<MLXCommon::QuantizedLinear*>(module) != nullptr ||
                            dynamic_cast<MLXCommon::PreQuantizedEmbedding*>(module) != nullptr;
        if (packed && parts.back() == "weight") {
            const auto quantized =
                MLXCommon::quantize(widened, quantizationGroupSize, bits_, at::kHalf);
            // One tensor becomes three. The "biases" here belong to the quantised weight and are
            // not the layer's own "bias", which takes the other branch.
            module->updateParameters({{"weight", quantized.weight},
                                      {"scales", quantized.scales},
                                      {"biases", quantized.biases}});
        } else {
            module->updateParameters({{parts.back(), widened}});
        }
    }
    // Done after the whole loop, since a layer's three projections arrive as separate entries and
    // the join needs all of them.
    for (const auto& layer : decoderLayers_) layer->selfAttn->queryKeyValue.join();
}

std::vector<std::pair<std::string, std::vector<std::int64_t>>> m2m100WeightLayout(
    const M2M100Config& config) {
    // Both the converter and the loader hold files to this list, and the converter also writes in
    // its order. The tied copies of the embedding are left out. A module added to the network
    // needs its entry here, under the name it is registered with.
    std::vector<std::pair<std::string, std::vector<std::int64_t>>> layout;
    const std::int64_t d = config.dModel;
    auto add = [&](const std::string& name, std::vector<std::int64_t> shape) {
        layout.emplace_back(name, std::move(shape));
    };
    auto addLinear = [&](const std::string& name, std::int64_t in, std::int64_t out) {
        // Weights are stored output first: a layer from 1024 to 4096 has a weight of [4096, 1024]
        // and a bias of [4096].
        add(name + ".weight", {out, in});
        add(name + ".bias", {out});
    };
    auto addNorm = [&](const std::string& name) {
        add(name + ".weight", {d});
        add(name + ".bias", {d});
    };
    auto addAttention = [&](const std::string& name) {
        for (const char* projection : {"q_proj", "k_proj", "v_proj", "out_proj"}) {
            // The four projections keep the width, so both of their sides are dModel.
            addLinear(name + "." + projection, d, d);
        }
    };
    add("model.shared.weight", {config.vocabSize, d});
    for (std::int64_t i = 0; i < config.encoderLayers; ++i) {
        const std::string prefix = "model.encoder.layers." + std::to_string(i);
        addAttention(prefix + ".self_attn");
        addNorm(prefix + ".self_attn_layer_norm");
        addLinear(prefix + ".fc1", d, config.encoderFfnDim);
        addLinear(prefix + ".fc2", config.encoderFfnDim, d);
        addNorm(prefix + ".final_layer_norm");
    }
    addNorm("model.encoder.layer_norm");
    for (std::int64_t i = 0; i < config.decoderLayers; ++i) {
        const std::string prefix = "model.decoder.layers." + std::to_string(i);
        addAttention(prefix + ".self_attn");
        addNorm(prefix + ".self_attn_layer_norm");
        // The cross-attention and its norm are what a decoder layer has beyond an encoder layer.
        addAttention(prefix + ".encoder_attn");
        addNorm(prefix + ".encoder_attn_layer_norm");
        addLinear(prefix + ".fc1", d, config.decoderFfnDim);
        addLinear(prefix + ".fc2", config.decoderFfnDim, d);
        addNorm(prefix + ".final_layer_norm");
    }
    addNorm("model.decoder.layer_norm");
    return layout;
}

}  // namespace OrvoTranslation
