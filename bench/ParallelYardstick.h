#pragma once
// What a speed-up on N threads can be measured against on a shared machine:
// the processor's own ceiling, the rate of independent fused multiply-adds
// on N threads over the rate on one (other work on the machine and shared
// cores lower it), measured in the same run as the figures it stands beside.
// Also plain wall-clock figures: Google Benchmark prints a rate counter with
// "/s" and an inverted one with "s", which reads as seconds where
// milliseconds are meant.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace yardstick {

// Fused multiply-adds per second on `threads` threads, each running eight
// independent chains of eight lanes for about `seconds`; the best of three.
inline double multiplyAddRate(int threads, double seconds = 0.2) {
    using Lanes = float __attribute__((vector_size(32)));
    auto work = [](long rounds, float* out) {
        Lanes a[8], b, c;
        for (int i = 0; i < 8; ++i) a[i] = Lanes{} + 0.001f * static_cast<float>(i);
        b = Lanes{} + 0.9999f;
        c = Lanes{} + 0.0001f;
        for (long r = 0; r < rounds; ++r) {
            for (auto& x : a) x = x * b + c;
        }
        float sum = 0;
        for (const auto& x : a) sum += x[0];
        *out = sum;
    };
    const long rounds = static_cast<long>(seconds * 4e8);
    double best = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<float> sinks(static_cast<std::size_t>(threads));
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> team;
        for (int t = 0; t < threads; ++t) team.emplace_back(work, rounds, &sinks[t]);
        for (auto& member : team) member.join();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(sinks.data());
        best = std::max(best, static_cast<double>(threads) * rounds * 64 / took.count());
    }
    return best;
}

// The ceiling of a speed-up on `threads` threads over one, in this run.
inline double parallelCeiling(int threads) {
    return threads <= 1 ? 1.0 : multiplyAddRate(threads) / multiplyAddRate(1);
}

// The processor time of every thread of the process, in seconds.
inline double processSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Wall-clock seconds per iteration from the moment it is made, and the
// processor time the process's threads took meanwhile. On a shared machine
// the cores a run had (processor time over wall time) bound what N threads
// can show: 8 threads given two cores' worth run at most about twice as fast
// as one, however well the work is cut.
class WallClock {
  public:
    double secondsPerIteration(const benchmark::State& state) const {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
        return elapsed.count() / iterations(state);
    }
    // Spinning while waiting for other threads counts, as it takes a core.
    double processSecondsPerIteration(const benchmark::State& state) const {
        return (processSeconds() - processStart_) / iterations(state);
    }
    double coresHad(const benchmark::State& state) const {
        return processSecondsPerIteration(state) / secondsPerIteration(state);
    }

  private:
    static double iterations(const benchmark::State& state) {
        return static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    }
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    double processStart_ = processSeconds();
};

}  // namespace yardstick
