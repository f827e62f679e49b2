#include "MLXCommon/WinogradConvolution.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace MLXCommon {

namespace {

// The kernels below are built twice, for AVX2/FMA processors and for the
// baseline, the loader picking one (target_clones); the helpers they call
// are inlined into each build.
using Lanes = float __attribute__((vector_size(32)));
constexpr std::int64_t lanes = 8;
// A product's register block: rowBlock tiles by columnBlock output channels
// in twelve accumulators.
constexpr std::int64_t rowBlock = 6;
constexpr std::int64_t columnBlock = 16;
// The transformed inputs and products of a run of tiles are kept to this
// many floats, so that they stay in the core's own cache between the three
// steps.
constexpr std::int64_t scratchFloats = 49152;
// Filters of up to this many floats stay in a core's own cache (512 KiB).
constexpr std::int64_t cachedFilterFloats = 131072;
// A long run's transformed inputs for one of the 16 products.
constexpr std::int64_t longRunFloats = 24576;

struct Strides {
    std::int64_t item, channel, row, column;
};

Strides stridesOf(const at::Tensor& t) {
    return {t.stride(0), t.stride(1), t.stride(2), t.stride(3)};
}

struct Problem {
    const float* input;
    Strides in;
    std::int64_t inChannels, height, width;
    // V's row: the input channels rounded up to whole vectors.
    std::int64_t depth;
    std::int64_t outChannels, paddedOut;
    const float* filters;  // [16, inChannels, paddedOut]
    const float* bias;     // [paddedOut]
    float* output;
    Strides out;
    const float* residual;  // or null
    Strides added;
    bool relu;
    std::int64_t tilesHigh, tilesWide;
};

[[gnu::always_inline]] inline Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void store(float* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}

// Where the 4 x 4 inputs of `tile` lie, null outside the input: in the
// input itself where its channels are whole vectors next to each other, else
// gathered into `d` [16][depth], zero beyond the channels.
[[gnu::always_inline]] inline void tileInputs(const Problem& p, std::int64_t tile, float* d,
                                              const float* at[16]) {
    const std::int64_t perItem = p.tilesHigh * p.tilesWide;
    const std::int64_t item = tile / perItem;
    const std::int64_t top = tile % perItem / p.tilesWide * 2 - 1;
    const std::int64_t left = tile % p.tilesWide * 2 - 1;
    const bool inPlace = p.in.channel == 1 && p.inChannels == p.depth;
    for (std::int64_t i = 0; i < 4; ++i) {
        const std::int64_t row = top + i;
        for (std::int64_t j = 0; j < 4; ++j) {
            const std::int64_t column = left + j;
            const float*& where = at[i * 4 + j];
            if (row < 0 || row >= p.height || column < 0 || column >= p.width) {
                where = nullptr;
                continue;
            }
            const float* from = p.input + item * p.in.item + row * p.in.row + column * p.in.column;
            if (inPlace) {
                where = from;
                continue;
            }
            float* to = d + (i * 4 + j) * p.depth;
            std::int64_t c = 0;
            for (; c < p.inChannels; ++c) to[c] = from[c * p.in.channel];
            for (; c < p.depth; ++c) to[c] = 0.0f;
            where = to;
        }
    }
}

// B^T d B of one tile's inputs (tileInputs) into v, whose positions lie
// `stride` floats apart.
[[gnu::always_inline]] inline void transformInput(const float* const at[16], std::int64_t depth,
                                                  float* v, std::int64_t stride) {
    for (std::int64_t c = 0; c < depth; c += lanes) {
        Lanes x[16], t[16];
        for (int k = 0; k < 16; ++k) x[k] = at[k] == nullptr ? Lanes{} : load(at[k] + c);
        for (int j = 0; j < 4; ++j) {
            t[j] = x[j] - x[8 + j];
            t[4 + j] = x[4 + j] + x[8 + j];
            t[8 + j] = x[8 + j] - x[4 + j];
            t[12 + j] = x[4 + j] - x[12 + j];
        }
        for (int i = 0; i < 4; ++i) {
            const Lanes* r = t + i * 4;
            store(v + (i * 4) * stride + c, r[0] - r[2]);
            store(v + (i * 4 + 1) * stride + c, r[1] + r[2]);
            store(v + (i * 4 + 2) * stride + c, r[2] - r[1]);
            store(v + (i * 4 + 3) * stride + c, r[1] - r[3]);
        }
    }
}

// c [rows, 16] = a [rows, depth] b [depth, 16], the rows `lda` and `ldc`
// apart, b's rows `ldb` apart.
template <int rows>
[[gnu::always_inline]] inline void product(const float* a, std::int64_t lda, const float* b,
                                           std::int64_t ldb, std::int64_t depth, float* c,
                                           std::int64_t ldc) {
    Lanes low[rows], high[rows];
    for (int r = 0; r < rows; ++r) low[r] = high[r] = Lanes{};
    for (std::int64_t k = 0; k < depth; ++k) {
        const Lanes b0 = load(b + k * ldb), b1 = load(b + k * ldb + lanes);
        for (int r = 0; r < rows; ++r) {
            const float x = a[r * lda + k];
            low[r] += x * b0;
            high[r] += x * b1;
        }
    }
    for (int r = 0; r < rows; ++r) {
        store(c + r * ldc, low[r]);
        store(c + r * ldc + lanes, high[r]);
    }
}

// product<count> for a count of rows up to `rows`.
template <int rows>
[[gnu::always_inline]] inline void productOfRows(std::int64_t count, const float* a,
                                                 std::int64_t lda, const float* b, std::int64_t ldb,
                                                 std::int64_t depth, float* c, std::int64_t ldc) {
    if constexpr (rows > 1) {
        if (count < rows) {
            productOfRows<rows - 1>(count, a, lda, b, ldb, depth, c, ldc);
            return;
        }
    }
    product<rows>(a, lda, b, ldb, depth, c, ldc);
}

// A^T m A of one tile's products m (positions `stride` floats apart, output
// channels [low, low + width) of the padded ones), plus the bias and the
// residual, through the activation, into the output.
[[gnu::always_inline]] inline void finishTile(const Problem& p, std::int64_t tile, const float* m,
                                              std::int64_t stride, std::int64_t low,
                                              std::int64_t width) {
    const std::int64_t perItem = p.tilesHigh * p.tilesWide;
    const std::int64_t item = tile / perItem;
    const std::int64_t top = tile % perItem / p.tilesWide * 2;
    const std::int64_t left = tile % p.tilesWide * 2;
    const Lanes zero{};
    for (std::int64_t o = 0; o < width; o += lanes) {
        const std::int64_t channel = low + o;
        const std::int64_t count = std::min(lanes, p.outChannels - channel);
        if (count <= 0) break;
        Lanes x[16], s[8];
        for (int k = 0; k < 16; ++k) x[k] = load(m + k * stride + o);
        for (int j = 0; j < 4; ++j) {
            s[j] = x[j] + x[4 + j] + x[8 + j];
            s[4 + j] = x[4 + j] - x[8 + j] - x[12 + j];
        }
        const Lanes bias = load(p.bias + channel);
        const Lanes y[4] = {s[0] + s[1] + s[2] + bias, s[1] - s[2] - s[3] + bias,
                            s[4] + s[5] + s[6] + bias, s[5] - s[6] - s[7] + bias};
        for (std::int64_t i = 0; i < 2; ++i) {
            const std::int64_t row = top + i;
            if (row >= p.height) break;
            for (std::int64_t j = 0; j < 2; ++j) {
                const std::int64_t column = left + j;
                if (column >= p.width) break;
                float* to = p.output + item * p.out.item + channel * p.out.channel +
                            row * p.out.row + column * p.out.column;
                const float* plus = p.residual == nullptr
                                        ? nullptr
                                        : p.residual + item * p.added.item +
                                              channel * p.added.channel + row * p.added.row +
                                              column * p.added.column;
                Lanes v = y[i * 2 + j];
                if (count == lanes && p.out.channel == 1 &&
                    (plus == nullptr || p.added.channel == 1)) {
                    if (plus != nullptr) v += load(plus);
                    // relu as libtorch's: a NaN stays NaN.
                    if (p.relu) v = v < zero ? zero : v;
                    store(to, v);
                    continue;
                }
                float values[lanes];
                store(values, v);
                for (std::int64_t l = 0; l < count; ++l) {
                    float w = values[l];
                    if (plus != nullptr) w += plus[l * p.added.channel];
                    if (p.relu) w = w < 0.0f ? 0.0f : w;
                    to[l * p.out.channel] = w;
                }
            }
        }
    }
}

// Tiles [first, last) for output channels [low, high) of the padded ones,
// `block` tiles at a time through `scratch`.
__attribute__((target_clones("arch=x86-64-v3", "default"))) void convolveTiles(
    const Problem& p, std::int64_t first, std::int64_t last, std::int64_t low, std::int64_t high,
    std::int64_t block, float* scratch) {
    const std::int64_t depth = p.depth, width = high - low;
    float* v = scratch;
    float* m = v + 16 * block * depth;
    float* d = m + 16 * block * width;
    for (std::int64_t start = first; start < last; start += block) {
        const std::int64_t tiles = std::min(block, last - start);
        for (std::int64_t t = 0; t < tiles; ++t) {
            const float* at[16];
            tileInputs(p, start + t, d, at);
            transformInput(at, depth, v + t * depth, tiles * depth);
        }
        for (std::int64_t q = 0; q < 16; ++q) {
            const float* a = v + q * tiles * depth;
            const float* b = p.filters + q * p.inChannels * p.paddedOut + low;
            float* c = m + q * tiles * width;
            for (std::int64_t column = 0; column < width; column += columnBlock) {
                for (std::int64_t r = 0; r < tiles; r += rowBlock) {
                    const float* ar = a + r * depth;
                    float* cr = c + r * width + column;
                    productOfRows<rowBlock>(std::min(rowBlock, tiles - r), ar, depth, b + column,
                                            p.paddedOut, p.inChannels, cr, width);
                }
            }
        }
        for (std::int64_t t = 0; t < tiles; ++t) {
            finishTile(p, start + t, m + t * width, tiles * width, low, width);
        }
    }
}

bool plainFloat(const at::Tensor& t) {
    return t.scalar_type() == at::kFloat && t.device().is_cpu() && !t.requires_grad();
}

}  // namespace

at::Tensor winogradFilters(const at::Tensor& weight) {
    if (weight.dim() != 4 || weight.size(2) != 3 || weight.size(3) != 3) {
        platform::programmingError("winogradFilters: wants [out, in, 3, 3] weights");
    }
    const std::int64_t outChannels = weight.size(0), inChannels = weight.size(1);
    const std::int64_t padded = (outChannels + columnBlock - 1) / columnBlock * columnBlock;
    // G g G^T in double, rounded once.
    const at::Tensor g =
        at::tensor({1.0, 0.0, 0.0, 0.5, 0.5, 0.5, 0.5, -0.5, 0.5, 0.0, 0.0, 1.0}, at::kDouble)
            .view({4, 3});
    const at::Tensor u = at::matmul(at::matmul(g, weight.to(at::kDouble)), g.t());
    at::Tensor filters = at::zeros({16, inChannels, padded}, at::kFloat);
    filters.narrow(2, 0, outChannels)
        .copy_(u.reshape({outChannels, inChannels, 16}).permute({2, 1, 0}));
    return filters;
}

at::Tensor winogradConv2d(const at::Tensor& x, const at::Tensor& filters, std::int64_t outChannels,
                          const at::Tensor& bias, Activation activation, const at::Tensor& residual,
                          int threads, ConvolutionLayout layout) {
    if (x.dim() != 4 || filters.dim() != 3 || filters.size(0) != 16 ||
        filters.size(1) != x.size(1) || filters.size(2) < outChannels ||
        filters.size(2) % columnBlock != 0 || !plainFloat(x) || !plainFloat(filters) ||
        !filters.is_contiguous() || activation == Activation::gelu) {
        platform::programmingError("winogradConv2d: unsupported operands");
    }
    const std::int64_t batch = x.size(0), height = x.size(2), width = x.size(3);
    if (residual.defined() &&
        (residual.sizes() != at::IntArrayRef({batch, outChannels, height, width}) ||
         !plainFloat(residual))) {
        platform::programmingError("winogradConv2d: the residual is not of the output's shape");
    }
    const std::int64_t paddedOut = filters.size(2);
    at::Tensor paddedBias = at::zeros({paddedOut}, at::kFloat);
    if (bias.defined()) paddedBias.narrow(0, 0, outChannels).copy_(bias);
    at::Tensor output = at::empty({batch, outChannels, height, width},
                                  at::TensorOptions(at::kFloat)
                                      .memory_format(layout == ConvolutionLayout::channelsLast
                                                         ? at::MemoryFormat::ChannelsLast
                                                         : at::MemoryFormat::Contiguous));
    if (output.numel() == 0) return output;
    Problem p{};
    p.input = x.data_ptr<float>();
    p.in = stridesOf(x);
    p.inChannels = x.size(1);
    p.height = height;
    p.width = width;
    p.depth = (p.inChannels + lanes - 1) / lanes * lanes;
    p.outChannels = outChannels;
    p.paddedOut = paddedOut;
    p.filters = filters.data_ptr<float>();
    p.bias = paddedBias.data_ptr<float>();
    p.output = output.data_ptr<float>();
    p.out = stridesOf(output);
    p.residual = residual.defined() ? residual.data_ptr<float>() : nullptr;
    if (residual.defined()) p.added = stridesOf(residual);
    p.relu = activation == Activation::relu;
    p.tilesHigh = (height + 1) / 2;
    p.tilesWide = (width + 1) / 2;
    const std::int64_t tiles = batch * p.tilesHigh * p.tilesWide;

    // Filters that stay in the core's cache are read again for every run of
    // tiles at little cost, and short runs keep the transformed inputs and
    // products there too; larger ones come from the shared cache, and a run
    // long enough to use each of their values many times before the next
    // run reads them again was faster (measured on the trunk's layers).
    const bool filtersCached = 16 * p.inChannels * paddedOut <= cachedFilterFloats;
    const std::int64_t block = std::max<std::int64_t>(
        rowBlock,
        (filtersCached ? scratchFloats / (16 * (p.depth + paddedOut)) : longRunFloats / p.depth) /
            rowBlock * rowBlock);
    const std::int64_t pieces = std::clamp<std::int64_t>(tiles / rowBlock, 1, std::max(threads, 1));
    auto run = [&](std::int64_t piece) {
        thread_local std::vector<float> scratch;
        const std::size_t wanted =
            static_cast<std::size_t>(16 * block * (p.depth + paddedOut) + 16 * p.depth);
        if (scratch.size() < wanted) scratch.resize(wanted);
        convolveTiles(p, tiles * piece / pieces, tiles * (piece + 1) / pieces, 0, paddedOut, block,
                      scratch.data());
    };
    if (pieces <= 1) {
        run(0);
    } else {
        tensorPool().run(pieces, threads, run);
    }
    return output;
}

}  // namespace MLXCommon
