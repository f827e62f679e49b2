/*
 * Builds the layers' parameters and computes their outputs. Constructors register parameters by
 * name, in the checkpoints' layout and with starting values; the forward methods look them up
 * again at call time, so replaced weights take effect on the next call. Quantized layers send
 * their packed weight, scales and biases to quantizedMatmul, and the 1-D convolutions permute
 * weight and input to the order libtorch expects. The norms loop over raw float32 rows where the
 * tensors allow it and use tensor operations otherwise. MLP reaches plain and quantized
 * projections alike through Linear's virtual forward().
 */
#include "MLXCommon/Layers.h"

#include "MLXCommon/Quantization.h"
#include "MLXCommon/RowLoop.h"

#include "Error/ProgrammingError.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace MLXCommon {

namespace {

[[noreturn]] void programmingError(const char* what) {
    platform::programmingError("layers: ", what);
}

// Draws from [-1/sqrt(fanIn), 1/sqrt(fanIn)]: a fan-in of 256 gives a bound of 0.0625. Raising
// fanIn to at least 1 keeps the bound finite for an empty layer.
at::Tensor uniformInit(std::initializer_list<std::int64_t> shape, std::int64_t fanIn) {
    double bound = 1.0 / std::sqrt(static_cast<double>(std::max<std::int64_t>(fanIn, 1)));
    return at::empty(shape, at::kFloat).uniform_(-bound, bound);
}

// An undefined bias means the layer has none. The cast keeps the result in the product's type,
// where adding a float32 bias to a half-precision product would widen it.
at::Tensor withBias(at::Tensor y, const at::Tensor& bias) {
    return bias.defined() ? y + bias.to(y.scalar_type()) : y;
}

// One row's mean and variance and the affine map in two passes over the row;
// libtorch's general layer norm costs several dispatches for a single row.
// Built for AVX2/FMA processors and the baseline, the loader picking one.
__attribute__((target_clones("arch=x86-64-v3", "default"))) void layerNormRows(
    const float* x, const float* weight, const float* bias, std::int64_t rows, std::int64_t columns,
    float eps, float* out) {
    using Lanes = float __attribute__((vector_size(32)));
    constexpr std::int64_t lanes = 8;
    for (std::int64_t r = 0; r < rows; ++r) {
        const float* row = x + r * columns;
        float* to = out + r * columns;
        Lanes sums{}, squares{}, v, w, b;
        std::int64_t c = 0;
        // Twenty columns take two blocks of eight, and the scalar loop below does the last four;
        // `c` carries over between them. Loading through memcpy lets a row start at any address,
        // without 32-byte alignment.
        for (; c + lanes <= columns; c += lanes) {
            std::memcpy(&v, row + c, sizeof v);
            sums += v;
        }
        float sum = 0;
        for (int l = 0; l < lanes; ++l) sum += sums[l];
        for (; c < columns; ++c) sum += row[c];
        const float mean = sum / static_cast<float>(columns);
        for (c = 0; c + lanes <= columns; c += lanes) {
            std::memcpy(&v, row + c, sizeof v);
            v -= mean;
            squares += v * v;
        }
        float square = 0;
        for (int l = 0; l < lanes; ++l) square += squares[l];
        for (; c < columns; ++c) square += (row[c] - mean) * (row[c] - mean);
        // The variance divides by the column count, not by one less. A row {1, 3} has mean 2 and
        // variance 1, so it becomes about {-1, 1} before the affine map. For a constant row the
        // variance is 0, and eps alone keeps the inverse finite.
        const float inverse = 1.0f / std::sqrt(square / static_cast<float>(columns) + eps);
        for (c = 0; c + lanes <= columns; c += lanes) {
            std::memcpy(&v, row + c, sizeof v);
            std::memcpy(&w, weight + c, sizeof w);
            std::memcpy(&b, bias + c, sizeof b);
            v = (v - mean) * inverse * w + b;
            std::memcpy(to + c, &v, sizeof v);
        }
        for (; c < columns; ++c) to[c] = (row[c] - mean) * inverse * weight[c] + bias[c];
    }
}

// What the raw pointer loop needs: packed float32 values in CPU memory. Tensors that require
// gradients are turned away because the loop would leave no trace for autograd.
bool plainFloat(const at::Tensor& t) {
    return t.defined() && t.scalar_type() == at::kFloat && t.is_contiguous() &&
           !t.requires_grad() && t.device().is_cpu();
}

}  // namespace

Linear::Linear(std::int64_t inputDimensions, std::int64_t outputDimensions, bool bias) {
    registerParameter("weight", uniformInit({outputDimensions, inputDimensions}, inputDimensions));
    registerParameter("bias",
                      bias ? uniformInit({outputDimensions}, inputDimensions) : at::Tensor());
}

// The checks come before quantize(), as each row must split into whole groups: 1024 inputs in
// groups of 64 make 16 scales and 16 biases per row. The tag only selects this overload, which
// lets QuantizedLinear register packed parameters without first registering a plain weight.
Linear::Linear(Quantized, std::int64_t inputDimensions, std::int64_t outputDimensions, bool bias,
               int groupSize, int bits) {
    if (groupSize <= 0 || inputDimensions % groupSize != 0 || !isSupportedQuantizationBits(bits)) {
        programmingError("quantized linear layer of unusable shape");
    }
    QuantizedTensor initial = quantize(
        uniformInit({outputDimensions, inputDimensions}, inputDimensions), groupSize, bits);
    registerParameter("weight", initial.weight);
    registerParameter("bias", bias ? at::zeros({outputDimensions}, at::kFloat) : at::Tensor());
    registerParameter("scales", initial.scales);
    registerParameter("biases", initial.biases);
}

at::Tensor Linear::forward(const at::Tensor& x, Activation activation) const {
    return pooledLinear(x, weight(), bias(), activation);
}

QuantizedLinear::QuantizedLinear(std::int64_t inputDimensions, std::int64_t outputDimensions,
                                 bool bias, int groupSize, int bits)
    : Linear(Quantized{}, inputDimensions, outputDimensions, bias, groupSize, bits),
      groupSize_(groupSize),
      bits_(bits) {}

// The bias has to go in before the activation, so the activation cannot be applied until the whole
// product is back.
at::Tensor QuantizedLinear::forward(const at::Tensor& x, Activation activation) const {
    return activate(
        withBias(quantizedMatmul(x, weight(), scales(), biases(), groupSize_, bits_), bias()),
        activation);
}

// quantizedMatmulPlus is given no layer bias, so a quantized layer that has one takes the general
// route, as a plain layer does.
at::Tensor residualPlus(const at::Tensor& residual, const Linear& layer, const at::Tensor& x) {
    const auto* packed = dynamic_cast<const QuantizedLinear*>(&layer);
    if (packed == nullptr || packed->bias().defined()) return residual + layer(x);
    return quantizedMatmulPlus(residual, x, packed->weight(), packed->scales(), packed->biases(),
                               packed->groupSize(), packed->bits());
}

std::shared_ptr<Linear> makeMaybeQuantizedLinear(std::int64_t inputDimensions,
                                                 std::int64_t outputDimensions, bool bias,
                                                 int groupSize, int bits) {
    // groupSize is ignored on this path, so a caller without quantization may pass anything for
    // it.
    if (bits <= 0) return std::make_shared<Linear>(inputDimensions, outputDimensions, bias);
    return std::make_shared<QuantizedLinear>(inputDimensions, outputDimensions, bias, groupSize,
                                             bits);
}

LayerNorm::LayerNorm(std::int64_t dimensions, double eps) : dimensions_(dimensions), eps_(eps) {
    registerParameter("weight", at::ones({dimensions}, at::kFloat));
    registerParameter("bias", at::zeros({dimensions}, at::kFloat));
}

at::Tensor LayerNorm::operator()(const at::Tensor& x) const {
    const at::Tensor& weight = parameter("weight");
    const at::Tensor& bias = parameter("bias");
    // The element counts matter as much as the types: the row loop reads dimensions_ values from
    // both weight and bias without further checks. Requiring dimensions_ > 0 also protects the
    // division that counts the rows.
    if (dimensions_ > 0 && plainFloat(x) && plainFloat(weight) && plainFloat(bias) && x.dim() > 0 &&
        x.size(-1) == dimensions_ && weight.numel() == dimensions_ && bias.numel() == dimensions_) {
        at::Tensor out = at::empty_like(x);
        const float* source = x.data_ptr<float>();
        float* target = out.data_ptr<float>();
        // Rows are independent, so each call handles a single one and writes only its own stretch
        // of `out`.
        forEachRow(x.numel() / dimensions_, dimensions_, [&](std::int64_t r) {
            layerNormRows(source + r * dimensions_, weight.data_ptr<float>(),
                          bias.data_ptr<float>(), 1, dimensions_, static_cast<float>(eps_),
                          target + r * dimensions_);
        });
        return out;
    }
    return at::layer_norm(x, {dimensions_}, weight, bias, eps_);
}

RMSNorm::RMSNorm(std::int64_t dimensions, double eps) : eps_(eps) {
    registerParameter("weight", at::ones({dimensions}, at::kFloat));
}

// Null tells the caller to take another route. The pointer borrows the weight's storage, so it
// must not be kept once the weight is replaced or cleared.
const float* RMSNorm::floatGains(std::int64_t width) const {
    const at::Tensor& weight = parameter("weight");
    const bool usable = width > 0 && weight.scalar_type() == at::kFloat &&
                        weight.numel() == width && weight.is_contiguous();
    return usable ? weight.data_ptr<float>() : nullptr;
}

// Scales by the root mean square without subtracting a mean: {3, 4} has a mean square of 12.5, so
// the scale is about 0.283 and the row becomes about {0.85, 1.13} before the gains. `width` must
// be positive, which a non-null result of floatGains() ensures. As the sum is finished before the
// first write, `out` may be `row` itself.
void RMSNorm::normalizeRow(const float* row, std::int64_t width, const float* gains,
                           float* out) const {
    // Eight running sums, so the compiler keeps them in vector registers.
    float lanes[8] = {};
    std::int64_t i = 0;
    for (; i + 8 <= width; i += 8) {
        for (int l = 0; l < 8; ++l) lanes[l] += row[i + l] * row[i + l];
    }
    // The lanes are gathered in double, as are the values left over when width is not a multiple
    // of 8.
    double square = 0;
    for (float lane : lanes) square += lane;
    for (; i < width; ++i) square += static_cast<double>(row[i]) * row[i];
    const auto scale =
        static_cast<float>(1.0 / std::sqrt(square / static_cast<double>(width) + eps_));
    for (std::int64_t i = 0; i < width; ++i) out[i] = row[i] * scale * gains[i];
}

at::Tensor RMSNorm::operator()(const at::Tensor& x) const {
    const std::int64_t width = x.dim() > 0 ? x.size(-1) : 0;
    const float* gains = floatGains(width);
    // floatGains() looks only at the weight, so the type of x is tested here. A scalar x gets
    // width 0 and hence null gains, which also keeps the row count below from dividing by zero.
    if (x.scalar_type() != at::kFloat || gains == nullptr) {
        at::Tensor scale = at::rsqrt(x.pow(2).mean(-1, true) + eps_);
        return x * scale * parameter("weight");
    }
    // One pass over each row: a decoder step normalises a few rows of a
    // thousand values many times per layer, where five dispatched tensor
    // operations with their temporaries cost more than the arithmetic.
    const at::Tensor in = x.contiguous();
    at::Tensor out = at::empty(in.sizes(), at::kFloat);
    const float* source = in.data_ptr<float>();
    float* target = out.data_ptr<float>();
    forEachRow(in.numel() / width, width, [&](std::int64_t r) {
        normalizeRow(source + r * width, width, gains, target + r * width);
    });
    return out;
}

Embedding::Embedding(std::int64_t embeddingCount, std::int64_t dimensions) {
    registerParameter("weight", at::randn({embeddingCount, dimensions}, at::kFloat) /
                                    std::sqrt(static_cast<double>(dimensions)));
}

at::Tensor Embedding::operator()(const at::Tensor& ids) const {
    std::vector<std::int64_t> shape = ids.sizes().vec();
    // index_select takes a one-dimensional index, so the ids are flattened and their shape
    // restored afterwards: ids of [2, 5] with 64 dimensions give [10, 64], then [2, 5, 64].
    at::Tensor rows = parameter("weight").index_select(0, ids.reshape({-1}).to(at::kLong));
    shape.push_back(rows.size(1));
    return rows.reshape(shape);
}

Conv1d::Conv1d(std::int64_t inputChannels, std::int64_t outputChannels, std::int64_t kernelSize,
               std::int64_t stride, std::int64_t padding, bool bias)
    : stride_(stride), padding_(padding) {
    std::int64_t fanIn = inputChannels * kernelSize;
    registerParameter("weight", uniformInit({outputChannels, kernelSize, inputChannels}, fanIn));
    registerParameter("bias", bias ? uniformInit({outputChannels}, fanIn) : at::Tensor());
}

at::Tensor Conv1d::operator()(const at::Tensor& x) const {
    at::Tensor weight = parameter("weight").permute({0, 2, 1});  // [out, in, kernel]
    // libtorch wants channels before time, so x is transposed on the way in and the result on the
    // way out. 100 steps with kernel 3, stride 2 and padding 1 come out as 50.
    at::Tensor y = at::conv1d(x.transpose(1, 2), weight, parameter("bias"), {stride_}, {padding_});
    return y.transpose(1, 2);
}

ConvTransposed1d::ConvTransposed1d(std::int64_t inputChannels, std::int64_t outputChannels,
                                   std::int64_t kernelSize, std::int64_t stride,
                                   std::int64_t padding, bool bias)
    : stride_(stride), padding_(padding) {
    // The bound follows the output channels here, unlike in Conv1d, although both store the weight
    // as [out, kernel, in].
    std::int64_t fanIn = outputChannels * kernelSize;
    registerParameter("weight", uniformInit({outputChannels, kernelSize, inputChannels}, fanIn));
    registerParameter("bias", bias ? uniformInit({outputChannels}, fanIn) : at::Tensor());
}

at::Tensor ConvTransposed1d::operator()(const at::Tensor& x) const {
    at::Tensor weight = parameter("weight").permute({2, 0, 1});  // [in, out, kernel]
    // Undoes the length change of a matching Conv1d: 50 steps with kernel 4, stride 2 and padding
    // 1 become 49 * 2 - 2 + 4 = 100.
    at::Tensor y =
        at::conv_transpose1d(x.transpose(1, 2), weight, parameter("bias"), {stride_}, {padding_});
    return y.transpose(1, 2);
}

Conv2d::Conv2d(std::int64_t inputChannels, std::int64_t outputChannels, Pair kernelSize,
               Pair stride, Pair padding, std::int64_t groups, bool bias)
    : stride_(stride), padding_(padding), groups_(groups) {
    // groups < 1 is tested first, so the remainders never divide by zero.
    if (groups < 1 || inputChannels % groups != 0 || outputChannels % groups != 0) {
        programmingError("Conv2d: channels must divide into the groups");
    }
    // An output sees only its own group's inputs: 64 channels in 64 groups with a 3 x 3 kernel
    // have a fan-in of 9, not 576.
    const std::int64_t fanIn = inputChannels / groups * kernelSize[0] * kernelSize[1];
    registerParameter(
        "weight",
        uniformInit({outputChannels, kernelSize[0], kernelSize[1], inputChannels / groups}, fanIn));
    registerParameter("bias", bias ? uniformInit({outputChannels}, fanIn) : at::Tensor());
}

// The weight goes to weights_ in the checkpoints' layout, unpermuted, and is passed anew on each
// call along with the bias.
at::Tensor Conv2d::forwardChannelsFirst(const at::Tensor& x, Activation activation,
                                        const at::Tensor& residual, ConvolutionLayout layout,
                                        ConvolutionAlgorithm algorithm) const {
    return weights_.convolve(parameter("weight"), x, parameter("bias"), stride_, padding_, groups_,
                             activation, residual, tensorThreads(), layout, algorithm);
}

void Conv2d::clearParameters() {
    // weights_ is a member of its own beside the registered parameters, so it is cleared here as
    // well as them.
    weights_.clear();
    Module::clearParameters();
}

at::Tensor Conv2d::operator()(const at::Tensor& x) const {
    // Both permutations are views: [B, H, W, C] is read as [B, C, H, W], and the result is turned
    // back without copying.
    return forwardChannelsFirst(x.permute({0, 3, 1, 2})).permute({0, 2, 3, 1});
}

PreQuantizedEmbedding::PreQuantizedEmbedding(std::int64_t embeddingCount, std::int64_t dimensions,
                                             int groupSize, int bits)
    : groupSize_(groupSize), bits_(bits), embeddingCount_(embeddingCount), dimensions_(dimensions) {
    if (groupSize <= 0) programmingError("group size must be positive");
    // A row packs its values into 32-bit words: 1024 dimensions at 4 bits take 128 words. The
    // zeros only set shape and type until real weights are stored.
    registerParameter("weight", at::zeros({embeddingCount, dimensions * bits / 32}, at::kInt));
    registerParameter("scales", at::zeros({embeddingCount, dimensions / groupSize}, at::kBFloat16));
    registerParameter("biases", at::zeros({embeddingCount, dimensions / groupSize}, at::kBFloat16));
    freeze();
}

at::Tensor PreQuantizedEmbedding::operator()(const at::Tensor& ids) const {
    std::vector<std::int64_t> shape = ids.sizes().vec();
    at::Tensor flat = ids.reshape({-1}).to(at::kLong);
    // The same ids pick from all three tensors, so each packed row meets its own scales and
    // biases. The work grows with the number of ids, not with the size of the table.
    at::Tensor rows = dequantize(weight().index_select(0, flat), scales().index_select(0, flat),
                                 biases().index_select(0, flat), groupSize_, bits_);
    shape.push_back(-1);
    // The rows leave in the scales' type, bfloat16 as constructed, so the checkpoint's precision
    // sets that of the lookups.
    return rows.to(scales().scalar_type()).reshape(shape);
}

// Uses the table as an output layer: its rows act as the weight's output rows, giving one score
// per token.
at::Tensor PreQuantizedEmbedding::asLinear(const at::Tensor& x) const {
    return quantizedMatmul(x, weight(), scales(), biases(), groupSize_, bits_);
}

MLP::MLP(std::int64_t hiddenSize, std::int64_t intermediateSize)
    : MLP(std::make_shared<Linear>(hiddenSize, intermediateSize, false),
          std::make_shared<Linear>(hiddenSize, intermediateSize, false),
          std::make_shared<Linear>(intermediateSize, hiddenSize, false)) {}

// Lets a subclass choose the kind of projection. The members and the registered children are the
// same layer objects, so weights loaded through the names reach the forward pass.
MLP::MLP(std::shared_ptr<Linear> gate, std::shared_ptr<Linear> up, std::shared_ptr<Linear> down)
    : gateProj_(std::move(gate)), upProj_(std::move(up)), downProj_(std::move(down)) {
    registerModule("gateProj", gateProj_);
    registerModule("upProj", upProj_);
    registerModule("downProj", downProj_);
}

at::Tensor MLP::operator()(const at::Tensor& x) const {
    // The gate and up outputs are multiplied element by element, so both projections need the same
    // output size, which is also the input size of downProj.
    return (*downProj_)(at::silu((*gateProj_)(x)) * (*upProj_)(x));
}

// With bits <= 0 all three projections are plain, and the block computes just what MLP does.
QuantizedMLP::QuantizedMLP(std::int64_t hiddenSize, std::int64_t intermediateSize, int groupSize,
                           int bits)
    : MLP(makeMaybeQuantizedLinear(hiddenSize, intermediateSize, false, groupSize, bits),
          makeMaybeQuantizedLinear(hiddenSize, intermediateSize, false, groupSize, bits),
          makeMaybeQuantizedLinear(intermediateSize, hiddenSize, false, groupSize, bits)) {}

}  // namespace MLXCommon
