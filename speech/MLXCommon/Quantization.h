#pragma once
// Affine group quantization as the checkpoints store it: per group of
// groupSize consecutive input values, value = scale * q + bias, with q packed
// little-endian from the least significant bit upward into 32-bit words
// (2, 3, 4, 5, 6 or 8 bits; a 3- or 5-bit group of 8 values fills 3 or 5
// bytes, a 6-bit group of 4 values fills 3 bytes).

#include <ATen/ATen.h>

#include <cstdint>
#include <stop_token>

namespace MLXCommon {

bool isSupportedQuantizationBits(int bits);

struct QuantizedTensor {
    at::Tensor weight;  // int32 words, [rows, columns * bits / 32]
    at::Tensor scales;  // [rows, columns / groupSize]
    at::Tensor biases;  // same shape as scales
};

// Packs integer values 0 ... 2^bits - 1 of shape [rows, columns] (any integer
// type) into int32 words; columns * bits must be a multiple of 32.
at::Tensor packQuantized(const at::Tensor& values, int bits);
// The inverse: [rows, words] int32 to [rows, words * 32 / bits] uint8.
at::Tensor unpackQuantized(const at::Tensor& packed, int bits);

// Quantizes a float matrix [rows, columns] group by group (min and max of each
// group span the 2^bits levels). Scales and biases come out in scaleType.
QuantizedTensor quantize(const at::Tensor& weights, int groupSize, int bits,
                         at::ScalarType scaleType = at::kBFloat16);

// quantize() made a block of rows at a time into tensors of the whole
// result, so that its float working copies stay near `blockElements` values
// whatever the matrix's size; each group is quantized alone, so the result
// is the same. Throws platform::CancellationError between blocks once stopped.
QuantizedTensor quantizeByRows(const at::Tensor& weights, int groupSize, int bits,
                               at::ScalarType scaleType = at::kBFloat16,
                               std::int64_t blockElements = 1 << 20, std::stop_token stop = {});

// [rows, columns] in float32.
at::Tensor dequantize(const at::Tensor& packed, const at::Tensor& scales, const at::Tensor& biases,
                      int groupSize, int bits);

// x [..., columns] times the dequantized [rows, columns] matrix transposed:
// [..., rows]. The weight stays packed; rows are dequantized a block at a
// time into a small buffer, so no float copy of the matrix is ever made.
at::Tensor quantizedMatmul(const at::Tensor& x, const at::Tensor& packed, const at::Tensor& scales,
                           const at::Tensor& biases, int groupSize, int bits);

// silu(gates) * ups, float32, of their common shape: the gating every
// quantized gated product applies, for products made apart.
at::Tensor gateProducts(const at::Tensor& gates, const at::Tensor& ups);

// silu(x A^T) * (x B^T) for a packed matrix of A's rows followed by as many
// of B's (a gated layer's gate and up projections joined): [..., rows / 2].
// Each thread of the product gates the outputs it made, so that none is read
// back from another core first, and a prompt's gating is not left to one.
at::Tensor quantizedGatedMatmul(const at::Tensor& x, const at::Tensor& packed,
                                const at::Tensor& scales, const at::Tensor& biases, int groupSize,
                                int bits);

// residual + quantizedMatmul(x, ...), the residual of the product's shape;
// each sum is made by the thread that made its product (a residual of
// another type or layout is added afterwards).
at::Tensor quantizedMatmulPlus(const at::Tensor& residual, const at::Tensor& x,
                               const at::Tensor& packed, const at::Tensor& scales,
                               const at::Tensor& biases, int groupSize, int bits);

}  // namespace MLXCommon
