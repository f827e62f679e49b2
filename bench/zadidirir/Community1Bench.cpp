// The Community-1 networks behind the model runner on one 10 s window, on 1
// and 8 threads: segmentation, and embedding (filterbank, ResNet34 trunk,
// three speakers' masked pooling): time per window, arithmetic per window
// and the rate it runs at, the share of real time one window costs (a window
// stands for one second of new audio), beside libtorch's float matrix
// product on the same threads. Random weights written to a temporary bundle.

#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/TensorThreads.h"
#include "TensorBench.h"
#include "ZadidiRIR/Community1CoreMLModels.h"
#include "ZadidiRIR/Community1Networks.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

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

void report(benchmark::State& state, double flops) {
    state.counters["ms/window"] = benchmark::Counter(
        1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["GFLOP/window"] = flops * 1e-9;
    state.counters["GFLOP/s"] =
        benchmark::Counter(flops * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["real-time share"] = benchmark::Counter(
        1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Segmentation(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    const MLFeatures inputs{{"waveform", waveform()}};
    for (auto _ : state) benchmark::DoNotOptimize(bundle().segmentation->prediction(inputs));
    report(state, bench::segmentationWindowFlops());
}

void Embedding(benchmark::State& state) {
    MLXCommon::configureTensorThreads(static_cast<int>(state.range(0)));
    std::vector<float> masks(3 * 589, 0.0f);
    for (std::size_t f = 0; f < 589; ++f) masks[(f / 200) * 589 + f] = 1.0f;
    const MLFeatures inputs{{"waveform", waveform()},
                            {"weights", MLMultiArray{{1, 3, 589}, masks}}};
    for (auto _ : state) benchmark::DoNotOptimize(bundle().embedding->prediction(inputs));
    report(state, embeddingWindowFlops());
}

BENCHMARK(Segmentation)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Embedding)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bench::FloatMatmul)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
