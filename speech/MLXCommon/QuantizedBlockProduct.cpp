// The blocked path of the quantized product, for many rows of activations:
// blocks of weight rows are dequantized into a small buffer and multiplied
// with libtorch's matrix product.

#include "MLXCommon/QuantizedProduct.h"

#include "MLXCommon/Quantization.h"
#include "MLXCommon/QuantizedKernels.h"

#include <ATen/ATen.h>

#include <algorithm>

namespace MLXCommon {

namespace {

// Unpacks and dequantizes one packed row into `out` (columns floats).
void dequantizeRow(const std::uint8_t* row, const float* scales, const float* biases,
                   std::int64_t columns, int groupSize, int bits, float* out) {
    for (std::int64_t start = 0, g = 0; start < columns; start += groupSize, ++g) {
        const float scale = scales[g];
        const float bias = biases[g];
        const std::int64_t end = start + groupSize;
        if (bits == 8) {
            for (std::int64_t c = start; c < end; ++c) out[c] = row[c] * scale + bias;
        } else if (bits == 4) {
            for (std::int64_t c = start; c < end; c += 2) {
                const std::uint8_t byte = row[c / 2];
                out[c] = (byte & 0xF) * scale + bias;
                out[c + 1] = (byte >> 4) * scale + bias;
            }
        } else {
            for (std::int64_t c = start; c < end; ++c) {
                out[c] = static_cast<float>(quantized::packedValue(row, c, bits)) * scale + bias;
            }
        }
    }
}

constexpr std::int64_t weightBlock = 64;

}  // namespace

at::Tensor quantizedBlockProduct(const at::Tensor& x, const at::Tensor& packed,
                                 const at::Tensor& scales, const at::Tensor& biases, int groupSize,
                                 int bits) {
    const QuantizedProductShape shape =
        checkQuantizedProduct(x, packed, scales, biases, groupSize, bits);
    const at::Tensor input = x.detach().to(at::kFloat).reshape({-1, shape.columns}).contiguous();
    const std::int64_t queries = input.size(0);
    const at::Tensor weight = packed.contiguous();
    const at::Tensor scale = scales.to(at::kFloat).contiguous();
    const at::Tensor offset = biases.to(at::kFloat).contiguous();
    const auto* words = static_cast<const std::uint8_t*>(weight.data_ptr());
    const std::int64_t rowBytes = weight.size(1) * 4;
    const float* scalePtr = scale.data_ptr<float>();
    const float* offsetPtr = offset.data_ptr<float>();

    // outputT [rows, queries]: each block of weight rows fills its own rows.
    at::Tensor outputT = at::empty({shape.rows, queries}, at::kFloat);
    const at::Tensor inputT = input.t();
    const std::int64_t blocks = (shape.rows + weightBlock - 1) / weightBlock;
    // One thread: spread over threads (the worker pool or libtorch's OpenMP
    // threads) the concurrent matrix products contend inside the BLAS
    // library and run many times slower than in turn.
    at::Tensor buffer = at::empty({weightBlock, shape.columns}, at::kFloat);
    float* rowsOut = buffer.data_ptr<float>();
    for (std::int64_t b = 0; b < blocks; ++b) {
        const std::int64_t first = b * weightBlock;
        const std::int64_t count = std::min(weightBlock, shape.rows - first);
        for (std::int64_t r = 0; r < count; ++r) {
            dequantizeRow(words + (first + r) * rowBytes, scalePtr + (first + r) * shape.groups,
                          offsetPtr + (first + r) * shape.groups, shape.columns, groupSize, bits,
                          rowsOut + r * shape.columns);
        }
        at::Tensor slice = outputT.narrow(0, first, count);
        at::mm_out(slice, buffer.narrow(0, 0, count), inputT);
    }
    return outputT.t().contiguous().reshape(shape.outputShape);
}

}  // namespace MLXCommon
