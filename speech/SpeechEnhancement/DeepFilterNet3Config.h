#pragma once
// The settings of the 48 kHz noise suppressor network.

#include <cstdint>

namespace SpeechEnhancement {

struct DeepFilterNet3Config {
    std::int64_t fftSize = 960;
    std::int64_t hopSize = 480;
    std::int64_t erbBands = 32;
    std::int64_t dfBins = 96;
    std::int64_t dfOrder = 5;
    std::int64_t dfLookahead = 2;
    std::int64_t convCh = 64;
    std::int64_t embHidden = 256;
    std::int64_t encGruLayers = 1;
    std::int64_t erbDecGruLayers = 2;
    std::int64_t dfHidden = 256;
    std::int64_t dfGruLayers = 2;
    std::int64_t encLinGroups = 32;
    std::int64_t linGroups = 16;
    // The deep-filter decoder's recurrent input takes its own count, not
    // linGroups: the publisher's layer keeps its default there.
    std::int64_t dfGruInGroups = 8;
    std::int64_t sampleRate = 48000;
    std::int64_t convLookahead = 2;
    float lsnrMax = 35.0f;
    float lsnrMin = -15.0f;
    float normTau = 1.0f;

    static const DeepFilterNet3Config& defaultConfig();

    std::int64_t freqBins() const { return fftSize / 2 + 1; }
    // The smoothing factor of the running feature normalisations: the decay
    // per hop, rounded to the fewest decimals that keep it below 1.
    float normAlpha() const;
};

}  // namespace SpeechEnhancement
