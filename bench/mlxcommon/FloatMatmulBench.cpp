// Float32 matrix-vector products at decoder sizes, measured the way the
// quantized products are: every product reads its weights from a different
// place in an arena larger than the last-level cache, and each figure sits
// beside the read bandwidth measured just before it (a read-only pass over
// the same arena on the same number of threads). Rounds are interleaved and
// medians reported.
//
// Shapes (activations x rows x columns of the weight): 1x1024x3072,
// 1x3072x1024, the tied output head 1x1024x151936, and the projections of a
// 28-layer 0.6B decoder step (q, k, v, o, gate, up, down).
//
// Usage: mlxcommon_float_bench [rounds, default 5] [arena MiB, default 2048]
//                              [thread counts, default 1,8]

#include "MLXCommon/TensorThreads.h"
#include "ProductBenchSupport.h"

#include <ATen/ATen.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using mlxcommon_bench::Clock;

using mlxcommon_bench::median;
using mlxcommon_bench::secondsSince;

// Random float weights; each matrix is placed after the previous one,
// wrapping around at the end.
class Arena {
  public:
    explicit Arena(std::size_t bytes) : values_(bytes / sizeof(float)) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> weight(-0.05f, 0.05f);
        for (float& v : values_) v = weight(random);
    }

    at::Tensor next(std::int64_t rows, std::int64_t columns) {
        const std::size_t count = static_cast<std::size_t>(rows * columns);
        if (count > values_.size())
            mlxcommon_bench::arenaTooSmall(bytes(), count * sizeof(float), rows, columns);
        if (offset_ + count > values_.size()) offset_ = 0;
        float* at = values_.data() + offset_;
        offset_ += (count + 15) / 16 * 16;
        return at::from_blob(at, {rows, columns}, at::kFloat);
    }

    std::size_t bytes() const { return values_.size() * sizeof(float); }
    const std::uint64_t* data() const {
        return reinterpret_cast<const std::uint64_t*>(values_.data());
    }

  private:
    std::vector<float> values_;
    std::size_t offset_ = 0;
};

using mlxcommon_bench::Figures;
using mlxcommon_bench::Matrix;

struct Case {
    std::string name;
    std::vector<Matrix> matrices;
};

double weightBytes(const std::vector<Matrix>& matrices) {
    double bytes = 0;
    for (const Matrix& m : matrices) bytes += 4.0 * static_cast<double>(m.rows) * m.columns;
    return bytes;
}

// Seconds per pass over the case's matrices, one product each, each on
// weights the previous products did not touch.
double timePass(Arena& arena, const Case& c) {
    std::map<std::int64_t, at::Tensor> inputs;
    for (const Matrix& m : c.matrices) {
        if (!inputs.count(m.columns)) inputs[m.columns] = at::randn({1, m.columns});
    }
    auto pass = [&] {
        for (const Matrix& m : c.matrices) {
            at::Tensor y = at::linear(inputs[m.columns], arena.next(m.rows, m.columns));
            if (y.numel() == 0) std::abort();
        }
    };
    return mlxcommon_bench::secondsPerPass(pass);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::size_t arenaMiB = argc > 2 ? static_cast<std::size_t>(std::atoll(argv[2])) : 2048;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    at::manual_seed(1);
    Arena arena(arenaMiB << 20);

    const std::vector<Matrix> stack = mlxcommon_bench::decoderStack();
    const std::vector<Case> cases = {{"1x1024x3072", {{3072, 1024}}},
                                     {"1x3072x1024", {{1024, 3072}}},
                                     {"1x1024x151936 head", {{151936, 1024}}},
                                     {"28-layer stack", stack}};
    const std::vector<int> threadCounts =
        mlxcommon_bench::threadCounts(argc > 3 ? argv[3] : nullptr, {1, 8});

    std::printf("float32 weights, arena %zu MiB, %d interleaved rounds, hardware threads %u\n",
                arenaMiB, rounds, std::thread::hardware_concurrency());
    std::map<std::string, Figures> figures;
    for (int round = 0; round < rounds; ++round) {
        for (int threads : threadCounts) {
            MLXCommon::configureTensorThreads(threads);
            for (const Case& c : cases) {
                const double bandwidth = mlxcommon_bench::readBandwidth(arena, threads);
                const double seconds = timePass(arena, c);
                const double rate = weightBytes(c.matrices) / seconds;
                Figures& f = figures[c.name + "|" + std::to_string(threads)];
                f.ms.push_back(seconds * 1e3);
                f.gbps.push_back(rate * 1e-9);
                f.bandwidth.push_back(bandwidth * 1e-9);
                f.share.push_back(rate / bandwidth);
            }
        }
        std::printf("round %d of %d done\n", round + 1, rounds);
    }

    std::printf("\n%-20s %7s %10s %12s %12s %7s\n", "shape", "threads", "ms", "weights GB/s",
                "read GB/s", "share");
    for (const Case& c : cases) {
        for (int threads : threadCounts) {
            const Figures& f = figures[c.name + "|" + std::to_string(threads)];
            std::printf("%-20s %7d %10.3f %12.2f %12.2f %6.0f%%\n", c.name.c_str(), threads,
                        median(f.ms), median(f.gbps), median(f.bandwidth), 100 * median(f.share));
        }
    }
    return 0;
}
