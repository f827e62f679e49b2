// The translation network at its real size (418M: width 1024, 24 + 24
// layers, 16 heads, feed-forward 4096, vocabulary 128,112) with random
// weights, float and 8-bit, on 1 and 8 threads: decoder tokens per second
// for batches of 1 and 8 over a 64-token source, beside the memory floor of
// a step (bytes it must read over the read bandwidth measured here), the
// encoder's time for 64 tokens, and the peak resident memory.
// Usage: translation_bench [steps per measurement, default 32] [bits: 0 or 8,
// default both]

#include "../TensorReadBandwidth.h"
#include "MLXCommon/TensorThreads.h"
#include "OrvoTranslation/M2M100Model.h"
#include "OrvoTranslation/M2M100Network.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

using namespace OrvoTranslation;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

M2M100Config realConfig() {
    M2M100Config c;
    c.dModel = 1024;
    c.encoderLayers = 24;
    c.decoderLayers = 24;
    c.encoderAttentionHeads = 16;
    c.decoderAttentionHeads = 16;
    c.encoderFfnDim = 4096;
    c.decoderFfnDim = 4096;
    c.vocabSize = 128112;
    c.maxPositionEmbeddings = 1024;
    c.scaleEmbedding = true;
    c.padTokenId = 1;
    c.eosTokenId = 2;
    c.decoderStartTokenId = 2;
    return c;
}

// What one decoder step reads: the decoder's weights (cross keys and values
// are projected once, so their projections are left out), and the tied head.
double stepBytes(const M2MNetwork& network) {
    double bytes = 0;
    for (const auto& [name, tensor] : network.namedParameters()) {
        const bool decoder = name.starts_with("model.decoder.");
        const bool crossKeyValue = name.find("encoder_attn.k_proj") != std::string::npos ||
                                   name.find("encoder_attn.v_proj") != std::string::npos;
        if ((decoder && !crossKeyValue) || name.starts_with("model.shared.")) {
            bytes += static_cast<double>(tensor.nbytes());
        }
    }
    return bytes;
}

long peakResidentMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t steps = argc > 1 ? std::atoll(argv[1]) : 32;
    const std::vector<int> widths =
        argc > 2 ? std::vector<int>{std::atoi(argv[2])} : std::vector<int>{0, 8};
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure shows as soon as it is measured
    std::vector<std::int64_t> source(64);
    std::iota(source.begin(), source.end(), 100);
    source.front() = 128022;
    source.back() = 2;

    for (int bits : widths) {
        at::manual_seed(1);
        const M2M100Model model(realConfig(), bits);
        const M2MNetwork& network = model.network();
        const double bytes = stepBytes(network);
        std::printf("%s weights: %.0f MiB read per decoder step\n", bits ? "8-bit" : "float",
                    bytes / 1048576.0);
        for (int threads : {1, 8}) {
            const double bandwidth = bench::tensorReadBandwidth(threads);
            MLXCommon::configureTensorThreads(threads);
            at::InferenceMode inference;
            const at::Tensor ids = at::tensor(source, at::kLong).reshape({1, 64});
            const at::Tensor mask = at::ones({1, 64}, at::kLong);
            network.encode(ids, mask);  // warm up
            auto start = Clock::now();
            const at::Tensor memory = network.encode(ids, mask);
            const double encoderMs = secondsSince(start) * 1000;
            for (std::int64_t batch : {1, 8}) {
                const at::Tensor batchMemory = memory.expand({batch, 64, 1024}).contiguous();
                const at::Tensor batchMask = mask.expand({batch, 64}).contiguous();
                auto state = network.startDecoding(batchMemory, batchMask, steps + 1);
                const at::Tensor token = at::full({batch, 1}, 7, at::kLong);
                network.decoderStep(token, 0, state);
                start = Clock::now();
                for (std::int64_t s = 1; s <= steps; ++s) network.decoderStep(token, s, state);
                const double perStep = secondsSince(start) / static_cast<double>(steps);
                const double floor = bytes / bandwidth;
                std::printf(
                    "  %d threads, batch %lld: %.1f tokens/s (%.1f ms a step; memory floor %.1f ms "
                    "at %.1f GB/s, %.2fx the floor)\n",
                    threads, static_cast<long long>(batch), static_cast<double>(batch) / perStep,
                    perStep * 1000, floor * 1000, bandwidth * 1e-9, perStep / floor);
            }
            std::printf("  %d threads: encoder %.1f ms for 64 tokens\n", threads, encoderMs);
        }
    }
    std::printf("peak resident memory: %ld MiB\n", peakResidentMiB());
    return 0;
}
