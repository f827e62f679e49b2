#pragma once
// Samples the process's memory footprint (its resident set) on a thread of
// its own and keeps the peak, for measuring what a model run costs. Runs
// from creation until stop() or destruction; the peak stays readable.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>

namespace OrvoSpeech {

class FootprintSampler {
  public:
    explicit FootprintSampler(std::uint32_t intervalMicroseconds);
    ~FootprintSampler();

    FootprintSampler(const FootprintSampler&) = delete;
    FootprintSampler& operator=(const FootprintSampler&) = delete;

    // The thread ends after its current sample.
    void stop();
    // The larger of the peak seen so far and a fresh sample, in megabytes.
    double peakMB();

    // The current footprint in bytes; 0 when it cannot be read.
    static std::uint64_t footprint();
    // The largest resident set the process has had, in megabytes.
    static double maxRSSMB();

  private:
    void sample(std::stop_token stop);

    std::mutex lock_;
    std::condition_variable_any wake_;
    std::uint64_t peak_ = 0;
    bool running_ = true;
    std::chrono::microseconds interval_;
    std::jthread thread_;
};

}  // namespace OrvoSpeech
