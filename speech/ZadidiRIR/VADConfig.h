#pragma once
// The tunable numbers of the voice activity detectors: thresholds and
// duration limits that turn speech probabilities into regions (with the
// windowed detector's window geometry), the segmentation network's shape,
// and the end-of-turn hold of the streaming state machine.

#include <cstdint>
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

// The segmentation network's shape; only its preset exists.
class SegmentationConfig {
  public:
    static const SegmentationConfig& defaultConfig();

    std::int64_t sampleRate() const { return 16000; }
    // Output channels, kernel lengths, strides and pooling sizes of the
    // waveform front end's blocks (equal lengths; the pooling is carried but
    // the network always pools by 3).
    const std::vector<int>& sincnetFilters() const { return sincnetFilters_; }
    const std::vector<int>& sincnetKernelSizes() const { return sincnetKernelSizes_; }
    const std::vector<int>& sincnetStrides() const { return sincnetStrides_; }
    const std::vector<int>& sincnetPoolSizes() const { return sincnetPoolSizes_; }
    int lstmHiddenSize() const { return 128; }
    int lstmNumLayers() const { return 4; }
    int linearHiddenSize() const { return 128; }
    int linearNumLayers() const { return 2; }
    // The powerset of up to two of three local speakers.
    int numClasses() const { return 7; }

  private:
    SegmentationConfig() = default;

    std::vector<int> sincnetFilters_{80, 60, 60};
    std::vector<int> sincnetKernelSizes_{251, 5, 5};
    std::vector<int> sincnetStrides_{10, 1, 1};
    std::vector<int> sincnetPoolSizes_{3, 3, 3};
};

struct TurnCompletionConfig {
    float threshold = 0.5f;           // an end-of-turn probability at least this ends the turn
    float maxSilenceDuration = 2.0f;  // seconds a held pause may last; 0 or less: no limit
    float preRollDuration = 0.5f;     // seconds before the opening chunk given to the model

    static const TurnCompletionConfig& defaultConfig();

    friend bool operator==(const TurnCompletionConfig&, const TurnCompletionConfig&) = default;
};

}  // namespace ZadidiRIR
