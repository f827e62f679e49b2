#pragma once
// Mono float samples to a mel spectrogram: Hann-windowed frames, a real FFT,
// the magnitude raised to a power, a Slaney-scale filterbank with Slaney area
// normalisation, and an optional natural logarithm with a floor.

#include <ATen/ATen.h>

#include <vector>

namespace MLXCommon {

struct SlaneyMelConfig {
    int sampleRate = 0;
    int nFft = 0;
    int hop = 0;
    int win = 0;
    int nMels = 0;
    float fmin = 0;
    float fmax = 0;
    float power = 0;
    bool logMel = false;
    float logFloor = 0;
    bool centerPad = false;
    bool periodicHann = false;
};

namespace SlaneyMel {

// [frames, nMels] float32. Needs hop >= 1, win <= nFft, nMels >= 0, and with
// centerPad more than nFft / 2 samples; other inputs stop the process.
at::Tensor melSpec(const std::vector<float>& samples, const SlaneyMelConfig& config);
at::Tensor melSpecMLX(const std::vector<float>& samples, const SlaneyMelConfig& config);

// [nMels, nFft / 2 + 1], single precision throughout.
std::vector<float> filterbank(const SlaneyMelConfig& config);
// nFft values, the Hann window of length win at the start, zeros after.
std::vector<float> window(const SlaneyMelConfig& config);
std::vector<float> reflectPad(const std::vector<float>& samples, int padding);

}  // namespace SlaneyMel

}  // namespace MLXCommon
