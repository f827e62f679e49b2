#pragma once
// The tunable numbers of the voice activity detectors: thresholds and
// duration limits that turn speech probabilities into regions (with the
// windowed detector's window geometry), the segmentation network's shape,
// and the end-of-turn hold of the streaming state machine.

#include <cstdint>
#include <utility>
#include <vector>

namespace ZadidiRIR {

struct VADConfig {
    float onset = 0.767f;               // a probability at least this may start speech
    float offset = 0.377f;              // a probability below this may end speech
    float minSpeechDuration = 0.136f;   // seconds; shorter regions are not reported
    float minSilenceDuration = 0.067f;  // seconds; shorter pauses are bridged
    float windowDuration = 10.0f;       // seconds per analysis window (windowed detector)
    float stepRatio = 0.1f;             // hop between windows, as a fraction of a window

    // The windowed detector's preset (the field defaults above).
    static const VADConfig& defaultConfig();
    // The Silero preset: one 512-sample chunk at 16 kHz per window, no overlap.
    static const VADConfig& sileroDefault();

    friend bool operator==(const VADConfig&, const VADConfig&) = default;
};

// The segmentation network's shape. Fields are read-only; other shapes than
// the preset serve reduced networks in tests.
class SegmentationConfig {
  public:
    static const SegmentationConfig& defaultConfig();

    SegmentationConfig() = default;
    SegmentationConfig(std::vector<int> sincnetFilters, std::vector<int> sincnetKernelSizes,
                       std::vector<int> sincnetStrides, int lstmHiddenSize, int lstmNumLayers,
                       int linearHiddenSize, int linearNumLayers)
        : sincnetFilters_(std::move(sincnetFilters)),
          sincnetKernelSizes_(std::move(sincnetKernelSizes)),
          sincnetStrides_(std::move(sincnetStrides)),
          sincnetPoolSizes_(sincnetFilters_.size(), 3),
          lstmHiddenSize_(lstmHiddenSize),
          lstmNumLayers_(lstmNumLayers),
          linearHiddenSize_(linearHiddenSize),
          linearNumLayers_(linearNumLayers) {}

    std::int64_t sampleRate() const { return 16000; }
    // Output channels, kernel lengths, strides and pooling sizes of the
    // waveform front end's blocks (equal lengths; the pooling is carried but
    // the network always pools by 3).
    const std::vector<int>& sincnetFilters() const { return sincnetFilters_; }
    const std::vector<int>& sincnetKernelSizes() const { return sincnetKernelSizes_; }
    const std::vector<int>& sincnetStrides() const { return sincnetStrides_; }
    const std::vector<int>& sincnetPoolSizes() const { return sincnetPoolSizes_; }
    int lstmHiddenSize() const { return lstmHiddenSize_; }
    int lstmNumLayers() const { return lstmNumLayers_; }
    int linearHiddenSize() const { return linearHiddenSize_; }
    int linearNumLayers() const { return linearNumLayers_; }
    // The powerset of up to two of three local speakers.
    int numClasses() const { return 7; }

  private:
    std::vector<int> sincnetFilters_{80, 60, 60};
    std::vector<int> sincnetKernelSizes_{251, 5, 5};
    std::vector<int> sincnetStrides_{10, 1, 1};
    std::vector<int> sincnetPoolSizes_{3, 3, 3};
    int lstmHiddenSize_ = 128;
    int lstmNumLayers_ = 4;
    int linearHiddenSize_ = 128;
    int linearNumLayers_ = 2;
};

struct TurnCompletionConfig {
    float threshold = 0.5f;           // an end-of-turn probability at least this ends the turn
    float maxSilenceDuration = 2.0f;  // seconds a held pause may last; 0 or less: no limit
    float preRollDuration = 0.5f;     // seconds before the opening chunk given to the model

    static const TurnCompletionConfig& defaultConfig();

    friend bool operator==(const TurnCompletionConfig&, const TurnCompletionConfig&) = default;
};

}  // namespace ZadidiRIR
