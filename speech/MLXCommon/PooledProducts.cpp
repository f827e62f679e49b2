#include "MLXCommon/PooledProducts.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/PackedConvolution.h"
#include "MLXCommon/WinogradConvolution.h"
#include "MLXCommon/WorkerPool.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace MLXCommon {

namespace {

// Below this many multiply-adds a piece costs less than handing it to a
// worker and waking it (some tens of microseconds on a busy machine).
constexpr double smallestPiece = 1e6;
// One piece per thread: every call of libtorch's kernel packs (a product)
// or reorders (a convolution) the whole of the operands it is given, so more
// pieces read the shared operand more often; measured, more pieces were
// slower at every shape the networks use.
// Column blocks of a product and channel groups of a convolution stay whole
// multiples of the kernels' widest register blocks.
constexpr std::int64_t columnQuantum = 16;
// Narrower column bands than this spend more on their halo and the kernel's
// set-up than they save.
constexpr std::int64_t narrowestBand = 16;

// Weights of fewer values than this are left for the blocked kernel to
// reorder at each call, which costs it little. Its copies are made for a
// stand-in input, and for the narrowest layers (32 output channels, or one
// input channel) it picks another layout for the real input, so a copy made
// in advance cost a reorder of the copy at every call, slower than from the
// plain weights: the trunk's first layers took twice their time on one thread.
constexpr std::int64_t smallestBlockedWeight = 16384;

bool pooledPlainFloat(const at::Tensor& t) {
    return t.scalar_type() == at::kFloat && t.device().is_cpu() && !t.requires_grad();
}

// A product's weight: float32, or 16 bits a value, which the pieces read a
// block of rows at a time as float32 (libtorch 1.13's own half-precision
// product on the CPU is many times slower than its float one).
bool pooledWeight(const at::Tensor& t) {
    const bool halfWidth = t.scalar_type() == at::kHalf || t.scalar_type() == at::kBFloat16;
    return (halfWidth || t.scalar_type() == at::kFloat) && t.device().is_cpu() &&
           !t.requires_grad();
}

// Values of a 16-bit weight converted at a time: 4 MB of float32 per
// thread, kept for the thread's next product.
constexpr std::int64_t convertedValues = std::int64_t{1} << 20;

at::Tensor& convertedWeightScratch() {
    thread_local at::Tensor scratch;
    return scratch;
}

// out = input weight[begin, end)^T, out [rows, end - begin] (rows of it may
// lie apart). A 16-bit weight goes through the thread's scratch in blocks of
// rows, so no float copy of the whole weight is ever made.
void weightRowsProduct(at::Tensor out, const at::Tensor& input, const at::Tensor& weight,
                       std::int64_t begin, std::int64_t end) {
    if (weight.scalar_type() == at::kFloat) {
        at::mm_out(out, input, weight.narrow(0, begin, end - begin).t());
        return;
    }
    const std::int64_t columns = weight.size(1);
    const std::int64_t step = std::min(
        end - begin, std::max<std::int64_t>(columnQuantum,
                                            convertedValues / std::max<std::int64_t>(columns, 1)));
    at::Tensor& scratch = convertedWeightScratch();
    if (!scratch.defined() || scratch.numel() < step * columns) {
        scratch = at::empty({step * columns}, at::kFloat);
    }
    for (std::int64_t low = begin; low < end; low += step) {
        const std::int64_t count = std::min(step, end - low);
        at::Tensor floats = scratch.narrow(0, 0, count * columns).view({count, columns});
        floats.copy_(weight.narrow(0, low, count));
        at::Tensor part = out.narrow(1, low - begin, count);
        at::mm_out(part, input, floats.t());
    }
}

// How many pieces `macs` multiply-adds are worth cutting into on `threads`.
std::int64_t pieceCount(double macs, int threads) {
    if (threads <= 1) return 1;
    const auto byWork = static_cast<std::int64_t>(macs / smallestPiece);
    return std::clamp<std::int64_t>(byWork, 1, threads);
}

// Row and column blocks of a rows x outputs product in `pieces` pieces: each
// piece packs its rows of the input and its columns of the weight, so the
// split that reads least has as many column blocks per row block as the
// output is wider than tall.
std::pair<std::int64_t, std::int64_t> productBlocks(std::int64_t rows, std::int64_t outputs,
                                                    std::int64_t pieces) {
    std::pair<std::int64_t, std::int64_t> best{1, pieces};
    double cheapest = -1;
    for (std::int64_t rowBlocks = 1; rowBlocks <= pieces; ++rowBlocks) {
        const std::int64_t columnBlocks = pieces / rowBlocks;
        if (rowBlocks * columnBlocks != pieces || rowBlocks > rows ||
            columnBlocks * columnQuantum > std::max(outputs, columnQuantum)) {
            continue;
        }
        // Values packed: every row block's rows once per column block, and
        // every column block's weight rows once per row block.
        const double packed =
            static_cast<double>(rows) * columnBlocks + static_cast<double>(outputs) * rowBlocks;
        if (cheapest < 0 || packed < cheapest) {
            cheapest = packed;
            best = {rowBlocks, columnBlocks};
        }
    }
    return best;
}

// `count` items into `pieces` ranges of whole quanta: [begin, end) of `piece`.
std::pair<std::int64_t, std::int64_t> rangeOf(std::int64_t piece, std::int64_t pieces,
                                              std::int64_t count, std::int64_t quantum) {
    const std::int64_t quanta = (count + quantum - 1) / quantum;
    const std::int64_t begin = std::min(count, quanta * piece / pieces * quantum);
    const std::int64_t end = std::min(count, quanta * (piece + 1) / pieces * quantum);
    return {begin, end};
}

// In place on a piece of the output.
void finish(at::Tensor& piece, Activation activation) {
    switch (activation) {
        case Activation::none:
            break;
        case Activation::relu:
            piece.relu_();
            break;
        case Activation::gelu:
            at::gelu_out(piece, piece);
            break;
    }
}

// The dimension along which y's values lie next to each other: width when
// channels-first, channels when channels-last.
std::int64_t innerDimension(const at::Tensor& y) {
    return y.stride(3) == 1 ? 3 : 1;
}

// Whether writeFinished takes these: y a dense float [B, C, H, W] piece,
// channels-first or channels-last, a float region to write and a float
// residual view (or none) whose values run along the same dimension as y's,
// and an activation it applies itself.
bool finishedInOnePass(const at::Tensor& y, const at::Tensor& residual, const at::Tensor& region,
                       Activation activation) {
    if (activation == Activation::gelu || y.scalar_type() != at::kFloat || y.dim() != 4 ||
        !(y.is_contiguous() || y.is_contiguous(at::MemoryFormat::ChannelsLast))) {
        return false;
    }
    const std::int64_t inner = innerDimension(y);
    return region.scalar_type() == at::kFloat && region.stride(inner) == 1 &&
           (!residual.defined() ||
            (residual.scalar_type() == at::kFloat && residual.stride(inner) == 1));
}

// region = activation(y + residual) in one pass (see finishedInOnePass), the
// region's values along y's inner dimension contiguous too. A pass of
// libtorch's own for each of the sum, the activation and the copy into place
// read and wrote the piece three times; the values are the same.
void writeFinished(const at::Tensor& y, const at::Tensor& residual, const at::Tensor& region,
                   Activation activation) {
    const bool relu = activation == Activation::relu;
    const std::int64_t inner = innerDimension(y);
    // The other three dimensions, outermost first in y's memory.
    const std::array<std::int64_t, 3> outer =
        inner == 3 ? std::array<std::int64_t, 3>{0, 1, 2} : std::array<std::int64_t, 3>{0, 2, 3};
    const std::int64_t length = y.size(inner);
    const float* from = y.data_ptr<float>();
    float* to = region.data_ptr<float>();
    const float* add = residual.defined() ? residual.data_ptr<float>() : nullptr;
    auto offset = [&](const at::Tensor& t, std::int64_t i, std::int64_t j, std::int64_t k) {
        return i * t.stride(outer[0]) + j * t.stride(outer[1]) + k * t.stride(outer[2]);
    };
    for (std::int64_t i = 0; i < y.size(outer[0]); ++i) {
        for (std::int64_t j = 0; j < y.size(outer[1]); ++j) {
            for (std::int64_t k = 0; k < y.size(outer[2]); ++k) {
                const float* in = from + offset(y, i, j, k);
                float* out = to + offset(region, i, j, k);
                const float* plus = add == nullptr ? nullptr : add + offset(residual, i, j, k);
                for (std::int64_t n = 0; n < length; ++n) {
                    float v = plus == nullptr ? in[n] : in[n] + plus[n];
                    // relu as libtorch's: a NaN stays NaN.
                    if (relu) v = v < 0.0f ? 0.0f : v;
                    out[n] = v;
                }
            }
        }
    }
}

}  // namespace

at::Tensor activate(const at::Tensor& y, Activation activation) {
    switch (activation) {
        case Activation::none:
            return y;
        case Activation::relu:
            return at::relu(y);
        case Activation::gelu:
            return at::gelu(y);
    }
    return y;
}

namespace {

// What the pieces of a cut product or convolution read and write.
struct Operands {
    at::Tensor input, weight, bias, output;
    Activation activation = Activation::none;
};

// A cut product as a repeatable job, for the reason and on the terms of
// ConvolutionJob below: each piece is a block of the output, its rows of the
// input times a block of weight rows, made aside and copied into its place
// by the first run of it to finish.
class ProductJob final : public WorkerPool::Job, Operands {
  public:
    ProductJob(Operands operands, std::int64_t rowBlocks, std::int64_t columnBlocks)
        : Job(rowBlocks * columnBlocks, true),
          Operands(std::move(operands)),
          rowBlocks(rowBlocks),
          columnBlocks(columnBlocks) {}

  private:
    const std::int64_t rowBlocks, columnBlocks;

    void run(std::int64_t piece) override {
        const auto [first, last] = rangeOf(piece / columnBlocks, rowBlocks, output.size(0), 1);
        const auto [begin, end] =
            rangeOf(piece % columnBlocks, columnBlocks, output.size(1), columnQuantum);
        if (end <= begin || last <= first) {
            if (deliver(piece)) delivered(piece);
            return;
        }
        at::Tensor block = at::empty({last - first, end - begin}, at::kFloat);
        weightRowsProduct(block, input.narrow(0, first, last - first).contiguous(), weight, begin,
                          end);
        if (bias.defined()) block.add_(bias.narrow(0, begin, end - begin));
        finish(block, activation);
        if (!deliver(piece)) return;
        output.narrow(0, first, last - first).narrow(1, begin, end - begin).copy_(block);
        delivered(piece);
    }
};

}  // namespace

at::Tensor pooledLinear(const at::Tensor& x, const at::Tensor& weight, const at::Tensor& bias,
                        Activation activation, int threads) {
    const bool withBias = bias.defined();
    if (!pooledPlainFloat(x) || !pooledWeight(weight) || (withBias && !pooledPlainFloat(bias)) ||
        weight.dim() != 2 || x.dim() == 0 || x.size(-1) != weight.size(1)) {
        at::Tensor y = at::matmul(x, weight.to(x.scalar_type()).t());
        if (withBias) y = y + bias.to(y.scalar_type());
        return activate(y, activation);
    }
    const std::int64_t columns = weight.size(1), outputs = weight.size(0);
    at::Tensor input = x.reshape({-1, columns});
    const std::int64_t rows = input.size(0);
    std::vector<std::int64_t> shape = x.sizes().vec();
    shape.back() = outputs;
    at::Tensor output = at::empty({rows, outputs}, at::kFloat);
    const std::int64_t pieces = pieceCount(static_cast<double>(rows) * columns * outputs, threads);
    const auto [rowBlocks, columnBlocks] = productBlocks(rows, outputs, pieces);
    // Rows of a strided input (a convolution's overlapping frames) are
    // gathered by the piece that reads them, unless several pieces would
    // each gather the same rows.
    if (columnBlocks > 1 || rowBlocks * columnBlocks <= 1) input = input.contiguous();
    if (rowBlocks * columnBlocks <= 1) {
        weightRowsProduct(output, input, weight, 0, outputs);
        if (withBias) output.add_(bias);
        finish(output, activation);
        return output.view(shape);
    }
    tensorPool().run(std::make_shared<ProductJob>(Operands{input, weight, bias, output, activation},
                                                  rowBlocks, columnBlocks),
                     threads);
    return output.view(shape);
}

namespace {

// Whether libtorch 1.13 gives a float convolution of these operands, at one
// intra-op thread, to its blocked kernel (oneDNN) rather than to its own
// unfolding one: its own rule, so that the pieces of a cut convolution take
// the kernel the whole one would, whatever their size.
bool takesBlockedKernel(const at::Tensor& x, const at::Tensor& weight,
                        std::array<std::int64_t, 2> stride, std::int64_t groups) {
    if (!at::hasMKLDNN() || !at::globalContext().userEnabledMkldnn()) return false;
    const bool pointwise = weight.size(2) == 1 && weight.size(3) == 1;
    const bool strided = stride[0] != 1 || stride[1] != 1;
    if (pointwise && !strided && x.size(0) < 16) return false;
    return groups > 1 || (weight.size(2) > 3 && weight.size(3) > 3) || x.size(0) > 1 ||
           x.numel() > 20480;
}

// The padding each piece's convolution is given: its rows', and its
// columns' only when one band takes the whole width (narrower bands carry
// their halo and pad only where they meet an edge).
std::array<std::int64_t, 2> bandPadding(std::int64_t bands, std::array<std::int64_t, 2> padding) {
    return {padding[0], bands > 1 ? 0 : padding[1]};
}

// A cut convolution as a repeatable job: a worker the system deschedules in
// the middle of its piece would otherwise hold up the whole layer for the
// rest of another program's time slice, so the caller runs such a piece again
// itself and the first to finish writes it. The job owns every tensor its
// pieces read, as a late worker may still be reading them after the caller
// has returned.
class ConvolutionJob final : public WorkerPool::Job, Operands {
  public:
    using Pair = std::array<std::int64_t, 2>;
    // Batch items, bands of output columns, groups of output channels.
    struct Cut {
        std::int64_t items, bands, channelGroups;
    };
    // `kernels`: the blocked kernel's copies, one per channel group, or none.
    ConvolutionJob(Operands operands, at::Tensor residual, std::vector<at::Tensor> kernels, Cut cut,
                   Pair stride, Pair padding, std::int64_t groups)
        : Job(cut.items * cut.bands * cut.channelGroups, true),
          Operands(std::move(operands)),
          residual(std::move(residual)),
          kernels(std::move(kernels)),
          items(cut.items),
          bands(cut.bands),
          channelGroups(cut.channelGroups),
          groups(groups),
          stride(stride),
          padding(padding),
          layout(input.is_contiguous() ? at::MemoryFormat::Contiguous
                                       : at::MemoryFormat::ChannelsLast) {}

  private:
    const at::Tensor residual;
    const std::vector<at::Tensor> kernels;
    const std::int64_t items, bands, channelGroups, groups;
    const Pair stride, padding;
    const at::MemoryFormat layout;

    void run(std::int64_t piece) override {
        const std::int64_t batch = output.size(0), channels = output.size(1);
        const std::int64_t width = output.size(3), inputWidth = input.size(3);
        const std::int64_t kernelWidth = weight.size(3);
        const std::int64_t group = piece % channelGroups;
        const std::int64_t band = piece / channelGroups % bands;
        const std::int64_t item = piece / (channelGroups * bands);
        const auto [first, last] = rangeOf(item, items, batch, 1);
        const auto [from, to] = rangeOf(band, bands, width, 1);
        const auto [low, high] = rangeOf(group, channelGroups, channels, columnQuantum);
        if (last <= first || to <= from || high <= low) {
            if (deliver(piece)) delivered(piece);
            return;
        }
        // A band of the whole width leaves its edges to the kernel, as every
        // band leaves its rows: padded here, each of the audio front end's
        // eight batch items was a copy of 6 MB at once.
        at::Tensor source = input.narrow(0, first, last - first);
        if (bands > 1) {
            const std::int64_t begin = from * stride[1] - padding[1];
            const std::int64_t end = begin + (to - from - 1) * stride[1] + kernelWidth;
            const std::int64_t inside = std::clamp<std::int64_t>(begin, 0, inputWidth);
            const std::int64_t stop = std::clamp<std::int64_t>(end, inside, inputWidth);
            source = source.narrow(3, inside, stop - inside);
            if (inside > begin || end > stop) {
                source = at::constant_pad_nd(source, {inside - begin, end - stop});
            }
        }
        const Pair edges = bandPadding(bands, padding);
        // A channels-last band as one dense block, as the whole input was.
        if (layout == at::MemoryFormat::ChannelsLast) source = source.contiguous(layout);
        const at::Tensor kernel = channelGroups > 1 ? weight.narrow(0, low, high - low) : weight;
        const at::Tensor offset =
            bias.defined() && channelGroups > 1 ? bias.narrow(0, low, high - low) : bias;
        at::Tensor y = !kernels.empty()
                           ? at::mkldnn_convolution(source.contiguous(),
                                                    kernels[static_cast<std::size_t>(group)],
                                                    offset, {edges[0], edges[1]},
                                                    {stride[0], stride[1]}, {1, 1}, groups)
                           : at::conv2d(source, kernel, offset, {stride[0], stride[1]},
                                        {edges[0], edges[1]}, {1, 1}, groups);
        auto region = [&](const at::Tensor& t) {
            return t.narrow(0, first, last - first)
                .narrow(1, low, high - low)
                .narrow(3, from, to - from);
        };
        const at::Tensor added = residual.defined() ? region(residual) : at::Tensor();
        const bool fused = finishedInOnePass(y, added, region(output), activation);
        if (!fused) {
            if (added.defined()) y.add_(added);
            finish(y, activation);
        }
        if (!deliver(piece)) return;
        if (fused) {
            writeFinished(y, added, region(output), activation);
        } else {
            region(output).copy_(y);
        }
        delivered(piece);
    }
};

at::Tensor convolution(const at::Tensor& x, const at::Tensor& givenWeight, const at::Tensor& bias,
                       std::array<std::int64_t, 2> stride, std::array<std::int64_t, 2> padding,
                       std::int64_t groups, Activation activation, const at::Tensor& residual,
                       int threads, const ConvolutionWeights* prepared,
                       ConvolutionLayout requested) {
    // Weights stored channels-last and passed as a permuted view look
    // channels-last to libtorch, which then makes the whole convolution
    // channels-last: it reorders the input to match, and its output, whose
    // bias, residual and copy into place then stride across channels, took
    // up to twice the time of the same convolution on channels-first weights.
    const at::Tensor weight = givenWeight.contiguous();
    const bool withBias = bias.defined();
    if (x.dim() != 4 || weight.dim() != 4 || groups < 1) {
        platform::programmingError(
            "pooledConv2d: wants [B, C, H, W] input and [O, C, kH, kW] "
            "weights");
    }
    const std::int64_t batch = x.size(0), channels = weight.size(0);
    const std::int64_t kernelHeight = weight.size(2), kernelWidth = weight.size(3);
    const std::int64_t height = (x.size(2) + 2 * padding[0] - kernelHeight) / stride[0] + 1;
    const std::int64_t width = (x.size(3) + 2 * padding[1] - kernelWidth) / stride[1] + 1;
    if (residual.defined() &&
        residual.sizes() != at::IntArrayRef({batch, channels, height, width})) {
        platform::programmingError("pooledConv2d: the residual is not of the output's shape");
    }
    const double macs = static_cast<double>(batch) * channels * weight.size(1) * kernelHeight *
                        kernelWidth * static_cast<double>(std::max<std::int64_t>(height, 0)) *
                        static_cast<double>(std::max<std::int64_t>(width, 0));
    const std::int64_t wanted = pieceCount(macs, threads);
    const bool plain = pooledPlainFloat(x) && pooledPlainFloat(weight) &&
                       (!withBias || pooledPlainFloat(bias)) && height >= 1 && width >= 1;
    // Channels-last runs through the pieces and the output when asked for;
    // the blocked kernel's copies are made for channels-first input only.
    const at::MemoryFormat layout = requested == ConvolutionLayout::channelsLast
                                        ? at::MemoryFormat::ChannelsLast
                                        : at::MemoryFormat::Contiguous;
    const bool blocked = prepared != nullptr && plain && weight.numel() >= smallestBlockedWeight &&
                         layout == at::MemoryFormat::Contiguous &&
                         takesBlockedKernel(x, weight, stride, groups);
    if (wanted <= 1 || !plain) {
        at::Tensor y =
            at::conv2d(layout == at::MemoryFormat::ChannelsLast ? x.contiguous(layout) : x, weight,
                       bias, {stride[0], stride[1]}, {padding[0], padding[1]}, {1, 1}, groups);
        if (plain && finishedInOnePass(y, residual, y, activation)) {
            writeFinished(y, residual, y, activation);
            return y;
        }
        if (residual.defined()) y = y + residual;
        return activate(y, activation);
    }

    // Pieces: batch items first; then bands of output columns, as many as
    // stay at least `narrowestBand` wide; then groups of output channels.
    const std::int64_t items = std::min(batch, wanted);
    const std::int64_t perItem = (wanted + items - 1) / items;
    const std::int64_t bands = std::clamp<std::int64_t>(std::min(perItem, width / narrowestBand), 1,
                                                        std::max<std::int64_t>(width, 1));
    const std::int64_t channelGroups =
        groups == 1 ? std::clamp<std::int64_t>((perItem + bands - 1) / bands, 1,
                                               (channels + columnQuantum - 1) / columnQuantum)
                    : 1;
    // Each band reads its columns and halo straight from the input and pads
    // only where it meets an edge: padding the whole input first would be a
    // copy of all of it on the calling thread before any piece starts.
    const at::Tensor input = x.contiguous(layout);
    at::Tensor output = at::empty({batch, channels, height, width},
                                  at::TensorOptions(at::kFloat).memory_format(layout));
    // The blocked kernel's copies of each group's weights, made before any
    // piece starts; the bands pad their columns themselves. (A convolution
    // left whole reorders its weights once a call, which on one thread its
    // arithmetic dwarfs, and measured no faster from the copies.)
    std::vector<at::Tensor> kernels;
    if (blocked) {
        std::vector<ConvolutionWeights::Range> ranges;
        for (std::int64_t group = 0; group < channelGroups; ++group) {
            const auto [low, high] = rangeOf(group, channelGroups, channels, columnQuantum);
            ranges.push_back({low, std::max(low, high)});
        }
        kernels = prepared->blocked(weight, ranges, bandPadding(bands, padding), stride, groups);
    }
    tensorPool().run(
        std::make_shared<ConvolutionJob>(
            Operands{input, weight, bias, output, activation}, residual, std::move(kernels),
            ConvolutionJob::Cut{items, bands, channelGroups}, stride, padding, groups),
        threads);
    return output;
}

}  // namespace

at::Tensor pooledConv2d(const at::Tensor& x, const at::Tensor& weight, const at::Tensor& bias,
                        std::array<std::int64_t, 2> stride, std::array<std::int64_t, 2> padding,
                        std::int64_t groups, Activation activation, const at::Tensor& residual,
                        int threads, ConvolutionLayout layout) {
    return convolution(x, weight, bias, stride, padding, groups, activation, residual, threads,
                       nullptr, layout);
}

namespace {

// Inference tensors keep no version counter, and nothing changes them.
std::int64_t versionOf(const at::Tensor& t) {
    return t.is_inference() ? 0 : static_cast<std::int64_t>(t._version());
}

}  // namespace

at::Tensor ConvolutionWeights::channelsFirst(const at::Tensor& stored) const {
    const std::lock_guard lock(mutex_);
    if (!source_.defined() || !source_.is_same(stored) || versionOf(stored) != version_) {
        weights_ = stored.permute({0, 3, 1, 2}).contiguous();
        source_ = stored;
        version_ = versionOf(stored);
        winograd_ = {};
        packed_ = at::Tensor();
        blocked_.clear();
    }
    return weights_;
}

at::Tensor ConvolutionWeights::winograd(const at::Tensor& stored, std::int64_t tileSize) const {
    const at::Tensor weight = channelsFirst(stored);
    const std::lock_guard lock(mutex_);
    // Changed again by another thread meanwhile: made for this call only.
    if (!weights_.is_same(weight)) return winogradFilters(weight, tileSize);
    at::Tensor& kept = winograd_[tileSize == 2 ? 0 : 1];
    if (!kept.defined()) kept = winogradFilters(weight, tileSize);
    return kept;
}

at::Tensor ConvolutionWeights::packed(const at::Tensor& stored) const {
    const at::Tensor weight = channelsFirst(stored);
    const std::lock_guard lock(mutex_);
    if (!weights_.is_same(weight)) return packedConvolutionWeights(weight);
    if (!packed_.defined()) packed_ = packedConvolutionWeights(weight);
    return packed_;
}

at::Tensor ConvolutionWeights::convolve(const at::Tensor& stored, const at::Tensor& x,
                                        const at::Tensor& bias, Pair stride, Pair padding,
                                        std::int64_t groups, Activation activation,
                                        const at::Tensor& residual, int threads,
                                        ConvolutionLayout layout,
                                        ConvolutionAlgorithm algorithm) const {
    const bool winogradShape = stored.dim() == 4 && stored.size(1) == 3 && stored.size(2) == 3 &&
                               stride == Pair{1, 1} && padding == Pair{1, 1} && groups == 1 &&
                               x.dim() == 4 && x.size(1) == stored.size(3);
    const auto plain = [](const at::Tensor& t) { return !t.defined() || pooledPlainFloat(t); };
    if (algorithm != ConvolutionAlgorithm::direct && winogradShape && pooledPlainFloat(x) &&
        pooledPlainFloat(stored) && plain(bias) && plain(residual) &&
        activation != Activation::gelu) {
        const std::int64_t tileSize = algorithm == ConvolutionAlgorithm::winograd2x2 ? 2 : 4;
        return winogradConv2d(x, winograd(stored, tileSize), stored.size(0), bias, activation,
                              residual, threads, layout);
    }
    if (layout == ConvolutionLayout::channelsLast && groups == 1 && stored.dim() == 4 &&
        x.dim() == 4 && x.size(1) == stored.size(3) && pooledPlainFloat(x) &&
        pooledPlainFloat(stored) && plain(bias) && plain(residual) &&
        activation != Activation::gelu) {
        return packedConv2d(x, packed(stored), stored.size(0), bias, stride, padding, activation,
                            residual, threads);
    }
    return convolution(x, channelsFirst(stored), bias, stride, padding, groups, activation,
                       residual, threads, this, layout);
}

std::vector<at::Tensor> ConvolutionWeights::blocked(const at::Tensor& weight,
                                                    const std::vector<Range>& ranges, Pair padding,
                                                    Pair stride, std::int64_t groups) const {
    std::vector<std::int64_t> key{padding[0], padding[1], stride[0], stride[1], groups};
    for (const Range& range : ranges) {
        key.push_back(range.low);
        key.push_back(range.high);
    }
    auto make = [&] {
        std::vector<at::Tensor> kernels;
        for (const Range& range : ranges) {
            kernels.push_back(at::mkldnn_reorder_conv2d_weight(
                weight.narrow(0, range.low, range.high - range.low).contiguous().to_mkldnn(),
                {padding[0], padding[1]}, {stride[0], stride[1]}, {1, 1}, groups));
        }
        return kernels;
    };
    const std::lock_guard lock(mutex_);
    // Only the channels-first copy this object made is kept track of.
    if (!weights_.defined() || !weights_.is_same(weight)) return make();
    for (const Blocked& set : blocked_) {
        if (set.key == key) return set.kernels;
    }
    Blocked set{std::move(key), make()};
    // A few ways of cutting at most: the thread count rarely changes.
    constexpr std::size_t kept = 4;
    if (blocked_.size() >= kept) blocked_.erase(blocked_.begin());
    blocked_.push_back(std::move(set));
    return blocked_.back().kernels;
}

void ConvolutionWeights::clearBlocked() const {
    const std::lock_guard lock(mutex_);
    blocked_.clear();
}

void ConvolutionWeights::clear() {
    const std::lock_guard lock(mutex_);
    source_ = at::Tensor();
    weights_ = at::Tensor();
    winograd_ = {};
    packed_ = at::Tensor();
    blocked_.clear();
}

}  // namespace MLXCommon
