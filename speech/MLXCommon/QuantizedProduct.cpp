#include "MLXCommon/QuantizedProduct.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/CacheLineBuffer.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/QuantizedKernels.h"
#include "MLXCommon/RowLoop.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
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

// Rows per chunk of work. Shared among threads, about eight chunks a
// thread: a thread that finds none left waits for the chunks the others are
// still in, on average half a chunk at the end of every product, and with
// two chunks a thread a decoder step on 8 threads took 2-4 % longer. Each
// thread claims first from a range of its own, whose counter the others
// leave alone until that range is nearly done, so the claims cost little.
// A thread alone keeps two: more only add their fixed costs (a step on one
// thread took 1 % longer with four). A kernel that reads a chunk as several
// streams at once gets chunks that many times longer at the least, so that
// each stream is as long as a single one would be: with streams of a
// quarter of the usual least chunk, a decoder's 4-bit products on 8
// threads read 54-57 GB/s, and 59-72 with them as long.
std::int64_t rowsPerChunk(std::int64_t rows, std::int64_t rowBytes, int threads, int streams) {
    const std::int64_t total = rows * rowBytes;
    const std::int64_t perThread = threads > 1 ? 8 : 2;
    const std::int64_t least = std::int64_t{streams} * (32 << 10);
    const std::int64_t target =
        std::clamp<std::int64_t>(total / (static_cast<std::int64_t>(threads) * perThread), least,
                                 std::max<std::int64_t>(least, 512 << 10));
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

namespace {

std::atomic<KernelPath> pathInUse{KernelPath::fastest};

}  // namespace

void useKernelPath(KernelPath path) {
    pathInUse.store(path, std::memory_order_relaxed);
}

KernelPath kernelPath() {
    return pathInUse.load(std::memory_order_relaxed);
}

QuantizedKernel fastestQuantizedKernel() {
    static const QuantizedKernel fastest = fastestQuantizedKernel(processorFeatures());
    static const QuantizedKernel avx2 =
        fastestQuantizedKernel(ProcessorFeatures{quantized::avx2Available(), false, false, false});
    return kernelPath() == KernelPath::avx2 ? avx2 : fastest;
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
    // Each on a cache line, as the kernels read them a line at a time. The
    // digits are left unset until made: digitsForNibbles writes every byte,
    // padding included, and zeroing them first had the caller, alone while
    // the pool waits, write them twice.
    CacheLineBuffer<float> groupSums, arranged, blockScales, groupScales;
    CacheLineBuffer<std::int8_t> digits;
    quantized::PackedMatrix matrix{};
    quantized::Activations activations{};
    quantized::RowKernel kernel = nullptr;
    // Read only by the one run of a chunk that delivers it, which the caller
    // waits for. For a job of paired halves, the products of the second
    // half's rows follow all of the first's.
    const RowProductEpilogue* epilogue = nullptr;
    // Each chunk takes rows [f, f + n) of the first half of the matrix and
    // the same rows of the second.
    bool pairedHalves = false;
    const std::int64_t chunkRows;

  private:
    void run(std::int64_t chunk) override {
        thread_local std::vector<float> scratch;
        const std::int64_t half = pairedHalves ? matrix.rows / 2 : matrix.rows;
        const std::int64_t first = chunk * chunkRows;
        const std::int64_t count = std::min(half, first + chunkRows) - first;
        const std::int64_t values = count * activations.count;
        scratch.resize(static_cast<std::size_t>(pairedHalves ? 2 * values : values));
        kernel(matrix, activations, first, first + count, scratch.data(), count);
        if (pairedHalves) {
            kernel(matrix, activations, half + first, half + first + count, scratch.data() + values,
                   count);
        }
        if (!deliver(chunk)) return;
        if (epilogue != nullptr) {
            epilogue->write(first, count, scratch.data(), activations.count);
        } else {
            float* out = output.data_ptr<float>();
            for (std::int64_t q = 0; q < activations.count; ++q) {
                std::copy_n(scratch.data() + q * count, count, out + q * matrix.rows + first);
            }
        }
        delivered(chunk);
    }
};

// The job of a row product, its activations prepared and nothing run yet;
// `threads` becomes the count to run it on.
std::shared_ptr<RowProductJob> rowProductJob(const at::Tensor& x, const at::Tensor& packed,
                                             const at::Tensor& scales, const at::Tensor& biases,
                                             int groupSize, int bits, QuantizedKernel kernel,
                                             int& threads, bool pairedHalves,
                                             std::int64_t rowMultiple,
                                             QuantizedProductShape& shape) {
    shape = checkQuantizedProduct(x, packed, scales, biases, groupSize, bits);
    if (!isAvailable(kernel)) productError("kernel not available on this processor");
    const std::int64_t rowBytes = packed.size(1) * 4;
    if (shape.rows * rowBytes < smallProductBytes) threads = 1;
    threads = std::max(threads, 1);
    const std::int64_t multiple = std::max<std::int64_t>(rowMultiple, 1);
    const std::int64_t count = x.numel() / std::max<std::int64_t>(shape.columns, 1);
    const int streams =
        kernel == QuantizedKernel::avx512vnni && quantized::integerKernelHandles(bits, groupSize)
            ? quantized::avx512IntegerStreams(count)
            : 1;
    const std::int64_t chunkRows =
        std::max<std::int64_t>(rowsPerChunk(shape.rows, rowBytes, threads, streams) /
                                   (pairedHalves ? 2 : 1) / multiple,
                               1) *
        multiple;
    const std::int64_t rows = pairedHalves ? shape.rows / 2 : shape.rows;
    const auto job = std::make_shared<RowProductJob>((rows + chunkRows - 1) / chunkRows, chunkRows);
    job->pairedHalves = pairedHalves;
    // A contiguous float input is read in place, already rows of columns:
    // a decoder step makes hundreds of these products, and every tensor
    // made for one costs about a microsecond.
    job->input = x.scalar_type() == at::kFloat && x.is_contiguous()
                     ? x
                     : x.detach().to(at::kFloat).contiguous();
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
        // The caller makes the digits while the pool's threads wait.
        const std::int64_t blocks = (shape.columns + 127) / 128;
        const std::int64_t rowDigits = blocks * quantized::integerBlockBytes;
        job->digits.resize(static_cast<std::size_t>(count * rowDigits));
        job->activations.digits = job->digits.data();
        if (rowKernel == quantized::avx2IntegerRows) {
            job->groupScales.resize(static_cast<std::size_t>(count * shape.groups));
            for (std::int64_t q = 0; q < count; ++q) {
                quantized::pairedDigitsForAVX2(values + q * shape.columns, shape.columns,
                                               job->digits.data() + q * rowDigits,
                                               job->groupScales.data() + q * shape.groups);
            }
            job->activations.groupScales = job->groupScales.data();
        } else {
            job->blockScales.resize(static_cast<std::size_t>(count * blocks * 16));
            for (std::int64_t q = 0; q < count; ++q) {
                (quantized::avx2Available() ? quantized::digitsForNibblesAVX2
                                            : quantized::digitsForNibbles)(
                    values + q * shape.columns, shape.columns, job->digits.data() + q * rowDigits,
                    job->blockScales.data() + q * blocks * 16);
            }
            job->activations.blockScales = job->blockScales.data();
            if (rowKernel == quantized::avxIntegerRows) {
                job->groupScales.resize(static_cast<std::size_t>(count * shape.groups));
                for (std::int64_t q = 0; q < count; ++q) {
                    quantized::groupScalesOfDigits(job->blockScales.data() + q * blocks * 16,
                                                   shape.groups,
                                                   job->groupScales.data() + q * shape.groups);
                }
                job->activations.groupScales = job->groupScales.data();
            }
        }
    }
    job->kernel = rowKernel;
    return job;
}

}  // namespace

at::Tensor quantizedRowProduct(const at::Tensor& x, const at::Tensor& packed,
                               const at::Tensor& scales, const at::Tensor& biases, int groupSize,
                               int bits, QuantizedKernel kernel, int threads) {
    QuantizedProductShape shape;
    const auto job =
        rowProductJob(x, packed, scales, biases, groupSize, bits, kernel, threads, false, 1, shape);
    job->output = at::empty(shape.outputShape, at::kFloat);
    tensorPool().run(job, threads);
    return job->output;
}

void quantizedRowProduct(const at::Tensor& x, const at::Tensor& packed, const at::Tensor& scales,
                         const at::Tensor& biases, int groupSize, int bits, QuantizedKernel kernel,
                         int threads, const RowProductEpilogue& epilogue) {
    QuantizedProductShape shape;
    const auto job = rowProductJob(x, packed, scales, biases, groupSize, bits, kernel, threads,
                                   false, epilogue.rowMultiple(), shape);
    job->epilogue = &epilogue;
    tensorPool().run(job, threads);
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

namespace {

// silu(gate) * up, one value at a time: the same on every path of a gated
// product, so that its result does not depend on how its weights are held.
void gate(const float* gates, const float* ups, std::int64_t count, float* out) {
    for (std::int64_t i = 0; i < count; ++i) {
        out[i] = gates[i] / (1.0f + std::exp(-gates[i])) * ups[i];
    }
}

// Rows of gate products, each followed by its up products ([rows, 2 *
// width]), gated into [rows, width].
void gateRows(const float* both, std::int64_t rows, std::int64_t width, float* out) {
    forEachRow(rows, width, [&](std::int64_t q) {
        gate(both + q * 2 * width, both + q * 2 * width + width, width, out + q * width);
    });
}

// A chunk's gate products beside its up products become its gated outputs.
class Gated final : public RowProductEpilogue {
  public:
    Gated(float* out, std::int64_t width) : out_(out), width_(width) {}
    void write(std::int64_t firstRow, std::int64_t rows, const float* products,
               std::int64_t activationRows) const override {
        const float* ups = products + activationRows * rows;
        for (std::int64_t q = 0; q < activationRows; ++q) {
            gate(products + q * rows, ups + q * rows, rows, out_ + q * width_ + firstRow);
        }
    }

  private:
    float* out_;
    std::int64_t width_;
};

// Each product plus the residual's value in its place.
class Summed final : public RowProductEpilogue {
  public:
    Summed(const float* residual, float* out, std::int64_t width)
        : residual_(residual), out_(out), width_(width) {}
    void write(std::int64_t firstRow, std::int64_t rows, const float* products,
               std::int64_t activationRows) const override {
        for (std::int64_t q = 0; q < activationRows; ++q) {
            const std::int64_t at = q * width_ + firstRow;
            for (std::int64_t r = 0; r < rows; ++r) {
                out_[at + r] = residual_[at + r] + products[q * rows + r];
            }
        }
    }

  private:
    const float* residual_;
    float* out_;
    std::int64_t width_;
};

bool throughRowKernels(const at::Tensor& x) {
    const std::int64_t columns = x.dim() > 0 ? x.size(-1) : 0;
    return columns > 0 && x.numel() / columns <= quantizedRowKernelLimit;
}

// The row product of `x` whose chunks go to `epilogue`.
void rowProductInto(const at::Tensor& x, const at::Tensor& packed, const at::Tensor& scales,
                    const at::Tensor& biases, int groupSize, int bits, bool pairedHalves,
                    const RowProductEpilogue& epilogue) {
    int threads = tensorThreads();
    QuantizedProductShape shape;
    const auto job = rowProductJob(x, packed, scales, biases, groupSize, bits,
                                   fastestQuantizedKernel(), threads, pairedHalves, 1, shape);
    job->epilogue = &epilogue;
    tensorPool().run(job, threads);
}

}  // namespace

at::Tensor gateProducts(const at::Tensor& gates, const at::Tensor& ups) {
    const at::Tensor g = gates.to(at::kFloat).contiguous();
    const at::Tensor u = ups.to(at::kFloat).contiguous();
    if (g.sizes() != u.sizes()) productError("gate and up products of different shapes");
    at::Tensor out = at::empty(g.sizes(), at::kFloat);
    gate(g.data_ptr<float>(), u.data_ptr<float>(), g.numel(), out.data_ptr<float>());
    return out;
}

at::Tensor quantizedGatedMatmul(const at::Tensor& x, const at::Tensor& packed,
                                const at::Tensor& scales, const at::Tensor& biases, int groupSize,
                                int bits) {
    if (packed.dim() != 2 || packed.size(0) % 2 != 0) {
        productError("a gated product needs as many up rows as gate rows");
    }
    const std::int64_t width = packed.size(0) / 2;
    std::vector<std::int64_t> shape = x.sizes().vec();
    shape.back() = width;
    at::Tensor out = at::empty(shape, at::kFloat);
    if (throughRowKernels(x)) {
        rowProductInto(x, packed, scales, biases, groupSize, bits, true,
                       Gated(out.data_ptr<float>(), width));
        return out;
    }
    // The blocks of up rows are not those of the gate rows beside them, and
    // a row's product is the same only in the same place of the same block:
    // the whole product first, then the gating shared out by rows.
    const at::Tensor both = quantizedBlockProduct(x, packed, scales, biases, groupSize, bits);
    gateRows(both.data_ptr<float>(), both.numel() / (2 * width), width, out.data_ptr<float>());
    return out;
}

at::Tensor quantizedMatmulPlus(const at::Tensor& residual, const at::Tensor& x,
                               const at::Tensor& packed, const at::Tensor& scales,
                               const at::Tensor& biases, int groupSize, int bits) {
    std::vector<std::int64_t> shape = x.sizes().vec();
    if (!shape.empty() && packed.dim() == 2) shape.back() = packed.size(0);
    const bool inPlace = residual.scalar_type() == at::kFloat && residual.is_contiguous() &&
                         residual.sizes() == at::IntArrayRef(shape);
    if (!inPlace) return residual + quantizedMatmul(x, packed, scales, biases, groupSize, bits);
    at::Tensor out = at::empty(shape, at::kFloat);
    const Summed summed(residual.data_ptr<float>(), out.data_ptr<float>(), shape.back());
    if (throughRowKernels(x)) {
        rowProductInto(x, packed, scales, biases, groupSize, bits, false, summed);
    } else {
        quantizedBlockProduct(x, packed, scales, biases, groupSize, bits, summed);
    }
    return out;
}

}  // namespace MLXCommon
