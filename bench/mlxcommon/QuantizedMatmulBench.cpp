// Quantized matrix-vector products at decoder sizes, measured against memory
// rather than cache: every product reads its weights from a different place
// in an arena larger than the last-level cache, and each figure sits beside
// the read bandwidth measured just before it (a read-only pass over the same
// arena on the same number of threads). Rounds are interleaved and medians
// reported, so a machine shared with other work still gives stable shares.
//
// Shapes (activations x rows x columns of the weight, 4 and 8 bits, group
// 64, bfloat16 scales): 1x1024x3072, 1x3072x1024, the tied output head
// 1x1024x151936, the projections of a 28-layer 0.6B decoder step (q, k,
// v, o, gate, up, down) one product each, then as the decoder reads them,
// the projections of one input joined (q k v, o, gate up, down), and those
// with the head. Then the crossover between the row kernels and the blocked
// path over the number of rows of activations.
//
// Then the fixed costs: one job of empty chunks on each thread count, and a
// product too small to be split (1x32x1024, 8 bits), which is all overhead.
//
// Usage: mlxcommon_bench [rounds, default 5] [arena MiB, default 2048]
//                        [thread counts, default 1,8]
//                        [kernels, default the one the dispatch picks; or a
//                         list of portable, avx2, avx512, avx512vnni,
//                         avxvnni, avx2integer]

#include "MLXCommon/Quantization.h"
#include "MLXCommon/QuantizedProduct.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"
#include "ProductBenchSupport.h"

#include <ATen/ATen.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace MLXCommon;
using mlxcommon_bench::Clock;

constexpr int groupSize = 64;

using mlxcommon_bench::median;
using mlxcommon_bench::secondsSince;

// Random packed words and random scales and offsets; every bit pattern is a
// valid quantized value at 4 and 8 bits.
class Arena {
  public:
    explicit Arena(std::size_t bytes)
        : words_(bytes / 8), scales_(bytes / 8 / sizeof(std::uint16_t)) {
        std::mt19937_64 random(7);
        for (auto& w : words_) w = random();
        // bfloat16 values of magnitude 1e-3 ... 1e-2, either sign.
        std::uniform_real_distribution<float> magnitude(1e-3f, 1e-2f);
        for (auto& s : scales_) {
            const float value = (random() & 1 ? 1.0f : -1.0f) * magnitude(random);
            std::uint32_t bits;
            std::memcpy(&bits, &value, 4);
            s = static_cast<std::uint16_t>(bits >> 16);
        }
    }

    // The next matrix of rows x columns at `bits`, placed after the previous
    // one and wrapping around at the end of the arena.
    const QuantizedTensor& next(std::int64_t rows, std::int64_t columns, int bits) {
        const std::size_t weightBytes = static_cast<std::size_t>(rows * columns * bits / 8);
        const std::size_t scaleCount = static_cast<std::size_t>(rows * columns / groupSize);
        // Wrapping around only helps a matrix the arena can hold at all.
        if (weightBytes > bytes() || 2 * scaleCount > scales_.size())
            mlxcommon_bench::arenaTooSmall(bytes(), weightBytes, rows, columns);
        if (weightOffset_ + weightBytes > bytes()) weightOffset_ = 0;
        if (scaleOffset_ + 2 * scaleCount > scales_.size()) scaleOffset_ = 0;
        auto* words = reinterpret_cast<std::uint8_t*>(words_.data()) + weightOffset_;
        std::uint16_t* scales = scales_.data() + scaleOffset_;
        // A model's weights are tensors made once: the views are kept, so
        // that making them is not timed as part of the products.
        auto [view, made] = views_.try_emplace({weightOffset_, scaleOffset_, rows, columns, bits});
        weightOffset_ += (weightBytes + 63) / 64 * 64;
        scaleOffset_ += (2 * scaleCount + 31) / 32 * 32;
        if (made) {
            const std::int64_t groups = columns / groupSize;
            view->second =
                QuantizedTensor{at::from_blob(words, {rows, columns * bits / 32}, at::kInt),
                                at::from_blob(scales, {rows, groups}, at::kBFloat16),
                                at::from_blob(scales + scaleCount, {rows, groups}, at::kBFloat16)};
        }
        return view->second;
    }

    std::size_t bytes() const { return words_.size() * 8; }
    const std::uint64_t* data() const { return words_.data(); }

  private:
    std::vector<std::uint64_t> words_;
    std::vector<std::uint16_t> scales_;
    std::size_t weightOffset_ = 0;
    std::size_t scaleOffset_ = 0;
    std::map<std::tuple<std::size_t, std::size_t, std::int64_t, std::int64_t, int>, QuantizedTensor>
        views_;
};

using mlxcommon_bench::readBandwidth;

using mlxcommon_bench::decoderStack;
using mlxcommon_bench::Matrix;

struct Case {
    std::string name;
    std::vector<Matrix> matrices;
};

double weightBytes(const std::vector<Matrix>& matrices, int bits) {
    double bytes = 0;
    for (const Matrix& m : matrices) {
        bytes += static_cast<double>(m.rows) * m.columns * bits / 8.0 +
                 2.0 * 2.0 * static_cast<double>(m.rows) * m.columns / groupSize;
    }
    return bytes;
}

// Seconds per pass over the case's matrices (one product each, one row of
// activations), each product on weights the previous passes did not touch.
double timePass(
    Arena& arena, const Case& c, int bits, std::int64_t activationRows,
    const std::function<at::Tensor(const at::Tensor&, const QuantizedTensor&)>& product) {
    std::map<std::int64_t, at::Tensor> inputs;
    for (const Matrix& m : c.matrices) {
        if (!inputs.count(m.columns)) inputs[m.columns] = at::randn({activationRows, m.columns});
    }
    auto pass = [&] {
        for (const Matrix& m : c.matrices) {
            const QuantizedTensor& w = arena.next(m.rows, m.columns, bits);
            at::Tensor y = product(inputs[m.columns], w);
            if (y.numel() == 0) std::abort();
        }
    };
    return mlxcommon_bench::secondsPerPass(pass);
}

// The kernels to measure: "dispatch" is the public product, the others the
// row kernels asked for by name on the configured thread count.
std::vector<std::string> kernelNames(const char* list) {
    std::vector<std::string> names;
    for (const char* p = list ? list : "dispatch"; *p;) {
        const char* end = p;
        while (*end && *end != ',') ++end;
        names.emplace_back(p, end);
        p = *end ? end + 1 : end;
    }
    return names;
}

std::optional<QuantizedKernel> kernelNamed(const std::string& name) {
    if (name == "portable") return QuantizedKernel::portable;
    if (name == "avx2") return QuantizedKernel::avx2;
    if (name == "avx512") return QuantizedKernel::avx512;
    if (name == "avx512vnni") return QuantizedKernel::avx512vnni;
    if (name == "avxvnni") return QuantizedKernel::avxvnni;
    if (name == "avx2integer") return QuantizedKernel::avx2integer;
    return std::nullopt;
}

at::Tensor product(const at::Tensor& x, const QuantizedTensor& w, int bits,
                   std::optional<QuantizedKernel> kernel) {
    if (!kernel) return quantizedMatmul(x, w.weight, w.scales, w.biases, groupSize, bits);
    return quantizedRowProduct(x, w.weight, w.scales, w.biases, groupSize, bits, *kernel,
                               tensorThreads());
}

// Microseconds per job of `chunks` empty chunks on `threads` threads: what
// the pool adds to every product, whatever its size.
double poolMicroseconds(int threads, std::int64_t chunks) {
    std::atomic<std::int64_t> sink{0};
    const double seconds = mlxcommon_bench::secondsPerPass([&] {
        for (int job = 0; job < 1000; ++job) {
            WorkerPool::shared().run(chunks, threads, [&](std::int64_t chunk) {
                sink.fetch_add(chunk, std::memory_order_relaxed);
            });
        }
    });
    return seconds * 1e3;
}

// Microseconds per product of 1x32x1024 at 8 bits, the same weights every
// time: what a product costs beside its weights.
double tinyProductMicroseconds() {
    const QuantizedTensor w = quantize(at::randn({32, 1024}), groupSize, 8);
    const at::Tensor x = at::randn({1, 1024});
    const double seconds = mlxcommon_bench::secondsPerPass([&] {
        for (int product = 0; product < 1000; ++product) {
            if (quantizedMatmul(x, w.weight, w.scales, w.biases, groupSize, 8).numel() == 0) {
                std::abort();
            }
        }
    });
    return seconds * 1e3;
}

using mlxcommon_bench::Figures;

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::size_t arenaMiB = argc > 2 ? static_cast<std::size_t>(std::atoll(argv[2])) : 2048;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    at::manual_seed(1);
    Arena arena(arenaMiB << 20);

    const std::vector<Matrix> stack = decoderStack();
    std::vector<Matrix> stackAndHead = decoderStack(true);
    stackAndHead.push_back({151936, 1024});
    const std::vector<Case> cases = {
        {"1x1024x3072", {{3072, 1024}}},          {"1x3072x1024", {{1024, 3072}}},
        {"1x1024x151936 head", {{151936, 1024}}}, {"28-layer stack", stack},
        {"stack, joined", decoderStack(true)},    {"stack + head", stackAndHead}};
    const std::vector<int> threadCounts =
        mlxcommon_bench::threadCounts(argc > 3 ? argv[3] : nullptr, {1, 8});
    const int widths[] = {8, 4};
    const std::vector<std::string> kernels = kernelNames(argc > 4 ? argv[4] : nullptr);
    for (const std::string& name : kernels) {
        if (name != "dispatch" && (!kernelNamed(name) || !isAvailable(*kernelNamed(name)))) {
            std::fprintf(stderr, "kernel %s is not known or not available here\n", name.c_str());
            return 1;
        }
    }

    std::printf("arena %zu MiB, %d interleaved rounds, hardware threads %u\n", arenaMiB, rounds,
                std::thread::hardware_concurrency());
    std::map<std::string, Figures> figures;
    const std::int64_t activationRows[] = {1, 2, 4, 8, 16, 32, 64, 128};
    std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> crossover;
    auto key = [](const std::string& kernel, const Case& c, int bits, int threads) {
        return kernel + "|" + c.name + "|" + std::to_string(bits) + "|" + std::to_string(threads);
    };
    const std::int64_t poolChunks[] = {8, 64};
    std::map<std::string, std::vector<double>> pool;
    std::vector<double> tiny;
    for (int round = 0; round < rounds; ++round) {
        for (int threads : threadCounts) {
            configureTensorThreads(threads);
            for (const Case& c : cases) {
                for (int bits : widths) {
                    for (const std::string& kernel : kernels) {
                        const double bandwidth = readBandwidth(arena, threads);
                        const double seconds =
                            timePass(arena, c, bits, 1,
                                     [bits, k = kernelNamed(kernel)](const at::Tensor& x,
                                                                     const QuantizedTensor& w) {
                                         return product(x, w, bits, k);
                                     });
                        const double rate = weightBytes(c.matrices, bits) / seconds;
                        Figures& f = figures[key(kernel, c, bits, threads)];
                        f.ms.push_back(seconds * 1e3);
                        f.gbps.push_back(rate * 1e-9);
                        f.bandwidth.push_back(bandwidth * 1e-9);
                        f.share.push_back(rate / bandwidth);
                    }
                }
            }
            for (std::int64_t chunks : poolChunks) {
                pool[std::to_string(threads) + "|" + std::to_string(chunks)].push_back(
                    poolMicroseconds(threads, chunks));
            }
            if (threads == threadCounts.front()) tiny.push_back(tinyProductMicroseconds());
        }
        // Crossover: the row kernels on the last thread count and the blocked
        // path (one thread) over the number of rows of activations.
        const int crossoverThreads = threadCounts.back();
        configureTensorThreads(crossoverThreads);
        const Case wide{"1024x3072", {{3072, 1024}}};
        for (int bits : widths) {
            for (std::int64_t m : activationRows) {
                const double rowSeconds = timePass(
                    arena, wide, bits, m,
                    [bits, crossoverThreads](const at::Tensor& x, const QuantizedTensor& w) {
                        return quantizedRowProduct(x, w.weight, w.scales, w.biases, groupSize, bits,
                                                   fastestQuantizedKernel(), crossoverThreads);
                    });
                const double blockSeconds = timePass(
                    arena, wide, bits, m, [bits](const at::Tensor& x, const QuantizedTensor& w) {
                        return quantizedBlockProduct(x, w.weight, w.scales, w.biases, groupSize,
                                                     bits);
                    });
                const std::string k = std::to_string(bits) + "|" + std::to_string(m);
                crossover[k].first.push_back(rowSeconds * 1e3);
                crossover[k].second.push_back(blockSeconds * 1e3);
            }
        }
        std::printf("round %d of %d done\n", round + 1, rounds);
    }

    std::printf("\n%-20s %4s %7s %-8s %10s %12s %12s %7s\n", "shape", "bits", "threads", "kernel",
                "ms", "weights GB/s", "read GB/s", "share");
    for (const Case& c : cases) {
        for (int bits : widths) {
            for (int threads : threadCounts) {
                for (const std::string& kernel : kernels) {
                    const Figures& f = figures[key(kernel, c, bits, threads)];
                    std::printf("%-20s %4d %7d %-8s %10.3f %12.2f %12.2f %6.0f%%\n", c.name.c_str(),
                                bits, threads, kernel.c_str(), median(f.ms), median(f.gbps),
                                median(f.bandwidth), 100 * median(f.share));
                }
            }
        }
    }
    std::printf("\npool, us per job of empty chunks\n%7s %6s %8s\n", "threads", "chunks", "us");
    for (int threads : threadCounts) {
        for (std::int64_t chunks : poolChunks) {
            std::printf("%7d %6lld %8.2f\n", threads, static_cast<long long>(chunks),
                        median(pool[std::to_string(threads) + "|" + std::to_string(chunks)]));
        }
    }
    std::printf("product of 1x32x1024 at 8 bits (one thread, all overhead): %.2f us\n",
                median(tiny));
    std::printf(
        "\ncrossover at 1024x3072, row kernels on %d threads, blocked path on one (ms per "
        "product; the dispatch takes the row kernels up to %lld rows)\n%4s %6s %12s %12s\n",
        threadCounts.back(), static_cast<long long>(quantizedRowKernelLimit), "bits", "rows",
        "row kernels", "blocked");
    for (int bits : widths) {
        for (std::int64_t m : activationRows) {
            const auto& [rowMs, blockMs] =
                crossover[std::to_string(bits) + "|" + std::to_string(m)];
            std::printf("%4d %6lld %12.3f %12.3f\n", bits, static_cast<long long>(m), median(rowMs),
                        median(blockMs));
        }
    }
    return 0;
}
