#include "MLXCommon/PackedConvolution.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/ConvolutionKernelSupport.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <cstring>

namespace MLXCommon {

namespace {

// Built twice, for AVX2/FMA processors and for the baseline, the loader
// picking one (target_clones), and once more for AVX-512 processors, whose
// runs take two blocks of output channels at a time in 512-bit registers
// (chosen at run time); the helpers are inlined into each build.
using namespace kernels;
// A run's register block: runLength output positions by columnBlock output
// channels in twelve accumulators; the AVX-512 build's, wideRunLength
// positions by two blocks in sixteen.
constexpr std::int64_t runLength = 6;
constexpr std::int64_t wideRunLength = 8;
constexpr std::int64_t columnBlock = 16;
// Weights of up to this many floats stay in a core's own cache, and a piece
// takes a whole row of outputs; a piece of a larger layer takes a part of a
// row, so that the weights it streams once per part serve that many
// positions while the inputs they meet stay in the core's cache.
constexpr std::int64_t cachedWeightFloats = 65536;
constexpr std::int64_t partOfRow = 8 * runLength;

struct Problem {
    const float* input;  // channels next to each other
    Strides in;
    std::int64_t inChannels, height, width;
    std::int64_t kernelHeight, kernelWidth;
    std::array<std::int64_t, 2> stride, padding;
    const float* weights;  // [blocks, kH, kW, inChannels, columnBlock]
    const float* bias;     // [blocks * columnBlock]
    const float* zeros;    // [inChannels]
    std::int64_t outChannels, blocks, outHeight, outWidth;
    float* output;  // channels-last
    Strides out;
    const float* residual;  // or null
    Strides added;
    bool relu;
};

// `rows` outputs of row `oy` of `item` from column `ox` on, output channels
// of `block`, and of the block after it where the Vector is 16 floats (the
// AVX-512 build): every tap's inputs (zeros outside the input) times its
// weights, plus the bias and the residual, through the activation. Each
// output is the same sum in the same order whichever the Vector.
template <typename Vector, int rows>
[[gnu::always_inline]] inline void convolveRun(const Problem& p, std::int64_t item, std::int64_t oy,
                                               std::int64_t ox, std::int64_t block) {
    constexpr std::int64_t width = sizeof(Vector) / sizeof(float);
    const std::int64_t low = block * columnBlock;
    const std::int64_t depth = p.inChannels;
    const std::int64_t blockFloats = p.kernelHeight * p.kernelWidth * depth * columnBlock;
    // The second vector's weights: the block's upper half, or the next block.
    const std::int64_t second = width == lanes ? lanes : blockFloats;
    Vector lower[rows], upper[rows];
    const Vector b0 = loadVector<Vector>(p.bias + low),
                 b1 = loadVector<Vector>(p.bias + low + width);
    for (int r = 0; r < rows; ++r) {
        lower[r] = b0;
        upper[r] = b1;
    }
    const float* weights = p.weights + block * blockFloats;
    for (std::int64_t ky = 0; ky < p.kernelHeight; ++ky) {
        const std::int64_t iy = oy * p.stride[0] + ky - p.padding[0];
        if (iy < 0 || iy >= p.height) continue;
        const float* row = p.input + item * p.in.item + iy * p.in.row;
        for (std::int64_t kx = 0; kx < p.kernelWidth; ++kx) {
            const float* a[rows];
            for (int r = 0; r < rows; ++r) {
                const std::int64_t ix = (ox + r) * p.stride[1] + kx - p.padding[1];
                a[r] = ix < 0 || ix >= p.width ? p.zeros : row + ix * p.in.column;
            }
            const float* b = weights + (ky * p.kernelWidth + kx) * depth * columnBlock;
            for (std::int64_t k = 0; k < depth; ++k, b += columnBlock) {
                const Vector w0 = loadVector<Vector>(b), w1 = loadVector<Vector>(b + second);
                for (int r = 0; r < rows; ++r) {
                    const float x = a[r][k];
                    lower[r] += x * w0;
                    upper[r] += x * w1;
                }
            }
        }
    }
    const Lanes zero{};
    for (int r = 0; r < rows; ++r) {
        float* to = p.output + item * p.out.item + oy * p.out.row + (ox + r) * p.out.column + low;
        const float* plus = p.residual == nullptr
                                ? nullptr
                                : p.residual + item * p.added.item + oy * p.added.row +
                                      (ox + r) * p.added.column + low * p.added.channel;
        float sums[2 * width];
        store(sums, lower[r]);
        store(sums + width, upper[r]);
        for (std::int64_t first = 0; first < 2 * width; first += lanes) {
            const std::int64_t count = std::min(lanes, p.outChannels - low - first);
            if (count <= 0) break;
            Lanes v = load(sums + first);
            if (count == lanes && (plus == nullptr || p.added.channel == 1)) {
                if (plus != nullptr) v += load(plus + first);
                // relu as libtorch's: a NaN stays NaN.
                if (p.relu) v = v < zero ? zero : v;
                store(to + first, v);
                continue;
            }
            for (std::int64_t l = 0; l < count; ++l) {
                float w = sums[first + l];
                if (plus != nullptr) w += plus[(first + l) * p.added.channel];
                if (p.relu) w = w < 0.0f ? 0.0f : w;
                to[first + l] = w;
            }
        }
    }
}

// convolveRun<Vector, count> for a count of outputs up to `rows`.
template <typename Vector, int rows>
[[gnu::always_inline]] inline void convolveRunOf(std::int64_t count, const Problem& p,
                                                 std::int64_t item, std::int64_t oy,
                                                 std::int64_t ox, std::int64_t block) {
    if constexpr (rows > 1) {
        if (count < rows) {
            convolveRunOf<Vector, rows - 1>(count, p, item, oy, ox, block);
            return;
        }
    }
    convolveRun<Vector, rows>(p, item, oy, ox, block);
}

// Outputs [from, to) of output row `row` (item and row together), every
// block of output channels over them in turn; two blocks at a time where
// `wide` (the AVX-512 build).
template <bool wide>
[[gnu::always_inline]] inline void convolvePartOf(const Problem& p, std::int64_t row,
                                                  std::int64_t from, std::int64_t to) {
    const std::int64_t item = row / p.outHeight, oy = row % p.outHeight;
    std::int64_t block = 0;
    if constexpr (wide) {
        for (; block + 2 <= p.blocks; block += 2) {
            for (std::int64_t ox = from; ox < to; ox += wideRunLength) {
                convolveRunOf<Wide, wideRunLength>(std::min(wideRunLength, to - ox), p, item, oy,
                                                   ox, block);
            }
        }
    }
    for (; block < p.blocks; ++block) {
        for (std::int64_t ox = from; ox < to; ox += runLength) {
            convolveRunOf<Lanes, runLength>(std::min(runLength, to - ox), p, item, oy, ox, block);
        }
    }
}

__attribute__((target_clones("arch=x86-64-v3", "default"))) void convolvePart(const Problem& p,
                                                                              std::int64_t row,
                                                                              std::int64_t from,
                                                                              std::int64_t to) {
    convolvePartOf<false>(p, row, from, to);
}

ORVO_CONVOLUTION_AVX512 void convolvePartWide(const Problem& p, std::int64_t row, std::int64_t from,
                                              std::int64_t to) {
    convolvePartOf<true>(p, row, from, to);
}

}  // namespace

at::Tensor packedConvolutionWeights(const at::Tensor& weight) {
    if (weight.dim() != 4) {
        platform::programmingError("packedConvolutionWeights: wants [out, in, kH, kW] weights");
    }
    const std::int64_t outChannels = weight.size(0), inChannels = weight.size(1);
    const std::int64_t kernelHeight = weight.size(2), kernelWidth = weight.size(3);
    const std::int64_t blocks = (outChannels + columnBlock - 1) / columnBlock;
    at::Tensor packed =
        at::zeros({blocks * columnBlock, kernelHeight, kernelWidth, inChannels}, at::kFloat);
    packed.narrow(0, 0, outChannels).copy_(weight.permute({0, 2, 3, 1}));
    return packed.view({blocks, columnBlock, kernelHeight, kernelWidth, inChannels})
        .permute({0, 2, 3, 4, 1})
        .contiguous();
}

at::Tensor packedConv2d(const at::Tensor& x, const at::Tensor& packed, std::int64_t outChannels,
                        const at::Tensor& bias, std::array<std::int64_t, 2> stride,
                        std::array<std::int64_t, 2> padding, Activation activation,
                        const at::Tensor& residual, int threads) {
    if (x.dim() != 4 || packed.dim() != 5 || packed.size(4) != columnBlock ||
        packed.size(3) != x.size(1) || packed.size(0) * columnBlock < outChannels ||
        stride[0] < 1 || stride[1] < 1 || padding[0] < 0 || padding[1] < 0 || !plainFloat(x) ||
        !plainFloat(packed) || !packed.is_contiguous() || activation == Activation::gelu) {
        platform::programmingError("packedConv2d: unsupported operands");
    }
    const std::int64_t batch = x.size(0), height = x.size(2), width = x.size(3);
    const std::int64_t kernelHeight = packed.size(1), kernelWidth = packed.size(2);
    const std::int64_t outHeight =
        std::max<std::int64_t>((height + 2 * padding[0] - kernelHeight) / stride[0] + 1, 0);
    const std::int64_t outWidth =
        std::max<std::int64_t>((width + 2 * padding[1] - kernelWidth) / stride[1] + 1, 0);
    if (residual.defined() &&
        (residual.sizes() != at::IntArrayRef({batch, outChannels, outHeight, outWidth}) ||
         !plainFloat(residual))) {
        platform::programmingError("packedConv2d: the residual is not of the output's shape");
    }
    at::Tensor output =
        at::empty({batch, outChannels, outHeight, outWidth},
                  at::TensorOptions(at::kFloat).memory_format(at::MemoryFormat::ChannelsLast));
    if (output.numel() == 0) return output;
    // Each position's channels next to each other, as the products read them.
    const at::Tensor input = x.stride(1) == 1 ? x : x.contiguous(at::MemoryFormat::ChannelsLast);
    const std::int64_t blocks = packed.size(0);
    at::Tensor paddedBias = at::zeros({blocks * columnBlock}, at::kFloat);
    if (bias.defined()) paddedBias.narrow(0, 0, outChannels).copy_(bias);
    const at::Tensor zeros = at::zeros({std::max<std::int64_t>(x.size(1), 1)}, at::kFloat);
    Problem p{};
    p.input = input.data_ptr<float>();
    p.in = stridesOf(input);
    p.inChannels = x.size(1);
    p.height = height;
    p.width = width;
    p.kernelHeight = kernelHeight;
    p.kernelWidth = kernelWidth;
    p.stride = stride;
    p.padding = padding;
    p.weights = packed.data_ptr<float>();
    p.bias = paddedBias.data_ptr<float>();
    p.zeros = zeros.data_ptr<float>();
    p.outChannels = outChannels;
    p.blocks = blocks;
    p.outHeight = outHeight;
    p.outWidth = outWidth;
    p.output = output.data_ptr<float>();
    p.out = stridesOf(output);
    p.residual = residual.defined() ? residual.data_ptr<float>() : nullptr;
    if (residual.defined()) p.added = stridesOf(residual);
    p.relu = activation == Activation::relu;

    const bool weightsCached = packed.numel() <= cachedWeightFloats;
    const std::int64_t part = weightsCached ? outWidth : std::min(outWidth, partOfRow);
    const std::int64_t partsPerRow = (outWidth + part - 1) / part;
    const std::int64_t pieces = batch * outHeight * partsPerRow;
    const auto convolve = wideBuilds() ? convolvePartWide : convolvePart;
    auto run = [&](std::int64_t piece) {
        const std::int64_t row = piece / partsPerRow, from = piece % partsPerRow * part;
        convolve(p, row, from, std::min(outWidth, from + part));
    };
    // Alone, the pool runs every piece in order on this thread.
    tensorPool().run(pieces, threads, run);
    return output;
}

}  // namespace MLXCommon
