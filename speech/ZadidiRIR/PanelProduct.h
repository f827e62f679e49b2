#pragma once
// A small dense product for the recurrent and chunked paths, where
// libtorch's per-operation cost outweighs the arithmetic: a few frames times
// a weight matrix packed in panels of contiguous outputs, each weight read
// once for all frames. Built for AVX-512 and AVX2 as well as the baseline,
// chosen at run time by the processor's features; each adds its products
// in the same order and fuses no multiply-add, so all give the same numbers.

#include <ATen/core/Tensor.h>

#include <cstdint>
#include <vector>

namespace ZadidiRIR {

struct PanelWeights {
    int inputs = 0, outputs = 0;
    int padded = 0;              // outputs rounded up to 16
    std::vector<float> weights;  // panels of [inputs][panel width]
    std::vector<float> bias;     // padded entries, zeros past outputs
    std::int64_t bytes() const;
};

// rows: [inputs, outputs] (any layout, any float type); bias [outputs] or
// undefined for none.
PanelWeights packPanels(const at::Tensor& rows, const at::Tensor& bias);

// out[f * outStride + j] = bias[j] + sum over i of x[f * xStride + i] W[i][j]
// for every frame f < frames and j < padded (the padded outputs get 0).
void multiplyPanels(const PanelWeights& weights, const float* x, int xStride, int frames,
                    float* out, int outStride);

// One LSTM step of H units from its gate sums, which come in two parts,
// a[k * aGates + j] + b[k * bGates + j] for gate k of unit j in the order
// input, forget, candidate, output: c = sigmoid(f) c + sigmoid(i) tanh(g),
// h = sigmoid(o) tanh(c). The exponentials run sixteen at a time on a
// polynomial within a few float roundings of the library's.
void lstmCellStep(const float* a, int aGates, const float* b, int bGates, float* c, float* h,
                  int H);

}  // namespace ZadidiRIR
