#pragma once
// The two ways quantizedMatmul computes its product, open to tests and
// benchmarks: the row kernels for a few rows of activations (a decoder
// step reads every weight once, so its speed is that of memory), and the
// blocked path for many rows, which dequantizes blocks of weight rows and
// multiplies them with libtorch's matrix product. Both split the weight's
// rows over the worker pool, sized by the tensor thread setting.

#include <ATen/ATen.h>

#include <cstdint>
#include <vector>

namespace MLXCommon {

// avx512vnni and avxvnni are the AVX-512 and AVX2 kernels with 4-bit groups
// of 64 on integer dot products, avx2integer the AVX2 one with those groups
// on byte multiply-adds, for processors without VNNI (other layouts as
// avx512 and avx2).
enum class QuantizedKernel { portable, avx2, avx512, avx512vnni, avxvnni, avx2integer };

bool isAvailable(QuantizedKernel kernel);

// What the choice of a kernel depends on: AVX2 with FMA and F16C, AVX-512
// (F, BW, VL, DQ), and the integer dot products of each.
struct ProcessorFeatures {
    bool avx2 = false;
    bool avx512 = false;
    bool avx512vnni = false;
    bool avxvnni = false;
};
ProcessorFeatures processorFeatures();
// AVX-512 where the processor has it, else AVX2, else the portable kernel;
// each with its integer dot products where the processor has those, and
// AVX2 without them with its byte multiply-adds.
QuantizedKernel fastestQuantizedKernel(const ProcessorFeatures& features);
// The same for this processor, on the path in use.
QuantizedKernel fastestQuantizedKernel();

// The kernels the products and a decoder step's attention pick: the fastest
// this processor runs, or those of a processor with AVX2 but neither AVX-512
// nor VNNI, so that a benchmark measures that path on a processor with more
// (the two give the same values; tests compare each kernel with the
// reference). Set before the products run, not while they do.
enum class KernelPath { fastest, avx2 };
void useKernelPath(KernelPath path);
KernelPath kernelPath();

// Activations of at most this many rows go through the row kernels; more go
// through the blocked path (the crossover the benchmark shows).
constexpr std::int64_t quantizedRowKernelLimit = 32;

// Same contract as quantizedMatmul. The AVX2 and AVX-512 kernels take 8 bits
// with groups of a multiple of 8 and 4 bits with groups of a multiple of 32;
// other layouts run on the portable kernel whichever is asked for.
at::Tensor quantizedRowProduct(const at::Tensor& x, const at::Tensor& packed,
                               const at::Tensor& scales, const at::Tensor& biases, int groupSize,
                               int bits, QuantizedKernel kernel, int threads);
// Where the row kernels' products go in place of an output tensor: each
// chunk of rows, on the thread that made it and while its values are in that
// thread's cache, so that whatever comes next of them (the gating of a gated
// layer, a residual sum, the heads a decoder step caches) needs no read of
// the whole output back from other cores.
class RowProductEpilogue {
  public:
    virtual ~RowProductEpilogue() = default;
    // Chunks start at multiples of this many rows and, all but the last,
    // span multiples of it (rows that belong together, as a head's).
    virtual std::int64_t rowMultiple() const { return 1; }
    // The products of weight rows [firstRow, firstRow + rows) with each row
    // q of the activations, at products + q * rows. Called once for each
    // chunk, on several threads at once, before the product returns.
    virtual void write(std::int64_t firstRow, std::int64_t rows, const float* products,
                       std::int64_t activationRows) const = 0;
};

// quantizedRowProduct's products handed chunk by chunk to `epilogue`.
void quantizedRowProduct(const at::Tensor& x, const at::Tensor& packed, const at::Tensor& scales,
                         const at::Tensor& biases, int groupSize, int bits, QuantizedKernel kernel,
                         int threads, const RowProductEpilogue& epilogue);

at::Tensor quantizedBlockProduct(const at::Tensor& x, const at::Tensor& packed,
                                 const at::Tensor& scales, const at::Tensor& biases, int groupSize,
                                 int bits);
// The blocked path's products handed block by block to `epilogue`, on the
// threads that made them, as quantizedRowProduct hands its chunks. An
// epilogue whose row multiple divides 64 gets the blocks of
// quantizedBlockProduct, and so exactly its values.
void quantizedBlockProduct(const at::Tensor& x, const at::Tensor& packed, const at::Tensor& scales,
                           const at::Tensor& biases, int groupSize, int bits,
                           const RowProductEpilogue& epilogue);

// The sizes of a product, checked alike for both paths: a weight of rows x
// columns (columns = words * 32 / bits, whole groups), scales and offsets of
// rows x groups, activations whose last size is columns. A mismatch is a
// programming error that stops the process.
struct QuantizedProductShape {
    std::int64_t rows;
    std::int64_t columns;
    std::int64_t groups;
    std::vector<std::int64_t> outputShape;
};
QuantizedProductShape checkQuantizedProduct(const at::Tensor& x, const at::Tensor& packed,
                                            const at::Tensor& scales, const at::Tensor& biases,
                                            int groupSize, int bits);

}  // namespace MLXCommon
