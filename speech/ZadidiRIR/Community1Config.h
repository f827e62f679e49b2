#pragma once
// The Community-1 diarizer's clustering settings, the fixed constants of its
// model family, what a caller knows about the number of speakers, and the
// one error type of its components.

#include "Error/Error.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ZadidiRIR {

struct Community1Config {
    float clusteringThreshold = 0.6f;  // linkage cut, Euclidean distance of unit centroids
    float fa = 0.07f;                  // VBx acoustic scaling
    float fb = 0.8f;                   // VBx speaker regularisation
    float initialSmoothing = 7.0f;     // applied to one-hot labels before the softmax
    std::int64_t maxIterations = 20;   // VBx iterations at most
    float convergenceEpsilon = 1e-4f;  // VBx stops when its bound grows less than this
    float minimumActiveRatio = 0.2f;   // share of frames a local speaker must speak alone
    float speakerPriorCutoff = 1e-7f;  // VBx speakers with a larger prior become clusters

    static constexpr std::int64_t sampleRate = 16000;
    static constexpr std::int64_t chunkSamples = 160000;
    static constexpr float chunkDuration = 10.0f;
    static constexpr float chunkStep = 1.0f;
    static constexpr std::int64_t framesPerChunk = 589;
    static constexpr std::int64_t localSpeakers = 3;
    static constexpr std::int64_t embeddingDimension = 256;
    static constexpr std::int64_t pldaDimension = 128;
    static constexpr float frameDuration = 0.0619375f;
    static constexpr float frameStep = 0.016875f;

    // The field defaults above.
    static const Community1Config& defaultConfig();

    friend bool operator==(const Community1Config&, const Community1Config&) = default;
};

class Community1Error : public platform::Error {
  public:
    enum class Kind { invalidBundle, invalidSpeakerBounds, inference };

    static Community1Error invalidBundle(std::string message);
    static Community1Error invalidSpeakerBounds(std::string message);
    static Community1Error inference(std::string stage, std::string reason);

    Kind kind() const { return kind_; }
    // invalidBundle and invalidSpeakerBounds: the message; inference: the reason.
    const std::string& message() const { return message_; }
    const std::string& stage() const { return stage_; }
    std::string errorDescription() const { return userDescription(); }

  private:
    Community1Error(Kind kind, std::string message, std::string stage, const std::string& text)
        : platform::Error(text),
          kind_(kind),
          message_(std::move(message)),
          stage_(std::move(stage)) {}

    Kind kind_;
    std::string message_;
    std::string stage_;
};

struct Community1SpeakerBounds {
    std::optional<std::int64_t> exact;    // the number wanted, capped by the embeddings
    std::int64_t minimum = 1;             // when exact is absent
    std::optional<std::int64_t> maximum;  // when exact is absent

    // Nothing known: the clustering decides.
    static const Community1SpeakerBounds& inferred();

    // Throws Community1Error::invalidSpeakerBounds for the first broken rule:
    // exact below 1, minimum below 1, maximum below minimum (the last two
    // also when exact is given).
    void validate() const;
};

}  // namespace ZadidiRIR
