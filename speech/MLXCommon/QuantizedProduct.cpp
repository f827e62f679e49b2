#include "MLXCommon/QuantizedProduct.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/QuantizedKernels.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace MLXCommon {

namespace {

[[noreturn]] void productError(const char* what) {
    platform::programmingError("quantized product: ", what);
}

}  // namespace

QuantizedProductShape checkQuantizedProduct(const at::Tensor& x, const at::Tensor& packed,
                                            const at::Tensor& scales, const at::Tensor& biases,
                                            int groupSize, int bits) {
    if (!isSupportedQuantizationBits(bits)) productError("unsupported bit width");
    if (packed.dim() != 2 || scales.dim() != 2 || groupSize <= 0) {
        productError("quantized product of mismatched shapes");
    }
    const std::int64_t rows = packed.size(0);
    const std::int64_t columns = packed.size(1) * 32 / bits;
    if (columns % groupSize != 0 || x.dim() == 0 || x.size(-1) != columns ||
        scales.size(0) != rows || scales.size(1) != columns / groupSize ||
        biases.sizes() != scales.sizes() || packed.element_size() != 4) {
        productError("quantized product of mismatched shapes");
    }
    std::vector<std::int64_t> outputShape = x.sizes().vec();
    outputShape.back() = rows;
    return {rows, columns, columns / groupSize, std::move(outputShape)};
}

namespace {

std::optional<quantized::ScaleType> scaleTypeOf(at::ScalarType type) {
    switch (type) {
        case at::kFloat:
            return quantized::ScaleType::float32;
        case at::kHalf:
            return quantized::ScaleType::float16;
        case at::kBFloat16:
            return quantized::ScaleType::bfloat16;
        default:
            return std::nullopt;
    }
}

// Below this many bytes of weights a product runs on the calling thread:
// handing it over would cost more than it saves.
constexpr std::int64_t smallProductBytes = 64 << 10;

// Rows per chunk of work: about two chunks a thread, so a thread the system
// schedules late leaves its second one to the others, yet few claims: every
// claim takes the shared counter's cache line from the other threads, which
// cost some 0.2 us a chunk at 8 threads, as much as a small product's
// reading when chunks were eight a thread.
std::int64_t rowsPerChunk(std::int64_t rows, std::int64_t rowBytes, int threads) {
    const std::int64_t total = rows * rowBytes;
    const std::int64_t target = std::clamp<std::int64_t>(
        total / (static_cast<std::int64_t>(threads) * 2), 32 << 10, 512 << 10);
    return std::max<std::int64_t>(1, target / std::max<std::int64_t>(rowBytes, 1));
}

}  // namespace

bool isAvailable(QuantizedKernel kernel) {
    switch (kernel) {
        case QuantizedKernel::portable:
            return true;
        case QuantizedKernel::avx2:
            return quantized::avx2Available();
        case QuantizedKernel::avx512:
            return quantized::avx512Available();
        case QuantizedKernel::avx512vnni:
            return quantized::avx512VNNIAvailable();
        case QuantizedKernel::avxvnni:
            return quantized::avxVNNIAvailable();
        case QuantizedKernel::avx2integer:
            return quantized::avx2Available();
    }
    return false;
}

ProcessorFeatures processorFeatures() {
    return {quantized::avx2Available(), quantized::avx512Available(),
            quantized::avx512VNNIAvailable(), quantized::avxVNNIAvailable()};
}

QuantizedKernel fastestQuantizedKernel(const ProcessorFeatures& features) {
    if (features.avx512 && features.avx512vnni) return QuantizedKernel::avx512vnni;
    if (features.avx512) return QuantizedKernel::avx512;
    if (features.avx2 && features.avxvnni) return QuantizedKernel::avxvnni;
    return features.avx2 ? QuantizedKernel::avx2integer : QuantizedKernel::portable;
}

QuantizedKernel fastestQuantizedKernel() {
    static const QuantizedKernel fastest = fastestQuantizedKernel(processorFeatures());
    return fastest;
}

namespace {

// One row product as a repeatable job: it owns everything its chunks read
// and write, so a worker still inside a chunk after the caller has moved on
// (the caller ran that chunk again) touches nothing freed; each chunk is
// computed into the running thread's scratch and copied out by its first
// finisher only.
class RowProductJob final : public WorkerPool::Job {
  public:
    RowProductJob(std::int64_t chunks, std::int64_t chunkRows)
        : Job(chunks, true), chunkRows(chunkRows) {}

    at::Tensor input, weight, scale, offset, output;
    std::vector<float> groupSums, arranged, blockScales, groupScales;
    std::vector<std::int8_t> digits;
    quantized::PackedMatrix matrix{};
    quantized::Activations activations{};
    quantized::RowKernel kernel = nullptr;
    const std::int64_t chunkRows;

  private:
    void run(std::int64_t chunk) override {
        thread_local std::vector<float> scratch;
        const std::int64_t first = chunk * chunkRows;
        const std::int64_t count = std::min(matrix.rows, first + chunkRows) - first;
        scratch.resize(static_cast<std::size_t>(count * activations.count));
        kernel(matrix, activations, first, first + count, scratch.data(), count);
        if (!deliver(chunk)) return;
        float* out = output.data_ptr<float>();
        for (std::int64_t q = 0; q < activations.count; ++q) {
            std::copy_n(scratch.data() + q * count, count, out + q * matrix.rows + first);
        }
        delivered(chunk);
    }
};

}  // namespace

at::Tensor quantizedRowProduct(const at::Tensor& x, const at::Tensor& packed,
                               const at::Tensor& scales, const at::Tensor& biases, int groupSize,
                               int bits, QuantizedKernel kernel, int threads) {
    const QuantizedProductShape shape =
        checkQuantizedProduct(x, packed, scales, biases, groupSize, bits);
    if (!isAvailable(kernel)) productError("kernel not available on this processor");
    const std::int64_t rowBytes = packed.size(1) * 4;
    if (shape.rows * rowBytes < smallProductBytes) threads = 1;
    threads = std::max(threads, 1);
    const std::int64_t chunkRows = rowsPerChunk(shape.rows, rowBytes, threads);
    const auto job =
        std::make_shared<RowProductJob>((shape.rows + chunkRows - 1) / chunkRows, chunkRows);
    // A contiguous float input is read in place, already rows of columns:
    // a decoder step makes hundreds of these products, and every tensor
    // made for one costs about a microsecond.
    job->input = x.scalar_type() == at::kFloat && x.is_contiguous()
                     ? x
                     : x.detach().to(at::kFloat).contiguous();
    const std::int64_t count = job->input.numel() / shape.columns;
    job->weight = packed.contiguous();
    // Scales and offsets are read in their stored type; any other type, or
    // the two in different types, are widened once.
    std::optional<quantized::ScaleType> scaleType = scaleTypeOf(scales.scalar_type());
    job->scale = scales.contiguous();
    job->offset = biases.contiguous();
    if (!scaleType || biases.scalar_type() != scales.scalar_type()) {
        job->scale = job->scale.to(at::kFloat);
        job->offset = job->offset.to(at::kFloat);
        scaleType = quantized::ScaleType::float32;
    }
    job->matrix = quantized::PackedMatrix{static_cast<const std::uint8_t*>(job->weight.data_ptr()),
                                          rowBytes,
                                          job->scale.data_ptr(),
                                          job->offset.data_ptr(),
                                          *scaleType,
                                          shape.rows,
                                          shape.columns,
                                          shape.groups,
                                          groupSize,
                                          bits};
    // Each vector kernel reads 4-bit activations in a layout of its own; the
    // portable kernel reads them as they are.
    quantized::RowKernel rowKernel = quantized::portableRows;
    void (*arrangeFourBit)(const float*, std::int64_t, float*) = nullptr;
    const bool integer =
        (kernel == QuantizedKernel::avx512vnni || kernel == QuantizedKernel::avxvnni ||
         kernel == QuantizedKernel::avx2integer) &&
        quantized::integerKernelHandles(job->matrix);
    const bool avx512 = kernel == QuantizedKernel::avx512 || kernel == QuantizedKernel::avx512vnni;
    const bool avx2 = kernel == QuantizedKernel::avx2 || kernel == QuantizedKernel::avxvnni ||
                      kernel == QuantizedKernel::avx2integer;
    if (integer) {
        switch (kernel) {
            case QuantizedKernel::avx512vnni:
                rowKernel = quantized::avx512IntegerRows;
                break;
            case QuantizedKernel::avxvnni:
                rowKernel = quantized::avxIntegerRows;
                break;
            default:
                rowKernel = quantized::avx2IntegerRows;
                break;
        }
    } else if (avx512 && quantized::vectorKernelsHandle(job->matrix)) {
        rowKernel = quantized::avx512Rows;
        arrangeFourBit = quantized::splitForBytes;
    } else if (avx2 && quantized::vectorKernelsHandle(job->matrix)) {
        rowKernel = quantized::avx2Rows;
        arrangeFourBit = quantized::interleaveForNibbles;
    }

    // The bias term of every group needs the group's sum of activations: one
    // sum per group and row of activations, not one per weight. The vector
    // kernels take them in eight lanes; the portable one adds in order.
    const float* values = job->input.data_ptr<float>();
    job->groupSums.resize(static_cast<std::size_t>(count * shape.groups));
    const bool vectorSums =
        rowKernel != quantized::portableRows && quantized::avx2Available() && groupSize % 8 == 0;
    for (std::int64_t q = 0; q < count; ++q) {
        if (vectorSums) {
            quantized::groupSumsAVX2(values + q * shape.columns, shape.groups, groupSize,
                                     job->groupSums.data() + q * shape.groups);
            continue;
        }
        for (std::int64_t g = 0; g < shape.groups; ++g) {
            const float* start = values + q * shape.columns + g * groupSize;
            float sum = 0;
            for (int c = 0; c < groupSize; ++c) sum += start[c];
            job->groupSums[static_cast<std::size_t>(q * shape.groups + g)] = sum;
        }
    }
    if (arrangeFourBit != nullptr && bits == 4) {
        job->arranged.resize(static_cast<std::size_t>(count * shape.columns));
        for (std::int64_t q = 0; q < count; ++q) {
            arrangeFourBit(values + q * shape.columns, shape.columns,
                           job->arranged.data() + q * shape.columns);
        }
        values = job->arranged.data();
    }
    job->activations = quantized::Activations{values, job->groupSums.data(), count};
    if (integer) {
        const std::int64_t blocks = (shape.columns + 127) / 128;
        job->digits.resize(static_cast<std::size_t>(count * blocks * quantized::integerBlockBytes));
        job->blockScales.resize(static_cast<std::size_t>(count * blocks * 16));
        for (std::int64_t q = 0; q < count; ++q) {
            // The caller makes the digits while the pool's threads wait.
            (quantized::avx2Available() ? quantized::digitsForNibblesAVX2
                                        : quantized::digitsForNibbles)(
                values + q * shape.columns, shape.columns,
                job->digits.data() + q * blocks * quantized::integerBlockBytes,
                job->blockScales.data() + q * blocks * 16);
        }
        job->activations.digits = job->digits.data();
        job->activations.blockScales = job->blockScales.data();
        if (rowKernel == quantized::avx2IntegerRows) {
            quantized::pairDigitsForAVX2(job->digits.data(), count * blocks);
            job->groupScales.resize(static_cast<std::size_t>(count * shape.groups));
            for (std::int64_t q = 0; q < count; ++q) {
                quantized::groupScalesOfDigits(job->blockScales.data() + q * blocks * 16,
                                               shape.groups,
                                               job->groupScales.data() + q * shape.groups);
            }
            job->activations.groupScales = job->groupScales.data();
        }
    }
    job->kernel = rowKernel;
    job->output = at::empty(shape.outputShape, at::kFloat);
    tensorPool().run(job, threads);
    return job->output;
}

at::Tensor quantizedMatmul(const at::Tensor& x, const at::Tensor& packed, const at::Tensor& scales,
                           const at::Tensor& biases, int groupSize, int bits) {
    const std::int64_t columns = x.dim() > 0 ? x.size(-1) : 0;
    const std::int64_t rows = columns > 0 ? x.numel() / columns : 0;
    if (rows <= quantizedRowKernelLimit) {
        return quantizedRowProduct(x, packed, scales, biases, groupSize, bits,
                                   fastestQuantizedKernel(), tensorThreads());
    }
    return quantizedBlockProduct(x, packed, scales, biases, groupSize, bits);
}

}  // namespace MLXCommon
