#pragma once
// A network's speed-up on N threads over one, measured by turns: each
// iteration makes one pass on 1 thread and one on N, so that both meet the
// same load on a shared machine (run one after the other, a minute apart,
// the two figures met loads that differed by half). Printed beside the
// cores the N-thread passes had and the processor's own ceiling for a
// speed-up on N threads, measured just before.

#include "MLXCommon/TensorThreads.h"
#include "ParallelYardstick.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace yardstick {

template <class Pass>
void speedUpByTurns(benchmark::State& state, int threads, const Pass& pass) {
    // The first pass on a thread count makes the weights' copies and the
    // blocked kernel's code for it, long made in a live session.
    for (const int count : {1, threads}) {
        const MLXCommon::TensorThreadScope scope(count);
        pass();
    }
    const double ceiling = parallelCeiling(threads);
    double one = 0, many = 0, manyProcess = 0;
    for (auto _ : state) {
        {
            const MLXCommon::TensorThreadScope scope(1);
            const auto start = std::chrono::steady_clock::now();
            pass();
            one += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const MLXCommon::TensorThreadScope scope(threads);
        const double process = processSeconds();
        const auto start = std::chrono::steady_clock::now();
        pass();
        many += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        manyProcess += processSeconds() - process;
    }
    const double n =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const std::string label = std::to_string(threads);
    state.counters["ms on 1"] = one / n * 1e3;
    state.counters["ms on " + label] = many / n * 1e3;
    state.counters["speed-up"] = one / many;
    state.counters["cores had on " + label] = manyProcess / many;
    state.counters["speed-up ceiling"] = ceiling;
}

}  // namespace yardstick
