#pragma once
// An echo canceller's model folder as the repository has it, for tests and
// the benchmark: zero controller weights, a sqrt-Hann window, a
// compiled-model folder that the pass-through mask never reads; and the
// canceller loaded from it offline with the pass-through mask.

#include "NpzTestSupport.h"
#include "SpeechEnhancement/AmbrelEchoCanceller.h"

#include <cmath>
#include <numbers>

namespace SpeechEnhancement::testing {

// A periodic sqrt-Hann window: w[n]² + w[n + 256]² = 1.
inline std::vector<float> sqrtHann(std::size_t size = 512) {
    std::vector<float> w(size);
    for (std::size_t n = 0; n < size; ++n)
        w[n] = static_cast<float>(std::sqrt(0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / 512)));
    return w;
}

struct CancellerFolder {
    TemporaryFolder folder;

    // `omit` leaves one controller array out; the window has `windowSize` values.
    explicit CancellerFolder(const std::string& omit = "", std::size_t windowSize = 512) {
        std::vector<Member> members;
        for (const auto& [key, count] : AmbrelAECArtifacts::controllerArrays())
            if (key != omit)
                members.emplace_back(std::string(key) + ".npy",
                                     npyOf(std::vector<float>(count, 0.0f)));
        members.emplace_back("analysis_window.npy", npyOf(sqrtHann(windowSize)));
        folder.write("AmbrelAECFrontend.npz", archive(members));
        folder.write("config.json", "{}");
        folder.write("AmbrelAECResidualMask.mlmodelc/coremldata.bin", "compiled");
    }
};

inline std::shared_ptr<AmbrelEchoCanceller> loadCanceller(
    const std::filesystem::path& folder, bool prealignment = true,
    const AudioCommon::ModelLoadProgress& progress = {}) {
    auto registry = std::make_shared<MLXCommon::MLNetworkRegistry>();
    registerAmbrelPassThroughMask(*registry);
    const MLXCommon::CoreMLLoader runner(registry);
    return AmbrelEchoCanceller::fromPretrained(
        runner, std::string(AmbrelEchoCanceller::defaultModelId), folder, true,
        MLXCommon::MLComputeUnits::cpuOnly, prealignment, progress);
}

}  // namespace SpeechEnhancement::testing
