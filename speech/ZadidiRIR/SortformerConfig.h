#pragma once
// The settings of the end-to-end streaming diarizers: front-end geometry,
// chunk and context lengths (in encoder frames), the sizes of the speaker
// cache and FIFO with the rules that compress the cache, and the model
// variant that names the compiled bundle.

#include <cstdint>
#include <string>

namespace ZadidiRIR {

struct SortformerConfig {
    std::int64_t nMels = 128;
    // Analysis window in samples, at most 512 (the FFT always has 512 points);
    // the signal is reflection-padded by nFFT / 2 on each side.
    std::int64_t nFFT = 400;
    std::int64_t hopLength = 160;
    std::int64_t sampleRate = 16000;
    // The three lengths count encoder frames (subsamplingFactor mel frames
    // each), not seconds.
    float chunkLenSeconds = 340;
    float leftContextSeconds = 1;
    float rightContextSeconds = 40;
    std::int64_t subsamplingFactor = 8;
    // Mel frames per prediction frame; places prediction frames in time.
    std::int64_t predictionSubsamplingFactor = 8;
    std::int64_t spkcacheLen = 188;  // encoder frames; also the model's cache input
    std::int64_t fifoLen = 40;       // encoder frames; also the model's FIFO input
    std::int64_t fcDModel = 512;     // width of one encoder embedding
    std::int64_t maxSpeakers = 4;    // speaker slots per frame
    // Carried for reference; the diarizers binarise with a DiarizationConfig.
    float onset = 0.5f;
    float offset = 0.5f;
    float minSpeechDuration = 0.3f;
    float minSilenceDuration = 0.15f;
    std::int64_t spkcacheUpdatePeriod = 188;   // least frames moved from FIFO to cache at once
    std::int64_t spkcacheSilFramesPerSpk = 3;  // silence rows per speaker in a compressed cache
    float silenceThreshold = 0.2f;             // a frame whose probabilities sum below is silent
    float predScoreThreshold = 0.25f;          // probability floor of the cache frame scores
    float scoresBoostLatest = 0.05f;           // bonus of the newest cache frames
    float strongBoostRate = 0.75f;             // shares of a speaker's cache quota
    float weakBoostRate = 1.5f;
    float minPosScoresRate = 0.5f;
    std::int64_t maxIndex = 99999;  // marks an empty slot of the cache's top-k selection
    std::string variantName;        // selects the bundle's file name

    // The five presets; each call gives a fresh copy.
    static SortformerConfig defaultConfig();
    static SortformerConfig balanced();
    static SortformerConfig streaming();
    static SortformerConfig streamingUltra8();
    static SortformerConfig nemotron3Offline();

    // (left + chunk + right) x subsamplingFactor, each length truncated
    // toward zero first. A non-finite length or an overflow stops the process.
    std::int64_t coreMLInputFrames() const;
    // "Sortformer.mlmodelc", or "Sortformer_<variant>.mlmodelc".
    std::string coreMLModelFileName() const;

    friend bool operator==(const SortformerConfig&, const SortformerConfig&) = default;
};

// A float length truncated toward zero; a non-finite value or one outside
// the 64-bit range stops the process.
std::int64_t truncatedFrames(float value, const char* what);

}  // namespace ZadidiRIR
