// Real-time factor of the recognizer on 30 seconds of audio at the 0.6B 8-bit
// size with random weights, at 1 and 8 threads, greedy for exactly 128 tokens
// (the end token's embedding row is zeroed so it never wins), split into the
// front end, the encoder, the prefill and the decoding steps, each stage's
// memory handed back before the next as the model's pass does; with the
// process's resident memory once the networks are made and its peak during
// the pass (goal: 1.2 GB and 1.5 GB), and the peak of each stage, which says
// where the pass's is set. The same two figures for the model
// loaded through Qwen3ASRModel from a checkpoint written once at those shapes
// into a temporary folder, transcribing 30 s for at most 128 tokens, and for
// the 1.7B 8-bit model (goal: 2.8 GB resident), with the pass's own seconds
// and the cores it kept busy. The checkpoints take 1 GB and
// 2.5 GB of disk, one at a time, removed at exit.

#include "../PlainFigures.h"
#include "MLXCommon/Memory.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/TensorThreads.h"
#include "Qwen3ASR/ASRModelSize.h"
#include "Qwen3ASR/Qwen3ASRConfig.h"
#include "Qwen3ASR/Qwen3ASRModel.h"
#include "Qwen3ASR/Qwen3AudioEncoder.h"
#include "Qwen3ASR/Qwen3BatchDecoding.h"
#include "Qwen3ASR/Qwen3Decoding.h"
#include "Qwen3ASR/Qwen3TextModel.h"
#include "Qwen3ASR/WhisperFeatureExtractor.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Qwen3ASR;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Networks {
    explicit Networks(ASRModelSize size = ASRModelSize::small)
        : encoder(ASRModelSizes::audioConfig(size)), decoder(ASRModelSizes::textConfig(size, 8)) {
        // Random packed table rows, then the end token's row emptied.
        at::manual_seed(3);
        for (auto& [name, tensor] : decoder.namedParameters()) {
            if (name == "embed_tokens.weight") tensor.random_(-2147483647, 2147483647);
            if (name == "embed_tokens.scales") tensor.fill_(0.01);
            if (name == "embed_tokens.biases") tensor.fill_(-0.5);
        }
        decoder.embedTokens().scales()[Qwen3ASRTokens::eosTokenId].zero_();
        decoder.embedTokens().biases()[Qwen3ASRTokens::eosTokenId].zero_();
        // As a loaded model does, once its weights replaced the made ones.
        MLXCommon::Memory::clearCache();
    }
    Qwen3AudioEncoder encoder;
    QuantizedTextModel decoder;
};

constexpr double gigabyte = 1e9;

// User and system time of every thread of the process so far.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Forgets the peak so far (the kernel's "clear_refs" reset of VmHWM), so that
// the next reading is the pass's own.
void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double residentAfterMaking = 0;

Networks& networks() {
    static Networks instance;
    if (residentAfterMaking == 0) {
        residentAfterMaking = MLXCommon::Memory::snapshot().activeMemory / gigabyte;
    }
    return instance;
}

std::vector<float> thirtySeconds() {
    std::vector<float> audio(480000);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.3f * std::sin(0.05f * i);
    return audio;
}

// The checkpoint of a fresh set of the networks above, written on first use
// and removed at exit; the networks are let go before anything is measured.
class Checkpoint {
  public:
    explicit Checkpoint(ASRModelSize size)
        : size_(size),
          folder_(std::filesystem::temp_directory_path() /
                  ("orvo-recognizer-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder_);
        {
            const Networks made(size);
            MLXCommon::TensorMap tensors;
            std::set<std::string> words;
            auto add = [&](const std::string& prefix, const MLXCommon::Module& module) {
                for (const auto& [name, tensor] : module.namedParameters()) {
                    tensors[prefix + name] = tensor;
                    if (tensor.scalar_type() == at::kInt) words.insert(prefix + name);
                }
            };
            add("audio_tower.", made.encoder);
            add("model.", made.decoder);
            MLXCommon::writeSafeTensors(folder_ / "model.safetensors", tensors, {}, words);
        }
        MLXCommon::Memory::clearCache();
    }
    ~Checkpoint() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Checkpoint(const Checkpoint&) = delete;
    Checkpoint& operator=(const Checkpoint&) = delete;
    ASRModelSize size() const { return size_; }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    ASRModelSize size_;
    std::filesystem::path folder_;
};

// Runs before Recognizer30s makes its networks, so that they are not counted:
// threads, then 0 for the 0.6B model and 1 for the 1.7B (goal: 2.8 GB
// resident; its checkpoint takes 2.5 GB of disk while it runs).
void LoadedRecognizer30s(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    const ASRModelSize size = state.range(1) == 0 ? ASRModelSize::small : ASRModelSize::large;
    // One checkpoint on disk at a time.
    static std::unique_ptr<Checkpoint> checkpoint;
    if (!checkpoint || checkpoint->size() != size) {
        checkpoint.reset();
        checkpoint = std::make_unique<Checkpoint>(size);
    }
    const std::vector<float> audio = thirtySeconds();
    double resident = 0, peak = 0, pass = 0, passProcessor = 0;
    for (auto _ : state) {
        std::unique_ptr<Qwen3ASRModel> model = Qwen3ASRModel::loadFromFolder(
            checkpoint->folder(), size, ASRModelSizes::audioConfig(size),
            ASRModelSizes::textConfig(size, 8), {});
        resident = MLXCommon::Memory::snapshot().activeMemory / gigabyte;
        resetPeakResident();
        const double processorBefore = processorSeconds();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(model->transcribe(audio, 16000, std::nullopt, 128, std::nullopt));
        pass = since(start);
        passProcessor = processorSeconds() - processorBefore;
        peak = MLXCommon::Memory::snapshot().peakMemory / gigabyte;
    }
    state.counters["resident GB"] = resident;
    state.counters["peak GB"] = peak;
    // The iteration's time holds the load, on one thread, and its processor
    // time is the calling thread's alone: the pass's own wall time and the
    // whole process's processor time during it say how many cores it kept
    // busy.
    state.counters["pass s"] = pass;
    state.counters["pass cores"] = passProcessor / pass;
}

// The peak resident set since the last resetPeakResident, in GB.
double peakResident() {
    return MLXCommon::Memory::snapshot().peakMemory / gigabyte;
}

void Recognizer30s(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    Networks& n = networks();
    WhisperFeatureExtractor extractor;
    const std::vector<float> audio = thirtySeconds();
    const QuantizedTextDecoding decoding(n.decoder);
    constexpr int stepCount = 128;
    double features = 0, encoding = 0, prefill = 0, steps = 0;
    double encoderPeak = 0, prefillPeak = 0, stepsPeak = 0;
    for (auto _ : state) {
        resetPeakResident();
        auto start = Clock::now();
        const at::Tensor mel = extractor.extractFeatures(audio);
        features += since(start);
        start = Clock::now();
        const at::Tensor embeds = n.encoder(mel.unsqueeze(0)).unsqueeze(0);
        encoding += since(start);
        encoderPeak = std::max(encoderPeak, peakResident());
        MLXCommon::Memory::clearCache();
        resetPeakResident();
        start = Clock::now();
        const PromptTokenIds prompt = buildPromptTokenIds(std::nullopt, std::nullopt, nullptr);
        Prefill first = prefillPrompt(decoding, prompt, {embeds, embeds.size(1)});
        prefill += since(start);
        prefillPeak = std::max(prefillPeak, peakResident());
        MLXCommon::Memory::clearCache();
        resetPeakResident();
        start = Clock::now();
        CachedDecodingSteps decoder(decoding, std::move(first.cache), stepCount);
        at::Tensor logits = first.logits;
        for (int i = 0; i < stepCount; ++i) {
            at::Tensor flat = logits.reshape({-1}).contiguous();
            logits = decoder.step(
                argMax({flat.data_ptr<float>(), static_cast<std::size_t>(flat.numel())}));
        }
        steps += since(start);
        stepsPeak = std::max(stepsPeak, peakResident());
        MLXCommon::Memory::clearCache();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["features s"] = features / runs;
    state.counters["encoder s"] = encoding / runs;
    state.counters["prefill s"] = prefill / runs;
    state.counters["steps s"] = steps / runs;
    state.counters["weights GB"] =
        static_cast<double>(n.encoder.parameterMemoryBytes() + n.decoder.parameterMemoryBytes()) /
        gigabyte;
    state.counters["resident GB"] = residentAfterMaking;
    state.counters["peak GB"] = std::max({encoderPeak, prefillPeak, stepsPeak});
    state.counters["encoder peak GB"] = encoderPeak;
    state.counters["prefill peak GB"] = prefillPeak;
    state.counters["steps peak GB"] = stepsPeak;
    state.counters["real-time factor"] = (features + encoding + prefill + steps) / runs / 30.0;
}

BENCHMARK(LoadedRecognizer30s)
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(Recognizer30s)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

PLAIN_FIGURES_BENCHMARK_MAIN();
