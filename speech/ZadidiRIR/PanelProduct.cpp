#include "ZadidiRIR/PanelProduct.h"

#include <ATen/ATen.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZadidiRIR {

namespace {

constexpr int lanes = 16;
constexpr int panelVectors = 4;  // a panel is 64 outputs wide
constexpr int panelWidth = lanes * panelVectors;
constexpr int maxFrames = 4;

// Sixteen floats, read and written unaligned in place (a vector type
// aliases its element type); the compiler lowers them to whatever vector
// width the chosen clone has.
typedef float Vector __attribute__((vector_size(lanes * sizeof(float)), aligned(sizeof(float))));

// One panel of V vectors for F frames: the accumulators stay in registers
// while the inputs stream past, each weight loaded once for all frames.
template <int F, int V>
inline __attribute__((always_inline)) void tile(const float* __restrict w, int inputs,
                                                const float* __restrict x, int xStride,
                                                const float* __restrict bias, float* __restrict out,
                                                int outStride) {
    Vector acc[F][V];
    for (int v = 0; v < V; ++v) {
        const Vector b = *reinterpret_cast<const Vector*>(bias + v * lanes);
        for (int f = 0; f < F; ++f) acc[f][v] = b;
    }
    for (int i = 0; i < inputs; ++i) {
        Vector row[V];
        for (int v = 0; v < V; ++v)
            row[v] = *reinterpret_cast<const Vector*>(
                w + static_cast<std::ptrdiff_t>(i) * V * lanes + v * lanes);
        for (int f = 0; f < F; ++f) {
            const float xi = x[static_cast<std::ptrdiff_t>(f) * xStride + i];
            for (int v = 0; v < V; ++v) acc[f][v] += row[v] * xi;
        }
    }
    for (int f = 0; f < F; ++f)
        for (int v = 0; v < V; ++v)
            *reinterpret_cast<Vector*>(out + static_cast<std::ptrdiff_t>(f) * outStride +
                                       v * lanes) = acc[f][v];
}

template <int F>
inline __attribute__((always_inline)) void panels(const PanelWeights& p, const float* x,
                                                  int xStride, float* out, int outStride) {
    const float* w = p.weights.data();
    int j = 0;
    for (; j + panelWidth <= p.padded; j += panelWidth) {
        tile<F, panelVectors>(w, p.inputs, x, xStride, p.bias.data() + j, out + j, outStride);
        w += static_cast<std::ptrdiff_t>(p.inputs) * panelWidth;
    }
    for (; j < p.padded; j += lanes) {
        tile<F, 1>(w, p.inputs, x, xStride, p.bias.data() + j, out + j, outStride);
        w += static_cast<std::ptrdiff_t>(p.inputs) * lanes;
    }
}

// e^x for every lane, x clamped to [-87, 88] so the result stays a normal
// float: 2^n e^r with n the nearest integer to x / ln 2 and a degree-7
// polynomial for e^r on [-ln 2 / 2, ln 2 / 2].
inline void exponential(Vector& x) {
    typedef int Integers __attribute__((vector_size(lanes * sizeof(int))));
    const Vector zero = {};
    x = x < zero - 87.0f ? zero - 87.0f : x;
    x = x > zero + 88.0f ? zero + 88.0f : x;
    // Adding and taking away 1.5 * 2^23 rounds to the nearest integer.
    const Vector n = (x * 1.44269504088896341f + 12582912.0f) - 12582912.0f;
    const Vector r = (x - n * 0.693359375f) - n * -2.12194440e-4f;
    Vector p = zero + 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r * r + r + 1.0f;
    const Integers scale = (__builtin_convertvector(n, Integers) + 127) << 23;
    Vector power;
    std::memcpy(&power, &scale, sizeof power);
    x = p * power;
}

// 1 / (1 + e^-x)
inline void sigmoid(Vector& x) {
    x = -x;
    exponential(x);
    x = 1.0f / (x + 1.0f);
}

// 2 sigmoid(2x) - 1
inline void hyperbolicTangent(Vector& x) {
    x = x + x;
    sigmoid(x);
    x = x + x - 1.0f;
}

inline float scalarSigmoid(float x) {
    return 1.0f / (1.0f + std::exp(-x));
}

}  // namespace

__attribute__((target_clones("arch=x86-64-v4", "arch=haswell", "default"))) void lstmCellStep(
    const float* a, int aGates, const float* b, int bGates, float* c, float* h, int H) {
    int j = 0;
    for (; j + lanes <= H; j += lanes) {
        Vector gates[4];
        for (int row = 0; row < 4; ++row) {
            gates[row] = *reinterpret_cast<const Vector*>(a + row * aGates + j) +
                         *reinterpret_cast<const Vector*>(b + row * bGates + j);
        }
        Vector in = gates[0], forget = gates[1], candidate = gates[2], output = gates[3];
        sigmoid(in);
        sigmoid(forget);
        hyperbolicTangent(candidate);
        sigmoid(output);
        Vector cell = forget * *reinterpret_cast<const Vector*>(c + j) + in * candidate;
        *reinterpret_cast<Vector*>(c + j) = cell;
        hyperbolicTangent(cell);
        *reinterpret_cast<Vector*>(h + j) = output * cell;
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

// Frames in groups of up to four: four frames of a 64-output panel are 16
// accumulators, which fit the registers of every clone.
__attribute__((target_clones("arch=x86-64-v4", "arch=haswell", "default"))) void multiplyPanels(
    const PanelWeights& p, const float* x, int xStride, int frames, float* out, int outStride) {
    for (int f = 0; f < frames; f += maxFrames) {
        const float* xf = x + static_cast<std::ptrdiff_t>(f) * xStride;
        float* of = out + static_cast<std::ptrdiff_t>(f) * outStride;
        switch (std::min(maxFrames, frames - f)) {
            case 1:
                panels<1>(p, xf, xStride, of, outStride);
                break;
            case 2:
                panels<2>(p, xf, xStride, of, outStride);
                break;
            case 3:
                panels<3>(p, xf, xStride, of, outStride);
                break;
            default:
                panels<4>(p, xf, xStride, of, outStride);
                break;
        }
    }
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
