/*
 * Builds the diarizer's transformer network, runs it on the CPU worker pool and loads its weights.
 * Mel frames go through the pre-encoder in one call; in a second call the packed embeddings pass
 * the encoder layers and the head, which gives speaker probabilities at two frame rates. The two
 * calls are separate because the caller puts cached rows between them. Modules are registered
 * under the names used in the weight file, and the path strings given to the layers must spell the
 * same names, since they decide which layers are built quantized.
 */
#include "ZadidiRIR/Nemotron3MLXNetwork.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/CommonWeightLoader.h"
#include "MLXCommon/PooledProducts.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/QuantizedProduct.h"
#include "MLXCommon/SDPA.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"
#include "ZadidiRIR/Nemotron3Artifact.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

namespace ZadidiRIR {

using MLXCommon::Activation;
using MLXCommon::Linear;

namespace {

constexpr int groupSize = 64;
constexpr int bits = 8;

// An empty callback, or one that returns false for the path, gives bits of 0 and so a float layer.
// The path is only used for this question; the weights find the layer through its registered name.
std::shared_ptr<Linear> linear(std::int64_t in, std::int64_t out, bool bias,
                               const std::string& path, const Nemotron3QuantizedLayers& quantized) {
    const bool packed = quantized && quantized(path);
    return MLXCommon::makeMaybeQuantizedLinear(in, out, bias, groupSize, packed ? bits : 0);
}

// The 8-bit weights of `layer` as floats, [out, in], the same values as
// MLXCommon::dequantize; rows widened on the worker pool. Written into a
// buffer the calling thread keeps for its next layer, so that widening
// allocates nothing after the first call. Valid until the thread's next call.
const at::Tensor& widened(const MLXCommon::QuantizedLinear& layer) {
    const at::Tensor words = layer.weight().contiguous();
    const at::Tensor scales = layer.scales().to(at::kFloat).contiguous();
    const at::Tensor offsets = layer.biases().to(at::kFloat).contiguous();
    const std::int64_t rows = words.size(0);
    // Each 32-bit word packs four 8-bit values, so 128 words make 512 columns, which are 8 groups
    // of 64 with one scale and one offset per group.
    const std::int64_t columns = words.size(1) * 4;
    const std::int64_t groups = scales.size(1);
    platform::precondition(scales.size(0) == rows && groups * groupSize == columns,
                           "Nemotron3: scales do not match the packed weight");
    // The lambda below must use the raw pointers taken from this tensor and not its name: inside a
    // worker, a thread_local name would mean that worker's own, different buffer.
    thread_local at::Tensor out = at::empty({0}, at::kFloat);
    out.resize_({rows, columns});
    const auto* bytes = static_cast<const std::uint8_t*>(words.data_ptr());
    const float* scale = scales.data_ptr<float>();
    const float* offset = offsets.data_ptr<float>();
    float* values = out.data_ptr<float>();
    constexpr std::int64_t rowsPerPiece = 64;
    // Pieces cover separate row ranges, so they write without locking. The count rounds up: 130
    // rows make 3 pieces, the last with 2 rows.
    MLXCommon::tensorPool().run(
        (rows + rowsPerPiece - 1) / rowsPerPiece, MLXCommon::tensorThreads(),
        [&](std::int64_t piece) {
            const std::int64_t last = std::min(rows, (piece + 1) * rowsPerPiece);
            for (std::int64_t r = piece * rowsPerPiece; r < last; ++r) {
                for (std::int64_t g = 0; g < groups; ++g) {
                    const std::uint8_t* in = bytes + r * columns + g * groupSize;
                    float* to = values + r * columns + g * groupSize;
                    const float s = scale[r * groups + g], b = offset[r * groups + g];
                    for (std::int64_t c = 0; c < groupSize; ++c) {
                        // A stored byte of 200 with scale 0.01 and offset -1 becomes 200 * 0.01 -
                        // 1 = 1.
                        to[c] = static_cast<float>(in[c]) * s + b;
                    }
                }
            }
        });
    return out;
}

// activation(layer(x)). The head runs on hundreds of rows, where the packed
// layers' own product (blocks of 64 dequantized weight rows through the
// matrix product, on the calling thread) ran at a third of the float
// product's rate: such a layer is widened for the call, which costs a pass
// over its weights, and its product is cut into pieces on the worker pool.
// Few rows stay with the packed kernels, which read each weight once.
at::Tensor project(const Linear& layer, const at::Tensor& x,
                   Activation activation = Activation::none) {
    const auto* packed = dynamic_cast<const MLXCommon::QuantizedLinear*>(&layer);
    // Counts every vector along the last dimension as a row, so [1, 684, 512] has 684. The guards
    // avoid dividing by zero for a scalar or empty input, which then takes the plain path.
    const std::int64_t columns = x.dim() > 0 ? x.size(-1) : 0;
    const std::int64_t rows = columns > 0 ? x.numel() / columns : 0;
    // The widening code is written for 8 bits, groups of 64 and float input; other combinations,
    // and inputs with few rows, go to the layer's own forward.
    if (packed == nullptr || packed->bits() != bits || packed->groupSize() != groupSize ||
        rows <= MLXCommon::quantizedRowKernelLimit || x.scalar_type() != at::kFloat) {
        return layer.forward(x, activation);
    }
    // The widened weight is borrowed from the per-thread buffer. In nested project calls the inner
    // product is complete before the outer call widens its own layer over the same buffer.
    return MLXCommon::pooledLinear(x, widened(*packed), layer.bias(), activation);
}

// softmax(scale q k^T + mask) v merged to [B, T, heads * D]. Over the head's
// hundreds of rows the attention is about a fifth of its arithmetic, too
// much to leave on the calling thread while the products use the pool: the
// heads are attended one at a time, shared out over the worker pool, each
// written into its columns of the merged output. One head's scores at a time
// also stay small enough for the allocator's heap, where the scores of all
// eight heads at 684 rows (15 MB) were mapped and faulted in afresh at every
// layer. Short inputs stay whole on the calling thread.
at::Tensor attend(const at::Tensor& q, const at::Tensor& k, const at::Tensor& v, float scale,
                  const at::Tensor& mask) {
    const std::int64_t b = q.size(0), heads = q.size(1), t = q.size(2), d = q.size(3);
    // Counts both products, q with k and the scores with v. With 8 heads of 64 values this is 1024
    // * t * t, so inputs up to 88 rows stay on the calling thread, while 684 rows cost about 479
    // million.
    const double macs = 2.0 * static_cast<double>(b * heads * t * k.size(2) * d);
    if (heads <= 1 || macs < 8e6) {
        return MLXCommon::SDPA::attendAndMerge(q, k, v, scale, std::optional<at::Tensor>(mask));
    }
    const std::int64_t pieces = heads;
    const int threads = static_cast<int>(std::min<std::int64_t>(MLXCommon::tensorThreads(), heads));
    at::Tensor merged = at::empty({b, t, heads * d}, q.options());
    MLXCommon::tensorPool().run(pieces, threads, [&](std::int64_t piece) {
        // With as many pieces as heads, each piece is one head: piece 3 of 8 with 64 values fills
        // columns 192 to 255. These column ranges do not overlap, so the workers can write to the
        // shared result together. The mask has a head dimension of 1 and is passed whole.
        const std::int64_t first = heads * piece / pieces;
        const std::int64_t count = heads * (piece + 1) / pieces - first;
        merged.narrow(2, first * d, count * d)
            .copy_(MLXCommon::SDPA::attendAndMerge(
                q.narrow(1, first, count), k.narrow(1, first, count), v.narrow(1, first, count),
                scale, std::optional<at::Tensor>(mask)));
    });
    return merged;
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

// Precomputes the rotation angles for each position. For 64-value heads there are 32 rates,
// falling from 1 towards 1/10000, and the angle is the position times the rate.
Nemotron3RoPE::Nemotron3RoPE(std::int64_t headDimension, std::int64_t positions) {
    const at::Tensor exponents =
        at::arange(0, headDimension, 2, at::kFloat) / static_cast<double>(headDimension);
    const at::Tensor inverse = 1.0 / at::pow(10000.0, exponents);
    const at::Tensor angles =
        at::outer(at::arange(positions, at::kFloat), inverse);  // [positions, D / 2]
    // The 32 angles are repeated so that columns i and i + 32 share one angle; apply pairs the
    // values in the same way, and the two must change together.
    cosine_ = at::cat({angles.cos(), angles.cos()}, -1);
    sine_ = at::cat({angles.sin(), angles.sin()}, -1);
}

// Rotates each pair of values by its position's angle. The position is simply the row index from
// 0, so the order in which rows were packed matters to the result.
at::Tensor Nemotron3RoPE::apply(const at::Tensor& x) const {
    const std::int64_t t = x.size(2);
    const std::int64_t d = x.size(3);
    platform::precondition(t <= cosine_.size(0), "Nemotron3RoPE: more positions than the table");
    const at::Tensor cosine = cosine_.slice(0, 0, t).view({1, 1, t, d}).to(x.scalar_type());
    const at::Tensor sine = sine_.slice(0, 0, t).view({1, 1, t, d}).to(x.scalar_type());
    const at::Tensor x1 = x.slice(-1, 0, d / 2);
    const at::Tensor x2 = x.slice(-1, d / 2, d);
    // With a = x[i] and b = x[i + D/2], this gives a cos - b sin in the first half and b cos + a
    // sin in the second. At position 0 the cosine is 1 and the sine 0, so x passes unchanged.
    return x * cosine + at::cat({-x2, x1}, -1) * sine;
}

// The scale is one over the square root of the head size, so 64 values per head give 0.125.
Nemotron3MLXAttention::Nemotron3MLXAttention(const Nemotron3NetworkShape& shape,
                                             const std::string& path,
                                             const Nemotron3QuantizedLayers& quantized,
                                             std::shared_ptr<const Nemotron3RoPE> rope)
    : heads_(shape.heads),
      headDimension_(shape.headDimension()),
      scale_(1.0f / std::sqrt(static_cast<float>(shape.headDimension()))),
      qkv_(linear(shape.width, 3 * shape.width, false, path + ".w_qkv", quantized)),
      out_(linear(shape.width, shape.width, true, path + ".out_proj", quantized)),
      rope_(std::move(rope)) {
    registerModule("w_qkv", qkv_);
    registerModule("out_proj", out_);
}

at::Tensor Nemotron3MLXAttention::operator()(const at::Tensor& x, const at::Tensor& mask) const {
    const std::int64_t b = x.size(0);
    const std::int64_t t = x.size(1);
    // One product yields all three inputs: 3 * 512 columns are split as [b, t, 3, heads, D] and
    // reordered to [3, b, heads, t, D], so that the first index picks queries, keys or values.
    const at::Tensor qkv =
        project(*qkv_, x).view({b, t, 3, heads_, headDimension_}).permute({2, 0, 3, 1, 4});
    // Only queries and keys are rotated; the values stay as projected, so position affects the
    // attention scores and not the content that is summed.
    const at::Tensor q = rope_->apply(qkv[0]);
    const at::Tensor k = rope_->apply(qkv[1]);
    const at::Tensor merged = attend(q, k, qkv[2], scale_, mask);
    return project(*out_, merged);
}

// The registered names differ from the stored ".ffn.net.0." and ".ffn.net.3."; the loader renames
// those keys to match.
Nemotron3MLXFeedForward::Nemotron3MLXFeedForward(const Nemotron3NetworkShape& shape,
                                                 const std::string& path,
                                                 const Nemotron3QuantizedLayers& quantized)
    : linear1_(linear(shape.width, shape.feedForward, true, path + ".linear1", quantized)),
      linear2_(linear(shape.feedForward, shape.width, true, path + ".linear2", quantized)) {
    registerModule("linear1", linear1_);
    registerModule("linear2", linear2_);
}

at::Tensor Nemotron3MLXFeedForward::operator()(const at::Tensor& x) const {
    return project(*linear2_, project(*linear1_, x, Activation::gelu));
}

Nemotron3MLXLayer::Nemotron3MLXLayer(const Nemotron3NetworkShape& shape, const std::string& path,
                                     const Nemotron3QuantizedLayers& quantized,
                                     std::shared_ptr<const Nemotron3RoPE> rope)
    : norm1_(std::make_shared<MLXCommon::LayerNorm>(shape.width, 1e-5)),
      attention_(std::make_shared<Nemotron3MLXAttention>(shape, path + ".attn", quantized,
                                                         std::move(rope))),
      norm2_(std::make_shared<MLXCommon::LayerNorm>(shape.width, 1e-5)),
      feedForward_(std::make_shared<Nemotron3MLXFeedForward>(shape, path + ".ffn", quantized)) {
    registerModule("norm1", norm1_);
    registerModule("attn", attention_);
    registerModule("norm2", norm2_);
    registerModule("ffn", feedForward_);
}

// Each block normalises its input and adds its output to the unnormalised value. The feed-forward
// block works on the attention result, so the two cannot be swapped.
at::Tensor Nemotron3MLXLayer::operator()(const at::Tensor& x, const at::Tensor& mask) const {
    const at::Tensor attended = x + (*attention_)((*norm1_)(x), mask);
    return attended + (*feedForward_)((*norm2_)(attended));
}

Nemotron3MLXPreEncoder::Nemotron3MLXPreEncoder(const Nemotron3NetworkShape& shape,
                                               const std::string& path,
                                               const Nemotron3QuantizedLayers& quantized)
    : stack_(shape.stack),
      proj_(linear(shape.stack * shape.melBins, shape.width, false, path + ".proj", quantized)) {
    registerModule("proj", proj_);
}

// Eight frames of 128 mel bins form one row of 1024 values, so 3040 frames become 380 rows. Rows
// are projected independently, which means zero padding after the audio does not change the
// embeddings before it.
at::Tensor Nemotron3MLXPreEncoder::operator()(const at::Tensor& x) const {
    platform::precondition(x.size(1) % stack_ == 0,
                           "Nemotron3MLXPreEncoder: frames must be a multiple of the stack");
    // Each row: stack consecutive mel frames, in time order.
    return project(*proj_, x.reshape({x.size(0), x.size(1) / stack_, stack_ * x.size(2)}));
}

Nemotron3MLXEncoder::Nemotron3MLXEncoder(const Nemotron3NetworkShape& shape,
                                         const Nemotron3QuantizedLayers& quantized)
    : preEncode_(std::make_shared<Nemotron3MLXPreEncoder>(shape, "encoder.pre_encode", quantized)),
      embedNorm_(std::make_shared<MLXCommon::LayerNorm>(shape.width, 1e-5)),
      finalNorm_(std::make_shared<MLXCommon::LayerNorm>(shape.width, 1e-5)) {
    // One table, sized for the largest number of positions, is shared by all layers; a longer
    // input stops at the precondition in apply.
    auto rope = std::make_shared<const Nemotron3RoPE>(shape.headDimension(), shape.positions);
    for (std::int64_t i = 0; i < shape.layers; ++i) {
        // This path has to match the name that results from the registrations below, or a layer
        // stored as quantized would be built as a float one.
        layers_.push_back(std::make_shared<Nemotron3MLXLayer>(
            shape, "encoder.layers." + std::to_string(i), quantized, rope));
    }
    registerModule("pre_encode", preEncode_);
    registerModule("embed_norm", embedNorm_);
    // The list holds the same layer objects as layers_, so weights loaded through the registered
    // modules reach the layers that encode runs.
    registerModule("layers", std::make_shared<MLXCommon::ModuleList<Nemotron3MLXLayer>>(layers_));
    registerModule("final_norm", finalNorm_);
}

// Starts from embeddings and does not call the pre-encoder, which the backend runs on its own
// before packing.
at::Tensor Nemotron3MLXEncoder::encode(const at::Tensor& x, const at::Tensor& mask) const {
    at::Tensor h = (*embedNorm_)(x);
    for (const auto& layer : layers_) h = (*layer)(h, mask);
    return (*finalNorm_)(h);
}

// The convolution spans 3 rows with a padding of 1, so it keeps the row count and each output row
// depends on its direct neighbours. It produces upsample times the head width in channels, which
// the call operator unfolds into time.
Nemotron3MLXHead::Nemotron3MLXHead(const Nemotron3NetworkShape& shape,
                                   const Nemotron3QuantizedLayers& quantized)
    : upsample_(shape.upsample),
      headWidth_(shape.headWidth),
      encoderProjection_(
          linear(shape.width, shape.headWidth, true, "sortformer_modules.encoder_proj", quantized)),
      subpixelUpsample_(std::make_shared<MLXCommon::Conv1d>(
          shape.headWidth, shape.headWidth * shape.upsample, 3, 1, 1, true)),
      hiddenProjection_(linear(shape.headWidth, shape.headWidth, true,
                               "sortformer_modules.first_hidden_to_hidden", quantized)),
      speakerProjection_(linear(shape.headWidth, shape.speakers, true,
                                "sortformer_modules.single_hidden_to_spks", quantized)) {
    registerModule("encoder_proj", encoderProjection_);
    registerModule("subpixel_upsample", subpixelUpsample_);
    registerModule("first_hidden_to_hidden", hiddenProjection_);
    registerModule("single_hidden_to_spks", speakerProjection_);
}

Nemotron3HeadTensors Nemotron3MLXHead::operator()(const at::Tensor& h,
                                                  std::int64_t validLength) const {
    const std::int64_t b = h.size(0);
    const std::int64_t t = h.size(1);
    // Each encoder frame's channels are upsample groups of headWidth, in time order.
    const at::Tensor u = (*subpixelUpsample_)(project(*encoderProjection_, h))
                             .reshape({b, t, upsample_, headWidth_})
                             .reshape({b, upsample_ * t, headWidth_});
    // The sigmoid is applied to each speaker separately, so probabilities in a frame need not add
    // up to 1 and several speakers can be active at once.
    const at::Tensor probabilities = at::sigmoid(
        project(*speakerProjection_, project(*hiddenProjection_, at::relu(u), Activation::relu)));
    // Valid encoder rows are converted to high-rate rows: with an upsample of 8, a valid length of
    // 126 keeps the first 1008 rows and zeroes the rest.
    const at::Tensor keep = (at::arange(upsample_ * t, at::kLong) < upsample_ * validLength)
                                .to(probabilities.scalar_type());
    Nemotron3HeadTensors out;
    out.high = probabilities * keep.view({1, upsample_ * t, 1});
    // Averages the 8 high-rate rows of each encoder frame. It is taken after masking, so padded
    // frames are 0 here as well.
    out.low = out.high.reshape({b, t, upsample_, out.high.size(2)}).mean(2);
    return out;
}

// The two registered names form the first part of the weight keys, and the loader keeps only keys
// with these prefixes.
Nemotron3MLXNetwork::Nemotron3MLXNetwork(const Nemotron3NetworkShape& shape,
                                         const Nemotron3QuantizedLayers& quantized)
    : shape_(shape),
      encoder_(std::make_shared<Nemotron3MLXEncoder>(shape, quantized)),
      head_(std::make_shared<Nemotron3MLXHead>(shape, quantized)) {
    registerModule("encoder", encoder_);
    registerModule("sortformer_modules", head_);
}

Nemotron3HeadTensors Nemotron3MLXNetwork::inferHead(const at::Tensor& x,
                                                    std::int64_t validLength) const {
    const std::int64_t t = x.size(1);
    // Padded keys are masked; queries at padded positions are not.
    const at::Tensor mask =
        at::where(at::arange(t, at::kLong) < validLength, at::zeros({}, x.options()),
                  at::full({}, -10000.0, x.options()))
            .view({1, 1, 1, t});
    return (*head_)(encoder_->encode(x, mask), validLength);
}

// Saves work by leaving out most padded rows. They are masked as keys and so cannot change a valid
// row in the encoder; the results are then placed in zero tensors of the full length, matching
// what inferHead gives for the whole input.
Nemotron3HeadTensors Nemotron3MLXNetwork::inferHeadOnValidRows(const at::Tensor& x,
                                                               std::int64_t validLength) const {
    const std::int64_t t = x.size(1);
    // One padded row is kept because the head's convolution reads the row after the last valid
    // one, and the encoder output there is not zero. A length of 100 runs 101 rows, 684 of 684 is
    // capped at 684, and 0 still runs one row.
    const std::int64_t rows = std::clamp<std::int64_t>(validLength + 1, 1, t);
    Nemotron3HeadTensors part = inferHead(x.slice(1, 0, rows), validLength);
    Nemotron3HeadTensors out;
    const std::int64_t b = x.size(0);
    const std::int64_t k = part.high.size(2);
    out.high = at::zeros({b, shape_.upsample * t, k}, part.high.options());
    out.high.slice(1, 0, shape_.upsample * rows).copy_(part.high);
    out.low = at::zeros({b, t, k}, part.low.options());
    out.low.slice(1, 0, rows).copy_(part.low);
    return out;
}

// Takes the tensor map by value because it removes entries from it. The silence embedding comes
// out first, the remaining keys are filtered and renamed, the layer forms are decided from them,
// and only then is the network built and filled.
Nemotron3LoadedNetwork loadNemotron3Network(MLXCommon::TensorMap weights,
                                            const Nemotron3NetworkShape& shape,
                                            const std::filesystem::path& file,
                                            bool dequantizeAtLoad) {
    const std::string silenceKey = "sortformer_modules.learnable_sil_emb";
    auto silence = weights.find(silenceKey);
    if (silence == weights.end()) {
        throw Nemotron3DiarizationError::incompatibleWeights(
            "learnable silence embedding is missing");
    }
    // The stored type has to be read before the conversion to float, which would hide an integer
    // tensor.
    const bool floats = silence->second.is_floating_point();
    const at::Tensor silenceValues = silence->second.to(at::kFloat).contiguous().reshape({-1});
    // The embedding belongs to no registered module, so it must not reach the strict weight check.
    // The converted tensor keeps its own reference and outlives the erased entry.
    weights.erase(silence);
    if (!floats || silenceValues.numel() != shape.width) {
        throw Nemotron3DiarizationError::incompatibleWeights(
            "learnable silence embedding must contain " + std::to_string(shape.width) + " values");
    }
    Nemotron3LoadedNetwork loaded;
    loaded.learnedSilenceEmbedding.assign(silenceValues.data_ptr<float>(),
                                          silenceValues.data_ptr<float>() + shape.width);

    MLXCommon::TensorMap kept;
    for (auto& [key, tensor] : weights) {
        // Tensors outside the two module prefixes are dropped silently; whatever is kept must pass
        // the strict check.
        if (!key.starts_with("encoder.") && !key.starts_with("sortformer_modules.")) continue;
        std::string name = key;
        // For example, "encoder.layers.0.ffn.net.0.weight" becomes
        // "encoder.layers.0.ffn.linear1.weight". A file that holds both spellings would give two
        // tensors for one name, which is refused instead of letting one win.
        replaceAll(name, ".ffn.net.0.", ".ffn.linear1.");
        replaceAll(name, ".ffn.net.3.", ".ffn.linear2.");
        if (!kept.emplace(name, tensor).second) {
            throw Nemotron3DiarizationError::incompatibleWeights("two tensors are stored for " +
                                                                 name);
        }
    }
    // Decided from the keys before building, so each layer is made once in
    // its stored form.
    std::set<std::string> packed;
    for (const auto& [key, tensor] : kept) {
        // Quantized layers are recognised by their scales. Removing the 7 characters of ".scales"
        // turns "encoder.pre_encode.proj.scales" into the path that the layer's constructor asks
        // about.
        if (key.ends_with(".scales")) packed.insert(key.substr(0, key.size() - 7));
    }
    // Turns packed weights into float ones under the same key, so the network can be built
    // entirely from float layers.
    if (dequantizeAtLoad) {
        for (const std::string& path : packed) {
            auto weight = kept.find(path + ".weight");
            auto biases = kept.find(path + ".biases");
            if (weight == kept.end() || biases == kept.end() ||
                weight->second.scalar_type() != at::kInt) {
                continue;  // left for the strict check to name
            }
            const at::Tensor scales = kept.at(path + ".scales");
            // The word count must agree with the group count: 128 words hold 512 values, which
            // need exactly 8 scales per row.
            if (weight->second.dim() != 2 || scales.dim() != 2 ||
                weight->second.size(1) * 4 != scales.size(1) * groupSize) {
                continue;
            }
            weight->second =
                MLXCommon::dequantize(weight->second, scales, biases->second, groupSize, bits);
            // The scales and biases have to go once they are used, since a float layer has no
            // place for them and the strict check would reject them.
            kept.erase(biases);
            kept.erase(path + ".scales");
        }
        // Cleared even if an entry was skipped above: all layers are then built as float, and the
        // scales left behind make the strict check fail.
        packed.clear();
    }
    // The callback refers to the local set, which works because the constructors ask it only while
    // the network is being built and do not keep it.
    loaded.network = std::make_shared<Nemotron3MLXNetwork>(
        shape, [&](const std::string& path) { return packed.contains(path); });
    try {
        MLXCommon::CommonWeightLoader::applyWeightsStrictly(*loaded.network, kept, file);
    } catch (const std::exception& error) {
        // Rewraps loader failures so that callers see one error type for unusable weights, with
        // the original message kept.
        throw Nemotron3DiarizationError::incompatibleWeights(error.what());
    }
    return loaded;
}

}  // namespace ZadidiRIR
