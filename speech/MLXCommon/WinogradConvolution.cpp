#include "MLXCommon/WinogradConvolution.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/ConvolutionKernelSupport.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace MLXCommon {

namespace {

// The kernels below are built twice, for AVX2/FMA processors and for the
// baseline, the loader picking one (target_clones), and once more for
// AVX-512 processors, whose products take two blocks of output channels at
// a time in 512-bit registers (chosen at run time); the helpers they call
// are inlined into each build.
using namespace kernels;
// A product's register block: rowBlock tiles by columnBlock output channels
// in twelve accumulators.
constexpr std::int64_t rowBlock = 6;
constexpr std::int64_t columnBlock = 16;
// The AVX-512 build's: wideRows tiles by two blocks of output channels in
// sixteen of its 32 registers (six tiles were as fast on the trunk's
// layers, twelve slower on 8 threads).
constexpr std::int64_t wideRows = 8;
// The transformed inputs and products of a run of tiles are kept to this
// many floats, so that they stay in the core's own cache between the three
// steps.
constexpr std::int64_t scratchFloats = 49152;
// Filters of up to this many floats stay in a core's own cache (512 KiB).
constexpr std::int64_t cachedFilterFloats = 131072;
// A long run's transformed inputs for one of the products.
constexpr std::int64_t longRunFloats = 24576;
// Filters of up to this many floats are read from the shared cache quickly
// (4 MiB), and the runs of 4 x 4 tiles over them are shorter.
constexpr std::int64_t sharedFilterFloats = 1048576;
constexpr std::int64_t shortLongRunFloats = 6144;

struct Problem {
    const float* input;
    Strides in;
    std::int64_t inChannels, height, width;
    // V's row: the input channels rounded up to whole vectors.
    std::int64_t depth;
    std::int64_t outChannels, paddedOut;
    // [positions, paddedOut / columnBlock, inChannels, columnBlock]
    const float* filters;
    const float* bias;  // [paddedOut]
    float* output;
    Strides out;
    const float* residual;  // or null
    Strides added;
    bool relu;
    std::int64_t tilesHigh, tilesWide;
};

// The transforms of tiles of `size` x `size` outputs, made from the
// (size + 2) x (size + 2) inputs around them; each 2-D transform is its
// line transform down the columns, then along the rows.
template <int size>
struct Tile;

// Points 0, 1, -1 and infinity.
template <>
struct Tile<2> {
    static constexpr int side = 4;
    // B^T x
    template <typename Vector>
    [[gnu::always_inline]] static void input(const Vector* x, int step, Vector* y, int out) {
        y[0] = x[0] - x[2 * step];
        y[out] = x[step] + x[2 * step];
        y[2 * out] = x[2 * step] - x[step];
        y[3 * out] = x[step] - x[3 * step];
    }
    // A^T x
    template <typename Vector>
    [[gnu::always_inline]] static void output(const Vector* x, int step, Vector* y, int out) {
        y[0] = x[0] + x[step] + x[2 * step];
        y[out] = x[step] - x[2 * step] - x[3 * step];
    }
    static constexpr double g[side * 3] = {1.0, 0.0,  0.0, 0.5, 0.5, 0.5,
                                           0.5, -0.5, 0.5, 0.0, 0.0, 1.0};
};

// Points 0, 1, -1, 2, -2 and infinity: 2.25 products an output against the
// 2 x 2 tiles' 4, at the price of more rounding, the transforms' weights
// being up to 8.
template <>
struct Tile<4> {
    static constexpr int side = 6;
    template <typename Vector>
    [[gnu::always_inline]] static void input(const Vector* x, int step, Vector* y, int out) {
        const Vector x0 = x[0], x1 = x[step], x2 = x[2 * step], x3 = x[3 * step], x4 = x[4 * step],
                     x5 = x[5 * step];
        const Vector four = Vector{} + 4.0f, five = Vector{} + 5.0f, two = Vector{} + 2.0f;
        y[0] = four * x0 - five * x2 + x4;
        y[out] = (x3 + x4) - four * (x1 + x2);
        y[2 * out] = four * (x1 - x2) + (x4 - x3);
        y[3 * out] = two * (x3 - x1) + (x4 - x2);
        y[4 * out] = two * (x1 - x3) + (x4 - x2);
        y[5 * out] = four * x1 - five * x3 + x5;
    }
    template <typename Vector>
    [[gnu::always_inline]] static void output(const Vector* x, int step, Vector* y, int out) {
        const Vector a = x[step] + x[2 * step], b = x[step] - x[2 * step];
        const Vector c = x[3 * step] + x[4 * step], d = x[3 * step] - x[4 * step];
        y[0] = x[0] + a + c;
        y[out] = b + (Vector{} + 2.0f) * d;
        y[2 * out] = a + (Vector{} + 4.0f) * c;
        y[3 * out] = b + (Vector{} + 8.0f) * d + x[5 * step];
    }
    static constexpr double g[side * 3] = {
        1.0 / 4,  0.0,      0.0,     -1.0 / 6, -1.0 / 6,  -1.0 / 6, -1.0 / 6, 1.0 / 6, -1.0 / 6,
        1.0 / 24, 1.0 / 12, 1.0 / 6, 1.0 / 24, -1.0 / 12, 1.0 / 6,  0.0,      0.0,     1.0};
};

// Where the inputs of `tile` lie, null outside the input: in the input
// itself where its channels are whole vectors next to each other, else
// gathered into `d` [positions][depth], zero beyond the channels.
template <int size>
[[gnu::always_inline]] inline void tileInputs(const Problem& p, std::int64_t tile, float* d,
                                              const float** at) {
    constexpr int side = Tile<size>::side;
    const std::int64_t perItem = p.tilesHigh * p.tilesWide;
    const std::int64_t item = tile / perItem;
    const std::int64_t top = tile % perItem / p.tilesWide * size - 1;
    const std::int64_t left = tile % p.tilesWide * size - 1;
    const bool inPlace = p.in.channel == 1 && p.inChannels == p.depth;
    for (std::int64_t i = 0; i < side; ++i) {
        const std::int64_t row = top + i;
        for (std::int64_t j = 0; j < side; ++j) {
            const std::int64_t column = left + j;
            const float*& where = at[i * side + j];
            if (row < 0 || row >= p.height || column < 0 || column >= p.width) {
                where = nullptr;
                continue;
            }
            const float* from = p.input + item * p.in.item + row * p.in.row + column * p.in.column;
            if (inPlace) {
                where = from;
                continue;
            }
            float* to = d + (i * side + j) * p.depth;
            std::int64_t c = 0;
            for (; c < p.inChannels; ++c) to[c] = from[c * p.in.channel];
            for (; c < p.depth; ++c) to[c] = 0.0f;
            where = to;
        }
    }
}

// B^T d B of one vector of a tile's input channels from `c` on.
template <int size, typename Vector>
[[gnu::always_inline]] inline void transformChannels(const float* const* at, std::int64_t c,
                                                     float* v, std::int64_t stride) {
    constexpr int side = Tile<size>::side;
    Vector x[side * side], t[side * side], y[side];
    for (int k = 0; k < side * side; ++k)
        x[k] = at[k] == nullptr ? Vector{} : loadVector<Vector>(at[k] + c);
    for (int j = 0; j < side; ++j) Tile<size>::input(x + j, side, t + j, side);
    for (int i = 0; i < side; ++i) {
        Tile<size>::input(t + i * side, 1, y, 1);
        for (int j = 0; j < side; ++j) store(v + (i * side + j) * stride + c, y[j]);
    }
}

// B^T d B of one tile's inputs (tileInputs) into v, whose positions lie
// `stride` floats apart; sixteen channels at a time where `wide`.
template <int size, bool wide>
[[gnu::always_inline]] inline void transformInput(const float* const* at, std::int64_t depth,
                                                  float* v, std::int64_t stride) {
    std::int64_t c = 0;
    if constexpr (wide) {
        for (; c + 2 * lanes <= depth; c += 2 * lanes) {
            transformChannels<size, Wide>(at, c, v, stride);
        }
    }
    for (; c < depth; c += lanes) transformChannels<size, Lanes>(at, c, v, stride);
}

// c [rows, 2 * width] = a [rows, depth] (b [depth, width], second [depth,
// width]), width the Vector's floats; b's and second's rows `ldb` apart: a
// block of filters' two halves (8-float vectors) or two blocks side by side
// (16-float ones). Each output is the same sum in the same order either way.
template <typename Vector, int rows>
[[gnu::always_inline]] inline void product(const float* a, std::int64_t lda, const float* b,
                                           const float* second, std::int64_t ldb,
                                           std::int64_t depth, float* c, std::int64_t ldc) {
    constexpr std::int64_t width = sizeof(Vector) / sizeof(float);
    Vector low[rows], high[rows];
    for (int r = 0; r < rows; ++r) low[r] = high[r] = Vector{};
    for (std::int64_t k = 0; k < depth; ++k) {
        const Vector b0 = loadVector<Vector>(b + k * ldb);
        const Vector b1 = loadVector<Vector>(second + k * ldb);
        for (int r = 0; r < rows; ++r) {
            const float x = a[r * lda + k];
            low[r] += x * b0;
            high[r] += x * b1;
        }
    }
    for (int r = 0; r < rows; ++r) {
        store(c + r * ldc, low[r]);
        store(c + r * ldc + width, high[r]);
    }
}

// product<Vector, count> for a count of rows up to `rows`.
template <typename Vector, int rows>
[[gnu::always_inline]] inline void productOfRows(std::int64_t count, const float* a,
                                                 std::int64_t lda, const float* b,
                                                 const float* second, std::int64_t ldb,
                                                 std::int64_t depth, float* c, std::int64_t ldc) {
    if constexpr (rows > 1) {
        if (count < rows) {
            productOfRows<Vector, rows - 1>(count, a, lda, b, second, ldb, depth, c, ldc);
            return;
        }
    }
    product<Vector, rows>(a, lda, b, second, ldb, depth, c, ldc);
}

// A^T m A of one tile's products m (positions `stride` floats apart, output
// channels [low, low + width) of the padded ones), plus the bias and the residual,
// through the activation, into the output; sixteen channels at a time where
// `wide`, whose lanes hold the same values as two vectors of eight would.
template <int size, bool wide>
[[gnu::always_inline]] inline void finishTile(const Problem& p, std::int64_t tile, const float* m,
                                              std::int64_t stride, std::int64_t low,
                                              std::int64_t width) {
    using Vector = std::conditional_t<wide, Wide, Lanes>;
    constexpr std::int64_t count = sizeof(Vector) / sizeof(float);
    constexpr int side = Tile<size>::side;
    const std::int64_t perItem = p.tilesHigh * p.tilesWide;
    const std::int64_t item = tile / perItem;
    const std::int64_t top = tile % perItem / p.tilesWide * size;
    const std::int64_t left = tile % p.tilesWide * size;
    const Vector zero{};
    // The padded channels come in blocks of 16, so a width is whole vectors
    // of either size.
    for (std::int64_t o = 0; o < width; o += count) {
        const std::int64_t channel = low + o;
        const std::int64_t valid = std::min(count, p.outChannels - channel);
        if (valid <= 0) break;
        Vector x[side * side], s[size * side], y[size * size];
        for (int k = 0; k < side * side; ++k) x[k] = loadVector<Vector>(m + k * stride + o);
        for (int j = 0; j < side; ++j) Tile<size>::output(x + j, side, s + j, side);
        const Vector bias = loadVector<Vector>(p.bias + channel);
        for (int i = 0; i < size; ++i) {
            Tile<size>::output(s + i * side, 1, y + i * size, 1);
            for (int j = 0; j < size; ++j) y[i * size + j] += bias;
        }
        for (std::int64_t i = 0; i < size; ++i) {
            const std::int64_t row = top + i;
            if (row >= p.height) break;
            for (std::int64_t j = 0; j < size; ++j) {
                const std::int64_t column = left + j;
                if (column >= p.width) break;
                float* to = p.output + item * p.out.item + channel * p.out.channel +
                            row * p.out.row + column * p.out.column;
                const float* plus = p.residual == nullptr
                                        ? nullptr
                                        : p.residual + item * p.added.item +
                                              channel * p.added.channel + row * p.added.row +
                                              column * p.added.column;
                Vector v = y[i * size + j];
                if (valid == count && p.out.channel == 1 &&
                    (plus == nullptr || p.added.channel == 1)) {
                    if (plus != nullptr) v += loadVector<Vector>(plus);
                    // relu as libtorch's: a NaN stays NaN.
                    if (p.relu) v = v < zero ? zero : v;
                    store(to, v);
                    continue;
                }
                float values[count];
                store(values, v);
                for (std::int64_t l = 0; l < valid; ++l) {
                    float w = values[l];
                    if (plus != nullptr) w += plus[l * p.added.channel];
                    if (p.relu) w = w < 0.0f ? 0.0f : w;
                    to[l * p.out.channel] = w;
                }
            }
        }
    }
}

// Asks for what `tile` will read and write before it is needed, channels-last
// only: the columns of input it adds to those of the tile before it, and its
// outputs and residual for channels [low, high). The first stage's tensors
// are larger than the cache a core has, and its tiles' loads and stores
// waited on memory one line at a time.
template <int size>
[[gnu::always_inline]] inline void prefetchTile(const Problem& p, std::int64_t tile,
                                                std::int64_t low, std::int64_t high) {
    constexpr std::int64_t line = 64 / sizeof(float);
    const std::int64_t perItem = p.tilesHigh * p.tilesWide;
    const std::int64_t item = tile / perItem;
    const std::int64_t top = tile % perItem / p.tilesWide * size;
    const std::int64_t left = tile % p.tilesWide * size;
    const auto rows = [&](const float* base, Strides at, std::int64_t first, std::int64_t count,
                          std::int64_t column, std::int64_t columns, std::int64_t channels,
                          int write) {
        if (base == nullptr || at.channel != 1) return;
        const std::int64_t from = std::max<std::int64_t>(column, 0);
        const std::int64_t to = std::min(column + columns, p.width);
        if (to <= from) return;
        for (std::int64_t row = std::max<std::int64_t>(first, 0);
             row < std::min(first + count, p.height); ++row) {
            const float* start = base + item * at.item + row * at.row + from * at.column;
            const float* end =
                base + item * at.item + row * at.row + (to - 1) * at.column + channels;
            for (const float* q = start; q < end; q += line) {
                if (write != 0) {
                    __builtin_prefetch(q, 1, 3);
                } else {
                    __builtin_prefetch(q, 0, 3);
                }
            }
        }
    };
    rows(p.input, p.in, top - 1, size + 2, left + 1, size, p.inChannels, 0);
    const std::int64_t channels = std::min(high, p.outChannels) - low;
    if (channels <= 0) return;
    rows(p.output + low, p.out, top, size, left, size, channels, 1);
    if (p.residual != nullptr) rows(p.residual + low, p.added, top, size, left, size, channels, 0);
}

// Tiles [first, last) for output channels [low, high) of the padded ones,
// `block` tiles at a time through `scratch`; `wide` in the AVX-512 build.
template <int size, bool wide>
[[gnu::always_inline]] inline void convolveTilesOf(const Problem& p, std::int64_t first,
                                                   std::int64_t last, std::int64_t low,
                                                   std::int64_t high, std::int64_t block,
                                                   float* scratch) {
    constexpr int positions = Tile<size>::side * Tile<size>::side;
    const std::int64_t depth = p.depth, width = high - low;
    float* v = scratch;
    float* m = v + positions * block * depth;
    float* d = m + positions * block * width;
    for (std::int64_t start = first; start < last; start += block) {
        const std::int64_t tiles = std::min(block, last - start);
        for (std::int64_t t = 0; t < tiles; ++t) {
            if (start + t + 1 < last) prefetchTile<size>(p, start + t + 1, low, high);
            const float* at[positions];
            tileInputs<size>(p, start + t, d, at);
            transformInput<size, wide>(at, depth, v + t * depth, tiles * depth);
        }
        for (std::int64_t q = 0; q < positions; ++q) {
            const float* a = v + q * tiles * depth;
            const float* b = p.filters + (q * p.paddedOut + low) * p.inChannels;
            float* c = m + q * tiles * width;
            std::int64_t column = 0;
            if constexpr (wide) {
                for (; column + 2 * columnBlock <= width; column += 2 * columnBlock) {
                    const float* bc = b + column * p.inChannels;
                    for (std::int64_t r = 0; r < tiles; r += wideRows) {
                        productOfRows<Wide, wideRows>(std::min(wideRows, tiles - r), a + r * depth,
                                                      depth, bc, bc + columnBlock * p.inChannels,
                                                      columnBlock, p.inChannels,
                                                      c + r * width + column, width);
                    }
                }
            }
            for (; column < width; column += columnBlock) {
                for (std::int64_t r = 0; r < tiles; r += rowBlock) {
                    const float* ar = a + r * depth;
                    float* cr = c + r * width + column;
                    const float* bc = b + column * p.inChannels;
                    productOfRows<Lanes, rowBlock>(std::min(rowBlock, tiles - r), ar, depth, bc,
                                                   bc + lanes, columnBlock, p.inChannels, cr,
                                                   width);
                }
            }
        }
        for (std::int64_t t = 0; t < tiles; ++t) {
            finishTile<size, wide>(p, start + t, m + t * width, tiles * width, low, width);
        }
    }
}

// The kernels' builds (target_clones takes no templates).
__attribute__((target_clones("arch=x86-64-v3", "default"))) void convolveTiles2(
    const Problem& p, std::int64_t first, std::int64_t last, std::int64_t low, std::int64_t high,
    std::int64_t block, float* scratch) {
    convolveTilesOf<2, false>(p, first, last, low, high, block, scratch);
}

__attribute__((target_clones("arch=x86-64-v3", "default"))) void convolveTiles4(
    const Problem& p, std::int64_t first, std::int64_t last, std::int64_t low, std::int64_t high,
    std::int64_t block, float* scratch) {
    convolveTilesOf<4, false>(p, first, last, low, high, block, scratch);
}

ORVO_CONVOLUTION_AVX512 void convolveTiles2Wide(const Problem& p, std::int64_t first,
                                                std::int64_t last, std::int64_t low,
                                                std::int64_t high, std::int64_t block,
                                                float* scratch) {
    convolveTilesOf<2, true>(p, first, last, low, high, block, scratch);
}

ORVO_CONVOLUTION_AVX512 void convolveTiles4Wide(const Problem& p, std::int64_t first,
                                                std::int64_t last, std::int64_t low,
                                                std::int64_t high, std::int64_t block,
                                                float* scratch) {
    convolveTilesOf<4, true>(p, first, last, low, high, block, scratch);
}

// A layer's pieces: ranges of tiles, each cut into groups of output
// channels, `ranges * groups` of them.
struct Split {
    std::int64_t ranges, groups;
};

// Each piece transforms the inputs of its tiles and reads the filters of its
// output channels. Filters that stay in a core's cache cost little to read
// again, and the tiles are cut finer than the threads so that a thread that
// finishes early, or starts late, leaves no other to make a long last piece
// alone. Larger filters, the deep layers' several megabytes, were each read
// whole by every thread that made a range of tiles: there the groups of
// output channels that cost least are taken, a thread's part of the filters
// against the inputs each group transforms again (in processor cycles a
// value, measured on the trunk's layers: a transformed input value 1/3 of a
// cycle, a product 1/16, a filter value read from the shared cache 0.4).
Split splitOf(std::int64_t tiles, std::int64_t positions, std::int64_t depth,
              std::int64_t paddedOut, bool filtersCached, int threads) {
    const std::int64_t most = std::max<std::int64_t>(tiles / rowBlock, 1);
    if (threads <= 1) return {1, 1};
    if (filtersCached) return {std::min<std::int64_t>(most, 4 * threads), 1};
    const std::int64_t blocks = paddedOut / columnBlock;
    Split best{std::min<std::int64_t>(most, threads), 1};
    double cheapest = -1;
    for (std::int64_t groups = 1; groups <= std::min<std::int64_t>(threads, blocks); ++groups) {
        if (threads % groups != 0) continue;
        const std::int64_t ranges = std::min<std::int64_t>(most, threads / groups);
        const double tilesEach = std::ceil(static_cast<double>(tiles) / ranges);
        const double width = std::ceil(static_cast<double>(blocks) / groups) * columnBlock;
        const double values = static_cast<double>(positions * depth);
        const double cycles = tilesEach * values * (1.0 / 3 + width / 16) + values * width * 0.4;
        if (cheapest < 0 || cycles < cheapest) {
            cheapest = cycles;
            best = {ranges, groups};
        }
    }
    return best;
}

}  // namespace

at::Tensor winogradFilters(const at::Tensor& weight, std::int64_t tileSize) {
    if (weight.dim() != 4 || weight.size(2) != 3 || weight.size(3) != 3) {
        platform::programmingError("winogradFilters: wants [out, in, 3, 3] weights");
    }
    if (tileSize != 2 && tileSize != 4) {
        platform::programmingError("winogradFilters: tiles of 2 x 2 or 4 x 4 outputs");
    }
    const std::int64_t outChannels = weight.size(0), inChannels = weight.size(1);
    const std::int64_t padded = (outChannels + columnBlock - 1) / columnBlock * columnBlock;
    const std::int64_t side = tileSize + 2;
    // G g G^T in double, rounded once.
    const double* values = tileSize == 2 ? Tile<2>::g : Tile<4>::g;
    const at::Tensor g =
        at::tensor(std::vector<double>(values, values + side * 3), at::kDouble).view({side, 3});
    const at::Tensor u = at::matmul(at::matmul(g, weight.to(at::kDouble)), g.t());
    at::Tensor filters = at::zeros({side * side, padded, inChannels}, at::kFloat);
    filters.narrow(1, 0, outChannels)
        .copy_(u.reshape({outChannels, inChannels, side * side}).permute({2, 0, 1}));
    // Each block of output channels' filters in one run, so that a product
    // streams them.
    return filters.view({side * side, padded / columnBlock, columnBlock, inChannels})
        .transpose(2, 3)
        .contiguous();
}

at::Tensor winogradConv2d(const at::Tensor& x, const at::Tensor& filters, std::int64_t outChannels,
                          const at::Tensor& bias, Activation activation, const at::Tensor& residual,
                          int threads, ConvolutionLayout layout) {
    if (x.dim() != 4 || filters.dim() != 4 || (filters.size(0) != 16 && filters.size(0) != 36) ||
        filters.size(2) != x.size(1) || filters.size(1) * columnBlock < outChannels ||
        filters.size(3) != columnBlock || !plainFloat(x) || !plainFloat(filters) ||
        !filters.is_contiguous() || activation == Activation::gelu) {
        platform::programmingError("winogradConv2d: unsupported operands");
    }
    const std::int64_t positions = filters.size(0);
    const std::int64_t tileSize = positions == 16 ? 2 : 4;
    const std::int64_t batch = x.size(0), height = x.size(2), width = x.size(3);
    if (residual.defined() &&
        (residual.sizes() != at::IntArrayRef({batch, outChannels, height, width}) ||
         !plainFloat(residual))) {
        platform::programmingError("winogradConv2d: the residual is not of the output's shape");
    }
    const std::int64_t paddedOut = filters.size(1) * columnBlock;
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
    p.tilesHigh = (height + tileSize - 1) / tileSize;
    p.tilesWide = (width + tileSize - 1) / tileSize;
    const std::int64_t tiles = batch * p.tilesHigh * p.tilesWide;

    // Filters that stay in the core's cache are read again for every run of
    // tiles at little cost, and short runs keep the transformed inputs and
    // products there too; larger ones come from the shared cache, and a run
    // long enough to use each of their values many times before the next
    // run reads them again was faster (measured on the trunk's layers).
    const std::int64_t filterFloats = positions * p.inChannels * paddedOut;
    const bool filtersCached = filterFloats <= cachedFilterFloats;
    // The 4 x 4 tiles' runs hold 2.25 times as many transformed values a
    // tile; while their filters are read from the shared cache at little
    // cost, a shorter run keeping those values nearer was faster.
    const std::int64_t longRun =
        positions == 36 && filterFloats <= sharedFilterFloats ? shortLongRunFloats : longRunFloats;
    std::int64_t block = std::max<std::int64_t>(
        rowBlock,
        (filtersCached ? scratchFloats / (positions * (p.depth + paddedOut)) : longRun / p.depth) /
            rowBlock * rowBlock);
    Split split = splitOf(tiles, positions, p.depth, paddedOut, filtersCached, threads);
    // Filters read from the shared cache are read once for every run of
    // tiles, however the runs are dealt out: where a layer has a run for
    // every two threads or more, each piece is one run of about the same
    // length, so that no piece ends in a short run that reads them all
    // again for a few tiles, and as many pieces as threads or a multiple of
    // it, so that each thread has the same share (runs up to half as long
    // again, or half as long, as the length chosen for the cache).
    if (!filtersCached && threads > 1) {
        const std::int64_t runs = (tiles + block / 2) / block;
        if (2 * runs >= threads) {
            const std::int64_t even =
                std::max<std::int64_t>(threads, (runs + threads / 2) / threads * threads);
            split = {even, 1};
            block = (tiles + even - 1) / even;
        }
    }
    const std::int64_t pieces = split.ranges * split.groups;
    const bool wide = wideBuilds();
    auto run = [&](std::int64_t piece) {
        thread_local std::vector<float> scratch;
        const std::size_t wanted = static_cast<std::size_t>(
            positions * block * (p.depth + paddedOut) + positions * p.depth);
        if (scratch.size() < wanted) scratch.resize(wanted);
        const std::int64_t range = piece / split.groups, group = piece % split.groups;
        const std::int64_t first = tiles * range / split.ranges;
        const std::int64_t last = tiles * (range + 1) / split.ranges;
        const std::int64_t blocks = paddedOut / columnBlock;
        const std::int64_t low = blocks * group / split.groups * columnBlock;
        const std::int64_t high = blocks * (group + 1) / split.groups * columnBlock;
        if (last <= first || high <= low) return;
        if (tileSize == 2) {
            (wide ? convolveTiles2Wide : convolveTiles2)(p, first, last, low, high, block,
                                                         scratch.data());
        } else {
            (wide ? convolveTiles4Wide : convolveTiles4)(p, first, last, low, high, block,
                                                         scratch.data());
        }
    };
    if (pieces <= 1) {
        run(0);
    } else {
        tensorPool().run(pieces, threads, run);
    }
    return output;
}

}  // namespace MLXCommon
