// The Community-1 networks behind the model runner on one 10 s window, on 1
// and 8 threads, and on 3, the team each track has when both tracks' windows
// share the automatic budget's six speaker threads: segmentation, embedding
// (filterbank, ResNet34 trunk, three speakers' masked pooling), one
// convolution of each trunk stage and the strided ones that start stages 1 to
// 3, and segmentation and embedding together,
// as live diarization runs them once for every second of new audio: ms per
// window, arithmetic per window, its rate, and the share of real time one
// window costs. The yardsticks of the same run: the processor's ceiling for
// a speed-up on 8 threads (ParallelCeiling), libtorch's one-thread float
// product, and the window on 8 threads while a recognizer-sized decoder
// (8-bit products of a 28-layer 0.6B stack, one token after another) runs
// beside it on the same pool (WindowBesideDecoder, with the decoder's steps
// per second), the processor time and cores each window had, and the
// embedding and the whole window on 1 and 8 threads by turns
// (EmbeddingSpeedUp, WindowSpeedUp). Random weights written to a temporary
// bundle.

#include "../ParallelYardstick.h"
#include "../PlainFigures.h"
#include "../SpeedUpByTurns.h"
#include "MLXCommon/Layers.h"
#include "MLXCommon/PooledProducts.h"
#include "MLXCommon/Quantization.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/TensorThreads.h"
#include "TensorBench.h"
#include "ZadidiRIR/Community1CoreMLModels.h"
#include "ZadidiRIR/Community1Networks.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace ZadidiRIR;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;

// Multiply-adds of the trunk on 1001 frames of 80 bands, times two, shape
// by shape, plus the projection of three speakers.
double embeddingWindowFlops() {
    double macs = 0;
    std::int64_t height = 80, width = 1001, channels = 1;
    auto conv = [&](std::int64_t out, std::int64_t kernel, std::int64_t stride) {
        const std::int64_t h = (height + 2 * (kernel / 2) - kernel) / stride + 1;
        const std::int64_t w = (width + 2 * (kernel / 2) - kernel) / stride + 1;
        macs += static_cast<double>(out * channels * kernel * kernel * h * w);
        return std::pair{h, w};
    };
    conv(32, 3, 1);
    channels = 32;
    const int blocks[] = {3, 4, 6, 3};
    for (int stage = 0; stage < 4; ++stage) {
        const std::int64_t out = 32 << stage;
        for (int b = 0; b < blocks[stage]; ++b) {
            const std::int64_t stride = stage > 0 && b == 0 ? 2 : 1;
            if (stride == 2) conv(out, 1, 2);
            const auto [h, w] = conv(out, 3, stride);
            height = h;
            width = w;
            channels = out;
            conv(out, 3, 1);
        }
    }
    macs += 3.0 * 5120 * 256;
    return 2 * macs;
}

struct Bundle {
    fs::path folder;
    std::shared_ptr<MLXCommon::MLModel> segmentation, embedding;

    Bundle() {
        std::string pattern = (fs::temp_directory_path() / "orvo-c1-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        write("segmentation.mlmodelc", SegmentationModel());
        write("embedding.mlmodelc", WeSpeakerNetwork());
        auto registry = std::make_shared<MLXCommon::MLNetworkRegistry>();
        registerCommunity1Networks(*registry);
        const MLXCommon::CoreMLLoader loader(registry);
        MLXCommon::MLModelConfiguration configuration;
        segmentation = loader.loadNetwork(Community1CoreMLModels::segmentationNetwork,
                                          folder / "segmentation.mlmodelc", configuration);
        embedding = loader.loadNetwork(Community1CoreMLModels::embeddingNetwork,
                                       folder / "embedding.mlmodelc", configuration);
    }
    ~Bundle() {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    void write(const std::string& name, const MLXCommon::Module& network) {
        fs::create_directories(folder / name);
        MLXCommon::TensorMap weights;
        for (const auto& [key, tensor] : network.namedParameters()) weights[key] = tensor;
        MLXCommon::writeSafeTensors(folder / name / "model.safetensors", weights);
    }
};

Bundle& bundle() {
    static Bundle instance;
    return instance;
}

MLMultiArray waveform() {
    const at::Tensor x = at::randn({160000}) * 0.1;
    return MLMultiArray{{1, 1, 160000},
                        std::vector<float>(x.data_ptr<float>(), x.data_ptr<float>() + 160000)};
}

// `alone`: nothing but the window ran meanwhile, so the process's processor
// time is the window's.
void report(benchmark::State& state, const yardstick::WallClock& clock, double flops,
            bool alone = true) {
    const double seconds = clock.secondsPerIteration(state);
    state.counters["ms per window"] = seconds * 1e3;
    state.counters["GFLOP per window"] = flops * 1e-9;
    state.counters["GFLOP/s"] = flops * 1e-9 / seconds;
    state.counters["real-time share"] = seconds;  // a window per second of audio
    if (alone) {
        state.counters["CPU ms per window"] = clock.processSecondsPerIteration(state) * 1e3;
        state.counters["cores had"] = clock.coresHad(state);
    }
}

MLFeatures segmentationInputs() {
    return {{"waveform", waveform()}};
}

MLFeatures embeddingInputs() {
    std::vector<float> masks(3 * 589, 0.0f);
    for (std::size_t f = 0; f < 589; ++f) masks[(f / 200) * 589 + f] = 1.0f;
    return {{"waveform", waveform()}, {"weights", MLMultiArray{{1, 3, 589}, masks}}};
}

// The first window of a thread count makes the weights' copies and the
// blocked kernel's code for it: run before the clock starts, as a live
// session has long made them by its second window.
void Segmentation(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    const MLFeatures inputs = segmentationInputs();
    benchmark::DoNotOptimize(bundle().segmentation->prediction(inputs));
    const yardstick::WallClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(bundle().segmentation->prediction(inputs));
    report(state, clock, ZadidiRIR::bench::segmentationWindowFlops());
}

void Embedding(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    const MLFeatures inputs = embeddingInputs();
    benchmark::DoNotOptimize(bundle().embedding->prediction(inputs));
    const yardstick::WallClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(bundle().embedding->prediction(inputs));
    report(state, clock, embeddingWindowFlops());
}

// The embedding on 1 and 8 threads by turns (SpeedUpByTurns.h).
void EmbeddingSpeedUp(benchmark::State& state) {
    const MLFeatures inputs = embeddingInputs();
    yardstick::speedUpByTurns(
        state, 8, [&] { benchmark::DoNotOptimize(bundle().embedding->prediction(inputs)); });
}

// One 3x3 convolution of each stage of the trunk on a window (channels,
// frequency bands, frames), the shapes whose split decides how the trunk
// scales: the early stages are wide in time, the late ones deep in channels.
// Made directly channels-first (0, libtorch's kernel) or channels-last (1,
// the product of packed weights of PackedConvolution.h), by the Winograd
// transform on 2 x 2 tiles channels-last (2) or channels-first (3), or on
// 4 x 4 tiles channels-last (4).
void EmbeddingStageConvolution(benchmark::State& state) {
    const std::int64_t stage = state.range(0);
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(1)));
    const std::int64_t way = state.range(2);
    const std::int64_t channels = 32 << stage, height = 80 >> stage;
    const std::int64_t width = (1001 + (1 << stage) - 1) >> stage;
    const auto layout = way == 0 || way == 3 ? MLXCommon::ConvolutionLayout::channelsFirst
                                             : MLXCommon::ConvolutionLayout::channelsLast;
    const auto algorithm = way == 4   ? MLXCommon::ConvolutionAlgorithm::winograd4x4
                           : way >= 2 ? MLXCommon::ConvolutionAlgorithm::winograd2x2
                                      : MLXCommon::ConvolutionAlgorithm::direct;
    at::Tensor x = at::randn({1, channels, height, width});
    if (layout == MLXCommon::ConvolutionLayout::channelsLast) {
        x = x.contiguous(at::MemoryFormat::ChannelsLast);
    }
    // The layer itself, whose weights keep the layout they are stored in.
    const MLXCommon::Conv2d conv(channels, channels, {3, 3}, {1, 1}, {1, 1});
    auto convolve = [&] {
        return conv.forwardChannelsFirst(x, MLXCommon::Activation::relu, x, layout, algorithm);
    };
    // A window first, as in the trunk: freeing its larger tensors raises the
    // size from which the allocator maps fresh pages, and a process that had
    // only ever freed this layer's output mapped and faulted in a new one at
    // every call, which made the first stage's layer take three times as
    // long on one thread.
    benchmark::DoNotOptimize(bundle().embedding->prediction(embeddingInputs()));
    benchmark::DoNotOptimize(convolve());
    const yardstick::WallClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(convolve());
    const double seconds = clock.secondsPerIteration(state);
    state.counters["ms"] = seconds * 1e3;
    // The direct form's arithmetic, whichever way it was made.
    state.counters["GFLOP/s"] =
        2.0 * static_cast<double>(channels * channels * 9 * height * width) * 1e-9 / seconds;
}

// The first block of stages 1 to 3 halves frequency and time: its strided
// 3x3 convolution and 1x1 shortcut on a window, made directly channels-first
// (0, libtorch's kernel) or channels-last (1, packed weights).
void EmbeddingStageDownsampling(benchmark::State& state) {
    const std::int64_t stage = state.range(0);
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(1)));
    const auto layout = state.range(2) == 0 ? MLXCommon::ConvolutionLayout::channelsFirst
                                            : MLXCommon::ConvolutionLayout::channelsLast;
    const std::int64_t channels = 16 << stage, height = 80 >> (stage - 1);
    const std::int64_t width = (1001 + (1 << (stage - 1)) - 1) >> (stage - 1);
    at::Tensor x = at::randn({1, channels, height, width});
    if (layout == MLXCommon::ConvolutionLayout::channelsLast) {
        x = x.contiguous(at::MemoryFormat::ChannelsLast);
    }
    const MLXCommon::Conv2d conv(channels, 2 * channels, {3, 3}, {2, 2}, {1, 1});
    const MLXCommon::Conv2d shortcut(channels, 2 * channels, {1, 1}, {2, 2});
    auto convolve = [&] {
        benchmark::DoNotOptimize(
            conv.forwardChannelsFirst(x, MLXCommon::Activation::relu, {}, layout));
        benchmark::DoNotOptimize(
            shortcut.forwardChannelsFirst(x, MLXCommon::Activation::none, {}, layout));
    };
    // A window first, as EmbeddingStageConvolution does.
    benchmark::DoNotOptimize(bundle().embedding->prediction(embeddingInputs()));
    convolve();
    const yardstick::WallClock clock;
    for (auto _ : state) convolve();
    const double seconds = clock.secondsPerIteration(state);
    state.counters["ms"] = seconds * 1e3;
    const double outputs =
        static_cast<double>(2 * channels * ((height + 1) / 2) * ((width + 1) / 2));
    state.counters["GFLOP/s"] = 2.0 * outputs * channels * 10 * 1e-9 / seconds;
}

void runWindow(const MLFeatures& segmentation, const MLFeatures& embedding) {
    benchmark::DoNotOptimize(bundle().segmentation->prediction(segmentation));
    benchmark::DoNotOptimize(bundle().embedding->prediction(embedding));
}

// Segmentation and embedding of a window on 1 and 8 threads by turns.
void WindowSpeedUp(benchmark::State& state) {
    const MLFeatures segmentation = segmentationInputs(), embedding = embeddingInputs();
    yardstick::speedUpByTurns(state, 8, [&] { runWindow(segmentation, embedding); });
}

void Window(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    const MLFeatures segmentation = segmentationInputs(), embedding = embeddingInputs();
    runWindow(segmentation, embedding);
    const yardstick::WallClock clock;
    for (auto _ : state) runWindow(segmentation, embedding);
    report(state, clock, ZadidiRIR::bench::segmentationWindowFlops() + embeddingWindowFlops());
}

// A decoder step's products at the recognizer's size: 28 layers of q, k, v,
// o, gate, up and down at 8 bits, one activation row each.
class DecoderSteps {
  public:
    DecoderSteps() {
        const std::pair<std::int64_t, std::int64_t> shapes[] = {
            {2048, 1024}, {1024, 1024}, {1024, 1024}, {1024, 2048},
            {3072, 1024}, {3072, 1024}, {1024, 3072}};
        for (const auto& [rows, columns] : shapes) {
            weights_.push_back(MLXCommon::quantize(at::randn({rows, columns}) * 0.02, 64, 8));
        }
    }
    void step() const {
        for (int layer = 0; layer < 28; ++layer) {
            for (const MLXCommon::QuantizedTensor& w : weights_) {
                const at::Tensor x = at::randn({1, w.weight.size(1) * 4});
                benchmark::DoNotOptimize(
                    MLXCommon::quantizedMatmul(x, w.weight, w.scales, w.biases, 64, 8));
            }
        }
    }

  private:
    std::vector<MLXCommon::QuantizedTensor> weights_;
};

void WindowBesideDecoder(benchmark::State& state) {
    MLXCommon::configureTensorThreads(8);
    static const DecoderSteps decoder;
    std::atomic<bool> stop{false};
    std::atomic<long> steps{0};
    std::thread beside([&] {
        while (!stop.load()) {
            decoder.step();
            steps.fetch_add(1);
        }
    });
    const MLFeatures segmentation = segmentationInputs(), embedding = embeddingInputs();
    runWindow(segmentation, embedding);
    const auto start = std::chrono::steady_clock::now();
    const yardstick::WallClock clock;
    for (auto _ : state) runWindow(segmentation, embedding);
    report(state, clock, ZadidiRIR::bench::segmentationWindowFlops() + embeddingWindowFlops(),
           false);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    stop.store(true);
    beside.join();
    state.counters["decoder steps/s beside"] = static_cast<double>(steps.load()) / took.count();
}

void DecoderAlone(benchmark::State& state) {
    MLXCommon::configureTensorThreads(8);
    static const DecoderSteps decoder;
    const yardstick::WallClock clock;
    for (auto _ : state) decoder.step();
    state.counters["decoder steps/s"] = 1.0 / clock.secondsPerIteration(state);
}

void ParallelCeiling(benchmark::State& state) {
    double ceiling = 0;
    for (auto _ : state) ceiling = yardstick::parallelCeiling(static_cast<int>(state.range(0)));
    state.counters["speed-up ceiling"] = ceiling;
}

BENCHMARK(ParallelCeiling)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Segmentation)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Embedding)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EmbeddingSpeedUp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(EmbeddingStageConvolution)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 8}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(EmbeddingStageDownsampling)
    ->ArgsProduct({{1, 2, 3}, {1, 3, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Window)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WindowSpeedUp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(DecoderAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WindowBesideDecoder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZadidiRIR::bench::FloatMatmul)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

PLAIN_FIGURES_BENCHMARK_MAIN();
