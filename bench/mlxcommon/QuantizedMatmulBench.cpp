// Float and 4/8-bit quantized matrix products at decoder sizes, reported as
// GFLOP/s and as bytes of weights read per second, beside the machine's
// memory bandwidth measured with a large copy, to show how close a decoder
// step comes to the memory limit.

#include "MLXCommon/Quantization.h"
#include "MLXCommon/TensorThreads.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace MLXCommon;

struct Shape {
    std::int64_t m, k, n;  // x [m, k] times W^T, W [n, k]
};

const Shape shapes[] = {{1, 1024, 3072}, {1, 3072, 1024}, {128, 1024, 1024}};

void setCounters(benchmark::State& state, const Shape& s, double weightBytes) {
    const double flops = 2.0 * s.m * s.k * s.n;
    state.counters["GFLOP/s"] =
        benchmark::Counter(flops * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["weights GB/s"] =
        benchmark::Counter(weightBytes * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

void FloatMatmul(benchmark::State& state) {
    const Shape s = shapes[state.range(0)];
    at::Tensor x = at::randn({s.m, s.k});
    at::Tensor w = at::randn({s.n, s.k});
    for (auto _ : state) benchmark::DoNotOptimize(at::matmul(x, w.t()));
    setCounters(state, s, static_cast<double>(w.nbytes()));
}

void QuantizedMatmul(benchmark::State& state) {
    const Shape s = shapes[state.range(0)];
    const int bits = static_cast<int>(state.range(1));
    at::Tensor x = at::randn({s.m, s.k});
    QuantizedTensor q = quantize(at::randn({s.n, s.k}), 64, bits);
    for (auto _ : state) {
        benchmark::DoNotOptimize(quantizedMatmul(x, q.weight, q.scales, q.biases, 64, bits));
    }
    setCounters(state, s,
                static_cast<double>(q.weight.nbytes() + q.scales.nbytes() + q.biases.nbytes()));
}

// Reading and writing 256 MiB: the bandwidth the products compete for.
void MemoryCopy(benchmark::State& state) {
    const std::size_t bytes = 256u << 20;
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["copy GB/s (read + write)"] =
        benchmark::Counter(2.0 * bytes * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(FloatMatmul)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(QuantizedMatmul)->ArgsProduct({{0, 1, 2}, {4, 8}})->Unit(benchmark::kMicrosecond);
BENCHMARK(MemoryCopy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // ORVO_BENCH_THREADS overrides the thread count (default: every core).
    int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (const char* value = std::getenv("ORVO_BENCH_THREADS")) threads = std::atoi(value);
    configureTensorThreads(threads);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
