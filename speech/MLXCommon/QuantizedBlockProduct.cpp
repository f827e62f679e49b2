// The blocked path of the quantized product, for many rows of activations:
// blocks of weight rows are dequantized into a small buffer and multiplied
// with libtorch's matrix product, the blocks shared out over the tensor
// pool. Each block's product runs on one thread in libtorch (which stays at
// one intra-op thread), so the threads multiply side by side, as the pooled
// float products do.

#include "MLXCommon/QuantizedProduct.h"

#include "MLXCommon/Quantization.h"
#include "MLXCommon/QuantizedKernels.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <ATen/ATen.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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

// A block's product below this many multiply-adds is not worth a thread of
// its own: the blocks go to fewer threads, each taking several.
constexpr double smallestBlockShare = 1e6;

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

    // outputT [rows, queries]: each block of weight rows fills its own rows,
    // so the blocks run once each on whichever thread claims them.
    at::Tensor outputT = at::empty({shape.rows, queries}, at::kFloat);
    const at::Tensor inputT = input.t();
    const std::int64_t blocks = (shape.rows + weightBlock - 1) / weightBlock;
    const double blockWork = static_cast<double>(weightBlock) * shape.columns * queries;
    const int threads = static_cast<int>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(blockWork * static_cast<double>(blocks) / smallestBlockShare), 1,
        std::min<std::int64_t>(tensorThreads(), blocks)));
    tensorPool().run(blocks, threads, [&](std::int64_t b) {
        // One buffer a thread, reused for every block it runs.
        thread_local std::vector<float> rows;
        rows.resize(static_cast<std::size_t>(weightBlock * shape.columns));
        const std::int64_t first = b * weightBlock;
        const std::int64_t count = std::min(weightBlock, shape.rows - first);
        for (std::int64_t r = 0; r < count; ++r) {
            dequantizeRow(words + (first + r) * rowBytes, scalePtr + (first + r) * shape.groups,
                          offsetPtr + (first + r) * shape.groups, shape.columns, groupSize, bits,
                          rows.data() + r * shape.columns);
        }
        const at::Tensor buffer = at::from_blob(rows.data(), {count, shape.columns}, at::kFloat);
        at::Tensor slice = outputT.narrow(0, first, count);
        at::mm_out(slice, buffer, inputT);
    });
    return outputT.t().contiguous().reshape(shape.outputShape);
}

}  // namespace MLXCommon
