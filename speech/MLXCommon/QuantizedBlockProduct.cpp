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

// The weight's rows as stored, dequantized a few at a time.
struct WeightRows {
    const std::uint8_t* words;
    std::int64_t rowBytes;
    const float* scales;
    const float* offsets;
    std::int64_t groups;
    std::int64_t columns;
    int groupSize;
    int bits;

    // Rows [first, first + count) into `into`, count x columns floats.
    void dequantize(std::int64_t first, std::int64_t count, float* into) const {
        for (std::int64_t r = 0; r < count; ++r) {
            const std::int64_t row = first + r;
            dequantizeRow(words + row * rowBytes, scales + row * groups, offsets + row * groups,
                          columns, groupSize, bits, into + r * columns);
        }
    }
};

constexpr std::int64_t weightBlock = 64;

// A block's product below this many multiply-adds is not worth a thread of
// its own: the blocks go to fewer threads, each taking several.
constexpr double smallestBlockShare = 1e6;

// A product's operands, checked and prepared for the blocks.
struct BlockOperands {
    QuantizedProductShape shape;
    at::Tensor input;  // [queries, columns], float
    at::Tensor weight, scale, offset;
    WeightRows rows;

    BlockOperands(const at::Tensor& x, const at::Tensor& packed, const at::Tensor& scales,
                  const at::Tensor& biases, int groupSize, int bits)
        : shape(checkQuantizedProduct(x, packed, scales, biases, groupSize, bits)),
          input(x.detach().to(at::kFloat).reshape({-1, shape.columns}).contiguous()),
          weight(packed.contiguous()),
          scale(scales.to(at::kFloat).contiguous()),
          offset(biases.to(at::kFloat).contiguous()),
          rows{static_cast<const std::uint8_t*>(weight.data_ptr()),
               weight.size(1) * 4,
               scale.data_ptr<float>(),
               offset.data_ptr<float>(),
               shape.groups,
               shape.columns,
               groupSize,
               bits} {}

    std::int64_t queries() const { return input.size(0); }
};

// use(first, count, weights) for each block of `block` weight rows, the
// blocks shared over the tensor pool; `weights` [count, columns] is the
// block dequantized into a buffer of the thread's own, reused for every
// block it runs.
template <typename Use>
void forEachBlock(const BlockOperands& operands, std::int64_t block, Use&& use) {
    const QuantizedProductShape& shape = operands.shape;
    const std::int64_t blocks = (shape.rows + block - 1) / block;
    const double blockWork = static_cast<double>(block) * shape.columns * operands.queries();
    const int threads =
        threadsWorth(blockWork * static_cast<double>(blocks), smallestBlockShare, blocks);
    tensorPool().run(blocks, threads, [&](std::int64_t b) {
        thread_local std::vector<float> rows;
        rows.resize(static_cast<std::size_t>(block * shape.columns));
        const std::int64_t first = b * block;
        const std::int64_t count = std::min(block, shape.rows - first);
        operands.rows.dequantize(first, count, rows.data());
        use(first, count, at::from_blob(rows.data(), {count, shape.columns}, at::kFloat));
    });
}

}  // namespace

at::Tensor quantizedBlockProduct(const at::Tensor& x, const at::Tensor& packed,
                                 const at::Tensor& scales, const at::Tensor& biases, int groupSize,
                                 int bits) {
    const BlockOperands operands(x, packed, scales, biases, groupSize, bits);
    // Each block of weight rows fills its own columns of the output, in
    // place: a slice of a row-major matrix is one the matrix product writes
    // directly, so no transposed copy is made afterwards on the calling thread.
    at::Tensor output = at::empty({operands.queries(), operands.shape.rows}, at::kFloat);
    forEachBlock(operands, weightBlock,
                 [&](std::int64_t first, std::int64_t count, const at::Tensor& weights) {
                     at::Tensor slice = output.narrow(1, first, count);
                     at::mm_out(slice, operands.input, weights.t());
                 });
    return output.reshape(operands.shape.outputShape);
}

void quantizedBlockProduct(const at::Tensor& x, const at::Tensor& packed, const at::Tensor& scales,
                           const at::Tensor& biases, int groupSize, int bits,
                           const RowProductEpilogue& epilogue) {
    const BlockOperands operands(x, packed, scales, biases, groupSize, bits);
    const std::int64_t queries = operands.queries();
    const std::int64_t multiple = std::max<std::int64_t>(epilogue.rowMultiple(), 1);
    const std::int64_t block = (weightBlock + multiple - 1) / multiple * multiple;
    forEachBlock(operands, block,
                 [&](std::int64_t first, std::int64_t count, const at::Tensor& weights) {
                     // The chunk the epilogue takes: row q of the activations
                     // at q * count.
                     thread_local std::vector<float> products;
                     products.resize(static_cast<std::size_t>(count * queries));
                     at::Tensor into = at::from_blob(products.data(), {queries, count}, at::kFloat);
                     at::mm_out(into, operands.input, weights.t());
                     epilogue.write(first, count, products.data(), queries);
                 });
}

}  // namespace MLXCommon
