/*
 * Converts between compute unit values and their names, and lets an environment variable override
 * a caller's default. Names written by shortName and displayName for the four known values are all
 * accepted by parse, so a logged name can be used as the setting. Text that parse does not know
 * yields no value, and resolved then falls back to the default.
 */
#include "MLXCommon/ComputeUnits.h"

#include <cstdlib>

namespace MLXCommon::CoreMLComputeUnitsResolver {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string unknown(MLComputeUnits units) {
    return "unknown(" + std::to_string(rawValue(units)) + ")";
}

}  // namespace

std::optional<MLComputeUnits> parse(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    std::string lower(text);
    // Folds ASCII letters only, so the result does not depend on the locale: " ANE" with a
    // trailing newline becomes "ane".
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "ane" || lower == "cpuandneuralengine" || lower == "neuralengine") {
        return MLComputeUnits::cpuAndNeuralEngine;
    }
    if (lower == "gpu" || lower == "cpuandgpu") return MLComputeUnits::cpuAndGPU;
    if (lower == "cpu" || lower == "cpuonly") return MLComputeUnits::cpuOnly;
    if (lower == "all") return MLComputeUnits::all;
    return std::nullopt;
}

std::string shortName(MLComputeUnits units) {
    switch (units) {
        case MLComputeUnits::cpuOnly:
            return "cpu";
        case MLComputeUnits::cpuAndGPU:
            return "gpu";
        case MLComputeUnits::all:
            return "all";
        case MLComputeUnits::cpuAndNeuralEngine:
            return "ane";
    }
    // Reached only by a number cast to the enum that matches no enumerator, such as 7, which gives
    // "unknown(7)".
    return unknown(units);
}

std::string displayName(MLComputeUnits units) {
    switch (units) {
        case MLComputeUnits::cpuOnly:
            return "cpuOnly";
        case MLComputeUnits::cpuAndGPU:
            return "cpuAndGPU";
        case MLComputeUnits::all:
            return "all";
        case MLComputeUnits::cpuAndNeuralEngine:
            return "cpuAndNeuralEngine";
    }
    return unknown(units);
}

MLComputeUnits resolved(MLComputeUnits defaultUnits) {
    const char* value = std::getenv(envKey);
    if (value == nullptr) return defaultUnits;
    // A variable that is set but blank or misspelled counts as unset.
    return parse(value).value_or(defaultUnits);
}

}  // namespace MLXCommon::CoreMLComputeUnitsResolver
