// The second end-to-end diarizer's INT8 network at its real size with
// random weights, on 8 threads: the pre-encoder and one head call with a
// full speaker cache and FIFO for live chunk sizes C (80 ms frames) with
// right context R, over all 684 rows and over the valid rows alone, with
// the weights kept packed or widened at load. Each reports ms, GFLOP/s and
// its share of real time (call time / chunk duration), beside libtorch's
// fp32 matrix product in the same run.

#include "ZadidiRIR/Nemotron3MLXNetwork.h"

#include <ATen/ATen.h>
#include <ATen/Parallel.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using namespace ZadidiRIR;

MLXCommon::TensorMap randomCheckpoint(const Nemotron3NetworkShape& s) {
    at::manual_seed(1);
    MLXCommon::TensorMap w;
    auto linear = [&](const std::string& name, std::int64_t in, std::int64_t out, bool bias) {
        w[name + ".weight"] =
            at::randint(std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(), {out, in / 4}, at::kInt);
        const at::Tensor scales =
            at::full({out, in / 64}, 0.02 / std::sqrt(static_cast<double>(in)));
        w[name + ".scales"] = scales.to(at::kBFloat16);
        w[name + ".biases"] = (-128 * scales).to(at::kBFloat16);
        if (bias) w[name + ".bias"] = at::zeros({out});
    };
    auto norm = [&](const std::string& name) {
        w[name + ".weight"] = at::ones({s.width});
        w[name + ".bias"] = at::zeros({s.width});
    };
    linear("encoder.pre_encode.proj", s.stack * s.melBins, s.width, false);
    norm("encoder.embed_norm");
    for (std::int64_t l = 0; l < s.layers; ++l) {
        const std::string p = "encoder.layers." + std::to_string(l);
        norm(p + ".norm1");
        norm(p + ".norm2");
        linear(p + ".attn.w_qkv", s.width, 3 * s.width, false);
        linear(p + ".attn.out_proj", s.width, s.width, true);
        linear(p + ".ffn.net.0", s.width, s.feedForward, true);
        linear(p + ".ffn.net.3", s.feedForward, s.width, true);
    }
    norm("encoder.final_norm");
    const std::string h = "sortformer_modules.";
    linear(h + "encoder_proj", s.width, s.headWidth, true);
    w[h + "subpixel_upsample.weight"] =
        0.01 * at::randn({s.headWidth * s.upsample, 3, s.headWidth});
    w[h + "subpixel_upsample.bias"] = at::zeros({s.headWidth * s.upsample});
    linear(h + "first_hidden_to_hidden", s.headWidth, s.headWidth, true);
    linear(h + "single_hidden_to_spks", s.headWidth, s.speakers, true);
    w[h + "learnable_sil_emb"] = at::zeros({s.width});
    return w;
}

const Nemotron3MLXNetwork& network(bool widened) {
    static std::shared_ptr<Nemotron3MLXNetwork> built[2];
    auto& slot = built[widened ? 1 : 0];
    if (!slot) {
        const Nemotron3NetworkShape shape;
        slot = loadNemotron3Network(randomCheckpoint(shape), shape, "random", widened).network;
    }
    return *slot;
}

// Multiply-adds of the head over `rows` packed rows.
double headMacs(double rows) {
    const Nemotron3NetworkShape s;
    const double perLayer =
        rows * (s.width * 3.0 * s.width + s.width * s.width + 2.0 * s.width * s.feedForward) +
        2.0 * rows * rows * s.width;
    const double head =
        rows * (s.width * s.headWidth + 3.0 * s.headWidth * s.headWidth * s.upsample) +
        rows * s.upsample * (s.headWidth * s.headWidth + s.headWidth * s.speakers);
    return s.layers * perLayer + head;
}

// Times each call itself, for the share of real time: the call's time over
// the duration of the chunk it serves.
template <class Call>
void measure(benchmark::State& state, double macs, double chunkSeconds, const Call& call) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        call();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perCall = total / static_cast<double>(state.iterations());
    state.counters["GFLOP/s"] = 2 * macs / 1e9 / perCall;
    state.counters["real-time share"] = perCall / chunkSeconds;
}

// Args: chunk frames C, right context R, valid rows only (0/1), widened (0/1).
void Head(benchmark::State& state) {
    at::set_num_threads(8);
    at::NoGradGuard noGrad;
    const std::int64_t c = state.range(0), r = state.range(1);
    const bool validOnly = state.range(2) != 0, widened = state.range(3) != 0;
    const Nemotron3MLXNetwork& net = network(widened);
    const std::int64_t valid = 264 + 40 + c + r;
    const at::Tensor x = at::randn({1, 684, 512});
    measure(state, headMacs(validOnly ? static_cast<double>(valid + 1) : 684.0),
            0.08 * static_cast<double>(c), [&] {
                auto out = validOnly ? net.inferHeadOnValidRows(x, valid) : net.inferHead(x, valid);
                benchmark::DoNotOptimize(out.high.data_ptr<float>());
            });
    state.SetLabel(std::string(validOnly ? "valid rows" : "all rows") +
                   (widened ? ", widened" : ", packed"));
}

void HeadArgs(benchmark::internal::Benchmark* b) {
    for (int widened : {0, 1})
        for (int validOnly : {0, 1})
            for (auto [c, r] : {std::pair{6, 7}, {25, 7}, {50, 7}, {100, 7}, {340, 40}})
                b->Args({c, r, validOnly, widened});
}
BENCHMARK(Head)->Apply(HeadArgs)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void PreEncoder(benchmark::State& state) {
    at::set_num_threads(8);
    at::NoGradGuard noGrad;
    const Nemotron3MLXNetwork& net = network(state.range(0) != 0);
    const at::Tensor mel = at::randn({1, 3040, 128});
    // One window serves a 340-frame chunk offline.
    measure(state, 380.0 * 1024 * 512, 0.08 * 340,
            [&] { benchmark::DoNotOptimize(net.encoder().preEncode()(mel).data_ptr<float>()); });
    state.SetLabel(state.range(0) ? "widened" : "packed");
}
BENCHMARK(PreEncoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Float32Matmul(benchmark::State& state) {
    at::set_num_threads(8);
    const at::Tensor a = at::randn({684, 512});
    const at::Tensor b = at::randn({512, 2048});
    measure(state, 684.0 * 512 * 2048, 1.0,
            [&] { benchmark::DoNotOptimize(at::matmul(a, b).data_ptr<float>()); });
}
BENCHMARK(Float32Matmul)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
