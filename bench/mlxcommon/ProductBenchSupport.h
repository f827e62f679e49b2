#pragma once
// Shared pieces of the matrix-product benchmarks: their yardstick (the read
// bandwidth of a buffer larger than the last-level cache), medians, and the
// thread counts asked for on the command line.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace mlxcommon_bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds one pass takes, after a warm-up pass: the mean of at least three
// passes and a quarter of a second.
template <class Pass>
double secondsPerPass(Pass&& pass) {
    pass();
    int passes = 0;
    const auto start = Clock::now();
    do {
        pass();
        ++passes;
    } while (passes < 3 || secondsSince(start) < 0.25);
    return secondsSince(start) / passes;
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One weight matrix of a case: rows x columns.
struct Matrix {
    std::int64_t rows, columns;
};

// The projections of a 28-layer 0.6B decoder step: q, k, v, o, gate, up,
// down; or, `joined`, as the decoder reads them, the projections of one
// input in one matrix: q k v, o, gate up, down.
inline std::vector<Matrix> decoderStack(bool joined = false) {
    const std::vector<Matrix> separate = {{2048, 1024}, {1024, 1024}, {1024, 1024}, {1024, 2048},
                                          {3072, 1024}, {3072, 1024}, {1024, 3072}};
    const std::vector<Matrix> together = {{4096, 1024}, {1024, 2048}, {6144, 1024}, {1024, 3072}};
    std::vector<Matrix> stack;
    for (int layer = 0; layer < 28; ++layer) {
        for (Matrix m : joined ? together : separate) stack.push_back(m);
    }
    return stack;
}

// The rounds' figures of one case.
struct Figures {
    std::vector<double> ms, gbps, bandwidth, share;
};

// "1,8" -> {1, 8}; the default when absent.
inline std::vector<int> threadCounts(const char* list, std::vector<int> fallback) {
    if (!list) return fallback;
    std::vector<int> counts;
    for (const char* p = list; *p;) {
        counts.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
    }
    return counts;
}

// Bytes per second of one read-only pass over the buffer, each thread summing
// its own slice; the best of two passes.
inline double readBandwidth(const std::uint64_t* data, std::size_t bytes, int threads) {
    const std::size_t count = bytes / 8;
    double best = 0;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint64_t> sums(static_cast<std::size_t>(threads) * 8);
        std::vector<std::thread> workers;
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                const std::size_t begin = count * t / threads & ~std::size_t{7};
                const std::size_t end =
                    t + 1 == threads ? count : count * (t + 1) / threads & ~std::size_t{7};
                std::uint64_t s[8] = {};
                ready.fetch_add(1);
                while (!go.load(std::memory_order_acquire)) {
                }
                for (std::size_t i = begin; i + 8 <= end; i += 8) {
                    for (int j = 0; j < 8; ++j) s[j] += data[i + j];
                }
                for (int j = 0; j < 8; ++j) sums[static_cast<std::size_t>(t) * 8 + j] = s[j];
            });
        }
        while (ready.load() < threads) {
        }
        const auto start = Clock::now();
        go.store(true, std::memory_order_release);
        for (auto& w : workers) w.join();
        const double seconds = secondsSince(start);
        std::uint64_t total = 0;
        for (std::uint64_t s : sums) total += s;
        if (total == 42) std::puts("");  // keeps the sums alive
        best = std::max(best, static_cast<double>(bytes) / seconds);
    }
    return best;
}

// An arena smaller than one matrix would hand out a view past its end.
[[noreturn]] inline void arenaTooSmall(std::size_t arenaBytes, std::size_t matrixBytes,
                                       std::int64_t rows, std::int64_t columns) {
    std::fprintf(stderr,
                 "the arena of %zu MiB cannot hold the %lldx%lld matrix (%zu MiB); give it at "
                 "least %zu MiB\n",
                 arenaBytes >> 20, static_cast<long long>(rows), static_cast<long long>(columns),
                 matrixBytes >> 20, (matrixBytes >> 20) + 1);
    std::exit(2);
}

// For any arena with data() and bytes().
template <class Arena>
double readBandwidth(const Arena& arena, int threads) {
    return readBandwidth(arena.data(), arena.bytes(), threads);
}

}  // namespace mlxcommon_bench
