#pragma once
// Which processors a model may run on, and the one environment setting that
// overrides every model's choice. On Linux every model runs on the CPU; the
// setting is still parsed and named so that logs and settings read the same.

#include <optional>
#include <string>
#include <string_view>

namespace MLXCommon {

// Raw values are the numbers the settings and logs use.
enum class MLComputeUnits : int { cpuOnly = 0, cpuAndGPU = 1, all = 2, cpuAndNeuralEngine = 3 };

inline int rawValue(MLComputeUnits units) {
    return static_cast<int>(units);
}

namespace CoreMLComputeUnitsResolver {

inline constexpr const char* envKey = "SPEECH_COREML_COMPUTE_UNITS";

// Accepts (trimmed, any case) "ane", "cpuandneuralengine", "neuralengine",
// "gpu", "cpuandgpu", "cpu", "cpuonly" and "all".
std::optional<MLComputeUnits> parse(std::string_view text);

// "cpu", "gpu", "all", "ane"; "unknown(n)" for any other raw number.
std::string shortName(MLComputeUnits units);

// "cpuOnly", "cpuAndGPU", "all", "cpuAndNeuralEngine"; "unknown(n)" otherwise.
std::string displayName(MLComputeUnits units);

// The environment's choice when it is set and parses, else the default.
// Reads the environment afresh on every call.
MLComputeUnits resolved(MLComputeUnits defaultUnits);

}  // namespace CoreMLComputeUnitsResolver

}  // namespace MLXCommon
