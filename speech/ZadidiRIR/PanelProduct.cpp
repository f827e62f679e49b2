#include "ZadidiRIR/PanelProduct.h"

#include <ATen/ATen.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZadidiRIR {

namespace {

constexpr int lanes = 16;
constexpr int panelWidth = 64;  // outputs of a packed panel

// Sixteen floats, read and written unaligned in place (a vector type
// aliases its element type); the compiler lowers them to whatever vector
// width the chosen clone has.
typedef float Vector __attribute__((vector_size(lanes * sizeof(float)), aligned(sizeof(float))));
// Eight floats: one AVX2 register.
typedef float HalfVector
    __attribute__((vector_size(lanes / 2 * sizeof(float)), aligned(sizeof(float))));

// Unaligned loads and stores of a vector type given as a template argument,
// which loses the alignment a typedef's attribute gives it.
template <typename Lanes>
inline __attribute__((always_inline)) void load(Lanes& v, const float* from) {
    std::memcpy(&v, from, sizeof v);
}

template <typename Lanes>
inline __attribute__((always_inline)) void store(float* to, const Lanes& v) {
    std::memcpy(to, &v, sizeof v);
}

// A tile of V vectors of outputs for F frames: the accumulators stay in
// registers while the inputs stream past, each weight loaded once for all
// frames. Every output adds its products to the bias in input order, one
// rounding each, whatever the tile's shape or vector width, so every build
// gives the same numbers.
template <typename Lanes, int F, int V>
inline __attribute__((always_inline)) void tile(const float* __restrict w, int rowStride,
                                                int inputs, const float* __restrict x, int xStride,
                                                const float* __restrict bias, float* __restrict out,
                                                int outStride) {
    constexpr int width = sizeof(Lanes) / sizeof(float);
    Lanes acc[F][V];
    for (int v = 0; v < V; ++v) {
        Lanes b;
        load(b, bias + v * width);
        for (int f = 0; f < F; ++f) acc[f][v] = b;
    }
    for (int i = 0; i < inputs; ++i) {
        float xi[F];
        for (int f = 0; f < F; ++f) xi[f] = x[static_cast<std::ptrdiff_t>(f) * xStride + i];
        for (int v = 0; v < V; ++v) {
            Lanes row;
            load(row, w + static_cast<std::ptrdiff_t>(i) * rowStride + v * width);
            for (int f = 0; f < F; ++f) acc[f][v] += row * xi[f];
        }
    }
    for (int f = 0; f < F; ++f)
        for (int v = 0; v < V; ++v)
            store(out + static_cast<std::ptrdiff_t>(f) * outStride + v * width, acc[f][v]);
}

// Every panel for F frames, in tiles `tileWidth` outputs wide.
template <typename Lanes, int F, int tileWidth>
inline __attribute__((always_inline)) void panels(const PanelWeights& p, const float* x,
                                                  int xStride, float* out, int outStride) {
    constexpr int width = sizeof(Lanes) / sizeof(float);
    const float* w = p.weights.data();
    int j = 0;
    for (; j + panelWidth <= p.padded; j += panelWidth) {
        for (int t = 0; t < panelWidth; t += tileWidth) {
            tile<Lanes, F, tileWidth / width>(w + t, panelWidth, p.inputs, x, xStride,
                                              p.bias.data() + j + t, out + j + t, outStride);
        }
        w += static_cast<std::ptrdiff_t>(p.inputs) * panelWidth;
    }
    for (; j < p.padded; j += lanes) {
        tile<Lanes, F, lanes / width>(w, lanes, p.inputs, x, xStride, p.bias.data() + j, out + j,
                                      outStride);
        w += static_cast<std::ptrdiff_t>(p.inputs) * lanes;
    }
}

// Frames in groups of up to `frameGroup`, with tiles as wide as the
// registers hold that many frames' accumulators of; a frame alone (a
// recurrent step of one sequence) has tiles `singleWidth` wide, since each
// output's sum is one chain of additions and one frame of a narrow tile
// keeps too few of them in flight to hide their latency.
template <typename Lanes, int frameGroup, int tileWidth, int singleWidth = tileWidth>
inline __attribute__((always_inline)) void product(const PanelWeights& p, const float* x,
                                                   int xStride, int frames, float* out,
                                                   int outStride) {
    for (int f = 0; f < frames; f += frameGroup) {
        const float* xf = x + static_cast<std::ptrdiff_t>(f) * xStride;
        float* of = out + static_cast<std::ptrdiff_t>(f) * outStride;
        switch (std::min(frameGroup, frames - f)) {
            case 1:
                panels<Lanes, 1, singleWidth>(p, xf, xStride, of, outStride);
                break;
            case 2:
                panels<Lanes, std::min(2, frameGroup), tileWidth>(p, xf, xStride, of, outStride);
                break;
            case 3:
                panels<Lanes, std::min(3, frameGroup), tileWidth>(p, xf, xStride, of, outStride);
                break;
            default:
                panels<Lanes, frameGroup, tileWidth>(p, xf, xStride, of, outStride);
                break;
        }
    }
}

// AVX-512: four frames of a whole 64-output panel are 16 accumulators of its
// 32 registers.
__attribute__((target("arch=x86-64-v4"))) void productWide(const PanelWeights& p, const float* x,
                                                           int xStride, int frames, float* out,
                                                           int outStride) {
    product<Vector, 4, panelWidth>(p, x, xStride, frames, out, outStride);
}

// AVX2 has 16 registers of eight floats: three frames of half a panel are 12
// accumulators beside the weights and the frames' inputs. Four frames of a
// whole panel, as for AVX-512, are 32 and were spilled to the stack at every
// input, which made the recurrent layers' steps several times slower. One
// frame takes a whole panel, eight accumulators: with four, each input
// waited for the additions of the one before.
__attribute__((target("arch=x86-64-v3"))) void productHalves(const PanelWeights& p, const float* x,
                                                             int xStride, int frames, float* out,
                                                             int outStride) {
    product<HalfVector, 3, panelWidth / 2, panelWidth>(p, x, xStride, frames, out, outStride);
}

void productBaseline(const PanelWeights& p, const float* x, int xStride, int frames, float* out,
                     int outStride) {
    product<Vector, 4, panelWidth>(p, x, xStride, frames, out, outStride);
}

using Product = void (*)(const PanelWeights&, const float*, int, int, float*, int);

// Chosen by the processor's features, not its model: a clone for a named
// processor model is taken only on that very model.
Product chosenProduct() {
    if (__builtin_cpu_supports("x86-64-v4")) return productWide;
    if (__builtin_cpu_supports("x86-64-v3")) return productHalves;
    return productBaseline;
}

// e^x for every lane, x clamped to [-87, 88] so the result stays a normal
// float: 2^n e^r with n the nearest integer to x / ln 2 and a degree-7
// polynomial for e^r on [-ln 2 / 2, ln 2 / 2].
template <typename Lanes>
inline __attribute__((always_inline)) void exponential(Lanes& x) {
    typedef int Integers __attribute__((vector_size(sizeof(Lanes))));
    const Lanes zero = {};
    x = x < zero - 87.0f ? zero - 87.0f : x;
    x = x > zero + 88.0f ? zero + 88.0f : x;
    // Adding and taking away 1.5 * 2^23 rounds to the nearest integer.
    const Lanes n = (x * 1.44269504088896341f + 12582912.0f) - 12582912.0f;
    const Lanes r = (x - n * 0.693359375f) - n * -2.12194440e-4f;
    Lanes p = zero + 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r * r + r + 1.0f;
    const Integers scale = (__builtin_convertvector(n, Integers) + 127) << 23;
    Lanes power;
    std::memcpy(&power, &scale, sizeof power);
    x = p * power;
}

// 1 / (1 + e^-x)
template <typename Lanes>
inline __attribute__((always_inline)) void sigmoid(Lanes& x) {
    x = -x;
    exponential(x);
    x = 1.0f / (x + 1.0f);
}

// 2 sigmoid(2x) - 1
template <typename Lanes>
inline __attribute__((always_inline)) void hyperbolicTangent(Lanes& x) {
    x = x + x;
    sigmoid(x);
    x = x + x - 1.0f;
}

inline float scalarSigmoid(float x) {
    return 1.0f / (1.0f + std::exp(-x));
}

// The cell step in vectors of `Lanes`, sixteen units at a time whatever
// their width, the rest one by one: every build takes the same units through
// the polynomial and the same through the library's functions.
template <typename Lanes>
inline __attribute__((always_inline)) void cellSteps(const float* a, int aGates, const float* b,
                                                     int bGates, float* c, float* h, int H) {
    constexpr int width = sizeof(Lanes) / sizeof(float);
    int j = 0;
    for (; j + lanes <= H; j += lanes) {
        for (int k = j; k < j + lanes; k += width) {
            Lanes gates[4];
            for (int row = 0; row < 4; ++row) {
                Lanes left, right;
                load(left, a + row * aGates + k);
                load(right, b + row * bGates + k);
                gates[row] = left + right;
            }
            Lanes in = gates[0], forget = gates[1], candidate = gates[2], output = gates[3];
            sigmoid(in);
            sigmoid(forget);
            hyperbolicTangent(candidate);
            sigmoid(output);
            Lanes cell;
            load(cell, c + k);
            cell = forget * cell + in * candidate;
            store(c + k, cell);
            hyperbolicTangent(cell);
            store(h + k, output * cell);
        }
    }
    for (; j < H; ++j) {
        const float in = scalarSigmoid(a[j] + b[j]);
        const float forget = scalarSigmoid(a[aGates + j] + b[bGates + j]);
        const float candidate = std::tanh(a[2 * aGates + j] + b[2 * bGates + j]);
        const float output = scalarSigmoid(a[3 * aGates + j] + b[3 * bGates + j]);
        c[j] = forget * c[j] + in * candidate;
        h[j] = output * std::tanh(c[j]);
    }
}

__attribute__((target("arch=x86-64-v4"))) void cellStepsWide(const float* a, int aGates,
                                                             const float* b, int bGates, float* c,
                                                             float* h, int H) {
    cellSteps<Vector>(a, aGates, b, bGates, c, h, H);
}

// AVX2 in its own eight-wide registers: sixteen-wide vectors were split
// into halves that the compiler moved through the stack at every operation,
// which made the cell step take as long as the recurrent product.
__attribute__((target("arch=x86-64-v3"))) void cellStepsHalves(const float* a, int aGates,
                                                               const float* b, int bGates, float* c,
                                                               float* h, int H) {
    cellSteps<HalfVector>(a, aGates, b, bGates, c, h, H);
}

void cellStepsBaseline(const float* a, int aGates, const float* b, int bGates, float* c, float* h,
                       int H) {
    cellSteps<Vector>(a, aGates, b, bGates, c, h, H);
}

using CellStep = void (*)(const float*, int, const float*, int, float*, float*, int);

CellStep chosenCellStep() {
    if (__builtin_cpu_supports("x86-64-v4")) return cellStepsWide;
    if (__builtin_cpu_supports("x86-64-v3")) return cellStepsHalves;
    return cellStepsBaseline;
}

}  // namespace

void lstmCellStep(const float* a, int aGates, const float* b, int bGates, float* c, float* h,
                  int H) {
    static const CellStep chosen = chosenCellStep();
    chosen(a, aGates, b, bGates, c, h, H);
}

void multiplyPanels(const PanelWeights& p, const float* x, int xStride, int frames, float* out,
                    int outStride) {
    static const Product chosen = chosenProduct();
    chosen(p, x, xStride, frames, out, outStride);
}

// rows: inputs x outputs, row-major; bias may be empty.
PanelWeights packPanels(const at::Tensor& rows, const at::Tensor& bias) {
    at::Tensor w = rows.to(at::kFloat).contiguous();
    PanelWeights p;
    p.inputs = static_cast<int>(w.size(0));
    p.outputs = static_cast<int>(w.size(1));
    p.padded = (p.outputs + lanes - 1) / lanes * lanes;
    p.weights.assign(static_cast<std::size_t>(p.inputs) * p.padded, 0.0f);
    p.bias.assign(static_cast<std::size_t>(p.padded), 0.0f);
    const float* source = w.data_ptr<float>();
    float* target = p.weights.data();
    for (int j = 0; j < p.padded;) {
        const int width = j + panelWidth <= p.padded ? panelWidth : lanes;
        for (int i = 0; i < p.inputs; ++i)
            for (int b = 0; b < width && j + b < p.outputs; ++b)
                target[static_cast<std::ptrdiff_t>(i) * width + b] =
                    source[static_cast<std::ptrdiff_t>(i) * p.outputs + j + b];
        target += static_cast<std::ptrdiff_t>(p.inputs) * width;
        j += width;
    }
    if (bias.defined()) {
        at::Tensor b = bias.to(at::kFloat).contiguous();
        std::copy_n(b.data_ptr<float>(), p.outputs, p.bias.begin());
    }
    return p;
}

std::int64_t PanelWeights::bytes() const {
    return static_cast<std::int64_t>((weights.size() + bias.size()) * sizeof(float));
}

}  // namespace ZadidiRIR
