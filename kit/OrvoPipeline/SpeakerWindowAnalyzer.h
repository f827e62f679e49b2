#pragma once
// The model behind the unified engine's live speaker tracker: per-frame
// activity of a window's local speakers and one voice embedding per speaker.
// Frame f of a window is centred firstFrameCenter() + f * frameStep()
// seconds after the window start.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace OrvoPipeline {

struct SpeakerWindow {
    // [frame][local speaker slot]: whether that slot speaks in that frame.
    std::vector<std::vector<bool>> activity;
    // [local speaker slot]: the slot's embedding in the window; absent when
    // the slot is silent or gave no usable (finite) embedding.
    std::vector<std::optional<std::vector<float>>> embeddings;
};

class SpeakerWindowAnalyzer {
  public:
    virtual ~SpeakerWindowAnalyzer() = default;

    virtual int windowSamples() const = 0;
    virtual double frameStep() const = 0;
    virtual double firstFrameCenter() const = 0;
    virtual int localSpeakers() const = 0;
    // Name of the speaker-embedding model, recorded with voiceprints.
    virtual std::string embeddingModel() const = 0;

    // `samples` holds windowSamples() samples.
    virtual SpeakerWindow analyze(std::span<const float> samples) = 0;
    // The window's embedding, each output frame weighted by frameMask (one
    // weight per frame: 1 to use it, 0 to ignore it).
    virtual std::vector<float> embed(std::span<const float> samples,
                                     std::span<const float> frameMask) = 0;
};

}  // namespace OrvoPipeline
