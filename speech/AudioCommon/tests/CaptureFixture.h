#pragma once
// A private sound server for capture tests: two output sinks (the call on
// the default one) and a microphone source fed from a third sink, plus
// helpers to play signals into them and to collect captured chunks.

#include "AudioCommon/CapturedAudioChunk.h"
#include "AudioCommon/WAVWriter.h"
#include "PulseAudio/PrivateSoundServer.h"
#include "PulseAudio/PulseContext.h"
#include "testing/SinkMonitor.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <time.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace capture {

inline std::uint64_t monotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ull +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

// A WAV file: `lead` seconds of silence, then a sine of `seconds`.
inline std::filesystem::path toneFile(const std::string& name, double hz, double amplitude,
                                      double lead, double seconds, int rate = 48000) {
    const auto dir = platform::testing::processFolder() / "capture";
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::vector<float> samples(static_cast<std::size_t>((lead + seconds) * rate), 0.0f);
    const auto start = static_cast<std::size_t>(lead * rate);
    for (std::size_t i = start; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(amplitude *
                                        std::sin(2 * std::numbers::pi * hz * (i - start) / rate));
    }
    AudioCommon::WAVWriter::write(samples, rate, path);
    return path;
}

using platform::testing::amplitudeAt;

using platform::testing::levelAt;

inline double rmsOf(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Collects chunks from an audio thread; waits with hard time-outs.
class Collector {
  public:
    void operator()(const AudioCommon::CapturedAudioChunk& chunk) {
        {
            std::lock_guard lock(mutex_);
            chunks_.push_back(chunk);
        }
        changed_.notify_all();
    }
    std::function<void(const AudioCommon::CapturedAudioChunk&)> callback() {
        return [this](const AudioCommon::CapturedAudioChunk& c) { (*this)(c); };
    }
    // Waits until `enough` holds for the chunks so far.
    bool waitUntil(
        const std::function<bool(const std::vector<AudioCommon::CapturedAudioChunk>&)>& enough,
        std::chrono::seconds timeout = std::chrono::seconds(15)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return enough(chunks_); });
    }
    std::vector<AudioCommon::CapturedAudioChunk> chunks() {
        std::lock_guard lock(mutex_);
        return chunks_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        chunks_.clear();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<AudioCommon::CapturedAudioChunk> chunks_;
};

// Collects the reasons a capture gives for failing, from any thread.
class FailureReasons {
  public:
    std::function<void(const std::string&)> callback() {
        return [this](const std::string& reason) {
            std::lock_guard lock(mutex_);
            reasons_.push_back(reason);
        };
    }
    std::vector<std::string> told() {
        std::lock_guard lock(mutex_);
        return reasons_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> reasons_;
};

inline std::vector<float> joined(const std::vector<AudioCommon::CapturedAudioChunk>& chunks) {
    std::vector<float> out;
    for (const auto& c : chunks) out.insert(out.end(), c.samples.begin(), c.samples.end());
    return out;
}

// Samples above `threshold` in magnitude.
inline std::size_t loudSamples(const std::vector<AudioCommon::CapturedAudioChunk>& chunks,
                               float threshold = 0.2f) {
    std::size_t n = 0;
    for (const auto& c : chunks) {
        for (float s : c.samples) n += std::abs(s) > threshold;
    }
    return n;
}

// The server applies some requests (unloading a module) after answering
// them: polls until `condition` holds, for at most `timeout`.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class SoundServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new platform::pulse::PrivateSoundServer(
            {"module-null-sink sink_name=call_sink rate=48000",
             "module-null-sink sink_name=other_sink rate=44100",
             "module-null-sink sink_name=mic_sink rate=44100",
             "module-remap-source source_name=mic master=mic_sink.monitor"});
        server_->run({"pactl", "set-default-sink", "call_sink"});
        server_->run({"pactl", "set-default-source", "mic"});
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        server_->run({"pactl", "set-default-sink", "call_sink"});
        context_ = platform::pulse::PulseContext::connect("orvo-capture-test", server_->server());
    }

    // Streams this process records from the server right now.
    std::size_t ownRecordStreams() {
        std::size_t n = 0;
        for (const auto& output : context_->sourceOutputs()) {
            n += output.processId == static_cast<std::int32_t>(::getpid());
        }
        return n;
    }

    // The same once the server has settled on `expected`, for at most five
    // seconds: PipeWire's server drops a stream from its lists a little
    // after its owner let go of it, pulseaudio before its next answer.
    std::size_t ownRecordStreamsSettling(std::size_t expected) {
        eventually([&] { return ownRecordStreams() == expected; });
        return ownRecordStreams();
    }

    static platform::pulse::PrivateSoundServer* server_;
    std::shared_ptr<platform::pulse::PulseContext> context_;
};

inline platform::pulse::PrivateSoundServer* SoundServerTest::server_ = nullptr;

}  // namespace capture
