#pragma once
// The yardstick of the benchmarks that stream weights: bytes per second of a
// read-only pass over 1 GiB, well beyond the caches, on `threads` threads,
// each summing its own slice with libtorch's vectorised sum (on the calling
// thread: libtorch's own team stays at one thread); the best of three passes.
// Where ORVO_READ_BANDWIDTH_PROGRAM names the shared yardstick program (a C
// loop that sums 1 GiB on OMP_NUM_THREADS threads and prints "read bandwidth
// X GB/s"), `readBandwidth` runs that instead, on this process's processors.

#include <ATen/ATen.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace bench {

inline double tensorReadBandwidth(int threads) {
    const std::size_t count = (std::size_t{1} << 30) / sizeof(std::int64_t);
    static std::vector<std::int64_t> buffer(count, 1);
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> readers;
        const auto start = std::chrono::steady_clock::now();
        for (int t = 0; t < threads; ++t) {
            readers.emplace_back([t, threads, count] {
                const std::size_t begin = count * static_cast<std::size_t>(t) / threads;
                const std::size_t end = count * static_cast<std::size_t>(t + 1) / threads;
                const at::Tensor slice = at::from_blob(
                    buffer.data() + begin, {static_cast<std::int64_t>(end - begin)}, at::kLong);
                volatile std::int64_t total = slice.sum().item<std::int64_t>();
                (void)total;
            });
        }
        for (auto& reader : readers) reader.join();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::max(best, static_cast<double>(count * sizeof(std::int64_t)) / elapsed.count());
    }
    return best;
}

struct ReadBandwidth {
    double bytesPerSecond;
    const char* source;  // "yardstick program" or "in-process sum"
};

inline ReadBandwidth readBandwidth(int threads) {
    const char* program = std::getenv("ORVO_READ_BANDWIDTH_PROGRAM");
    if (program == nullptr || *program == '\0') {
        return {tensorReadBandwidth(threads), "in-process sum"};
    }
    const std::string command = "OMP_NUM_THREADS=" + std::to_string(threads) + " '" + program + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        std::fprintf(stderr, "cannot run the read bandwidth program %s\n", program);
        std::exit(2);
    }
    char line[256];
    double gigabytes = 0;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        if (const char* at = std::strstr(line, "read bandwidth ")) {
            gigabytes = std::atof(at + std::strlen("read bandwidth "));
        }
    }
    if (pclose(pipe) != 0 || gigabytes <= 0) {
        std::fprintf(stderr, "the read bandwidth program %s printed no figure\n", program);
        std::exit(2);
    }
    return {gigabytes * 1e9, "yardstick program"};
}

}  // namespace bench
