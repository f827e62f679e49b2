#include "ZadidiRIR/FrontEndConvolution.h"

#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"

#include <ATen/ATen.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ZadidiRIR {

namespace {

constexpr int lanes = 8;
constexpr int panelWidth = 2 * lanes;  // outputs of a packed panel
constexpr int pool = 3;

// Eight floats, read and written unaligned: one AVX2 register.
typedef float Vector __attribute__((vector_size(lanes * sizeof(float)), aligned(sizeof(float))));
typedef int Integers __attribute__((vector_size(lanes * sizeof(int)), aligned(sizeof(int))));

// What every band of a convolution reads and writes.
struct Operands {
    const float* x;  // frame t starts at x + t * frameStep
    std::int64_t frameStep;
    int taps;             // kernel x channels values per frame, contiguous
    const float* panels;  // [panel][tap][panelWidth]
    const float* bias;    // padded to whole panels
    int outputs, padded;
    bool rectify;
    float* out;  // [pooled frames][outputs]
};

// |v| in place: the sign bit cleared.
inline __attribute__((always_inline)) void rectifyInPlace(Vector& v) {
    Integers bits;
    std::memcpy(&bits, &v, sizeof v);
    bits &= 0x7fffffff;
    std::memcpy(&v, &bits, sizeof v);
}

inline __attribute__((always_inline)) void load(Vector& v, const float* from) {
    std::memcpy(&v, from, sizeof v);
}

inline __attribute__((always_inline)) void store(float* to, const Vector& v) {
    std::memcpy(to, &v, sizeof v);
}

// F / 3 pooled frames of one panel: the 2F accumulators of F frames stay in
// registers while the taps stream past, each weight read once for all F
// frames.
template <int F>
inline __attribute__((always_inline)) void tile(const float* __restrict w, int taps,
                                                const float* __restrict bias,
                                                const float* __restrict x, std::int64_t frameStep,
                                                bool rectify, float* __restrict out, int outStride,
                                                int valid) {
    Vector acc[F][2];
    Vector low, high;
    load(low, bias);
    load(high, bias + lanes);
    for (int f = 0; f < F; ++f) {
        acc[f][0] = low;
        acc[f][1] = high;
    }
    for (int i = 0; i < taps; ++i) {
        load(low, w + static_cast<std::ptrdiff_t>(i) * panelWidth);
        load(high, w + static_cast<std::ptrdiff_t>(i) * panelWidth + lanes);
        for (int f = 0; f < F; ++f) {
            const float xi = x[f * frameStep + i];
            acc[f][0] += low * xi;
            acc[f][1] += high * xi;
        }
    }
    if (rectify) {
        for (int f = 0; f < F; ++f) {
            rectifyInPlace(acc[f][0]);
            rectifyInPlace(acc[f][1]);
        }
    }
    for (int q = 0; q < F / pool; ++q) {
        float kept[panelWidth];
        for (int v = 0; v < 2; ++v) {
            Vector m = acc[pool * q][v];
            for (int k = 1; k < pool; ++k) m = acc[pool * q + k][v] > m ? acc[pool * q + k][v] : m;
            store(kept + v * lanes, m);
        }
        std::copy_n(kept, valid, out + static_cast<std::ptrdiff_t>(q) * outStride);
    }
}

// Pooled frames [first, last) of every panel, two at a time.
inline __attribute__((always_inline)) void band(const Operands& o, std::int64_t first,
                                                std::int64_t last) {
    const int taps = o.taps, outputs = o.outputs;
    const std::int64_t step = o.frameStep;
    for (int j = 0; j < o.padded; j += panelWidth) {
        const float* w = o.panels + static_cast<std::ptrdiff_t>(j) * taps;
        const int valid = std::min(panelWidth, outputs - j);
        std::int64_t p = first;
        for (; p + 2 <= last; p += 2) {
            tile<2 * pool>(w, taps, o.bias + j, o.x + pool * p * step, step, o.rectify,
                           o.out + p * outputs + j, outputs, valid);
        }
        if (p < last) {
            tile<pool>(w, taps, o.bias + j, o.x + pool * p * step, step, o.rectify,
                       o.out + p * outputs + j, outputs, valid);
        }
    }
}

// AVX2 with multiply-adds: six frames of a panel are 12 accumulators beside
// its two weight registers and a frame's input.
__attribute__((target("arch=x86-64-v3"))) void bandWithFusedSums(const Operands& o,
                                                                 std::int64_t first,
                                                                 std::int64_t last) {
    band(o, first, last);
}

void bandBaseline(const Operands& o, std::int64_t first, std::int64_t last) {
    band(o, first, last);
}

using Band = void (*)(const Operands&, std::int64_t, std::int64_t);

Band chosenBand() {
    if (__builtin_cpu_supports("x86-64-v3")) return bandWithFusedSums;
    return bandBaseline;
}

}  // namespace

at::Tensor convolveAndPool(const at::Tensor& x, const at::Tensor& weight, const at::Tensor& bias,
                           std::int64_t stride, bool rectify, int threads) {
    const at::Tensor input = x.to(at::kFloat).contiguous();
    const std::int64_t length = input.size(0), channels = input.size(1);
    const auto outputs = static_cast<int>(weight.size(0));
    const std::int64_t kernel = weight.size(1);
    const std::int64_t frames = length < kernel ? 0 : (length - kernel) / stride + 1;
    const std::int64_t pooled = frames < pool ? 0 : (frames - pool) / pool + 1;
    at::Tensor out = at::empty({pooled, outputs}, input.options());
    if (pooled == 0) return out;

    // Weights as panels of contiguous outputs for each tap, zeros past the
    // last output.
    const auto taps = static_cast<int>(kernel * channels);
    const int padded = (outputs + panelWidth - 1) / panelWidth * panelWidth;
    const at::Tensor rows = weight.to(at::kFloat).reshape({outputs, taps}).contiguous();
    std::vector<float> panels(static_cast<std::size_t>(padded) * taps, 0.0f);
    std::vector<float> paddedBias(static_cast<std::size_t>(padded), 0.0f);
    const float* source = rows.data_ptr<float>();
    for (int o = 0; o < outputs; ++o) {
        float* panel =
            panels.data() + static_cast<std::ptrdiff_t>(o / panelWidth) * panelWidth * taps;
        for (int i = 0; i < taps; ++i)
            panel[static_cast<std::ptrdiff_t>(i) * panelWidth + o % panelWidth] =
                source[static_cast<std::ptrdiff_t>(o) * taps + i];
    }
    const at::Tensor b = bias.to(at::kFloat).contiguous();
    std::copy_n(b.data_ptr<float>(), outputs, paddedBias.begin());

    const Operands operands{input.data_ptr<float>(), stride * channels, taps,   panels.data(),
                            paddedBias.data(),       outputs,           padded, rectify,
                            out.data_ptr<float>()};
    static const Band chosen = chosenBand();
    // Bands of whole pairs of pooled frames, several a thread, so that one
    // the system holds up leaves the rest to the others; a small convolution
    // stays on the calling thread.
    const double work = static_cast<double>(pooled) * pool * taps * padded;
    const std::int64_t pairs = (pooled + 1) / 2;
    const std::int64_t bands =
        threads <= 1 || work < 4e6 ? 1 : std::min<std::int64_t>(4 * threads, pairs);
    if (bands == 1) {
        chosen(operands, 0, pooled);
        return out;
    }
    MLXCommon::tensorPool().run(bands, threads, [&](std::int64_t piece) {
        const std::int64_t first = std::min(pooled, 2 * (pairs * piece / bands));
        const std::int64_t last = std::min(pooled, 2 * (pairs * (piece + 1) / bands));
        chosen(operands, first, last);
    });
    return out;
}

namespace {

// Channels whose sums one piece of the statistics keeps in registers.
constexpr int channelBlock = 8;
// Below this many values a normalisation stays on the calling thread.
constexpr std::int64_t sharedNormalisation = 32768;

// The mean and population variance of `width` channels from `first` on, each
// summed in double in frame order: the same sums whichever piece takes them.
template <int width>
[[gnu::always_inline]] inline void blockStatistics(const float* v, std::int64_t length,
                                                   std::int64_t channels, std::int64_t first,
                                                   double* mean, double* variance) {
    double sum[width] = {};
    for (std::int64_t t = 0; t < length; ++t) {
        const float* row = v + t * channels + first;
        for (int c = 0; c < width; ++c) sum[c] += row[c];
    }
    double centre[width], squares[width] = {};
    for (int c = 0; c < width; ++c) centre[c] = sum[c] / static_cast<double>(length);
    for (std::int64_t t = 0; t < length; ++t) {
        const float* row = v + t * channels + first;
        for (int c = 0; c < width; ++c) {
            const double d = row[c] - centre[c];
            squares[c] += d * d;
        }
    }
    for (int c = 0; c < width; ++c) {
        mean[first + c] = centre[c];
        variance[first + c] = squares[c];
    }
}

// blockStatistics<count> for a count of channels up to `width`.
template <int width>
void blockStatisticsOf(int count, const float* v, std::int64_t length, std::int64_t channels,
                       std::int64_t first, double* mean, double* variance) {
    if constexpr (width > 1) {
        if (count < width) {
            blockStatisticsOf<width - 1>(count, v, length, channels, first, mean, variance);
            return;
        }
    }
    blockStatistics<width>(v, length, channels, first, mean, variance);
}

}  // namespace

void normaliseChannels(at::Tensor& y, const at::Tensor& weight, const at::Tensor& bias, bool leaky,
                       int threads) {
    const std::int64_t length = y.size(0), channels = y.size(1);
    if (length == 0) return;
    float* v = y.data_ptr<float>();
    if (length * channels < sharedNormalisation) threads = 1;
    // Sums in double: a channel's 160000 samples in float would lose the
    // mean's last digits. Each block of channels sums over all frames, so the
    // blocks share the threads without changing a digit.
    std::vector<double> mean(static_cast<std::size_t>(channels));
    std::vector<double> variance(static_cast<std::size_t>(channels));
    const std::int64_t blocks = (channels + channelBlock - 1) / channelBlock;
    MLXCommon::tensorPool().run(blocks, threads, [&](std::int64_t block) {
        const std::int64_t first = block * channelBlock;
        blockStatisticsOf<channelBlock>(
            static_cast<int>(std::min<std::int64_t>(channelBlock, channels - first)), v, length,
            channels, first, mean.data(), variance.data());
    });
    const at::Tensor w = weight.to(at::kFloat).contiguous(), b = bias.to(at::kFloat).contiguous();
    std::vector<float> scale(static_cast<std::size_t>(channels)),
        shift(static_cast<std::size_t>(channels)), centre(static_cast<std::size_t>(channels));
    for (std::int64_t c = 0; c < channels; ++c) {
        const double s =
            w.data_ptr<float>()[c] / std::sqrt(variance[c] / static_cast<double>(length) + 1e-5);
        scale[c] = static_cast<float>(s);
        centre[c] = static_cast<float>(mean[c]);
        shift[c] = b.data_ptr<float>()[c];
    }
    // Then bands of frames, each value on its own.
    const std::int64_t bands = threads <= 1 ? 1 : std::min<std::int64_t>(4 * threads, length);
    MLXCommon::tensorPool().run(bands, threads, [&](std::int64_t band) {
        const std::int64_t from = length * band / bands, to = length * (band + 1) / bands;
        for (std::int64_t t = from; t < to; ++t) {
            float* row = v + t * channels;
            for (std::int64_t c = 0; c < channels; ++c) {
                const float n = (row[c] - centre[c]) * scale[c] + shift[c];
                row[c] = leaky ? std::max(n, 0.01f * n) : n;
            }
        }
    });
}

}  // namespace ZadidiRIR
