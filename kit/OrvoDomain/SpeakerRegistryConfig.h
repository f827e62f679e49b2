#pragma once
// The speaker registry's 25 tuning values (the registry names this type as
// SpeakerRegistry::Config). Defaults are the unified engine's.

namespace OrvoDomain {

struct SpeakerRegistryConfig {
    double assignThreshold = 0.5;
    double newSpeakerMinSeconds = 2.0;
    double weakThreshold = 0.3;
    double updateMinSeconds = 2.0;
    double continuityWeight = 0.0;
    double meThreshold = 0.5;
    // Above every cosine, so during a run no voice takes the id of a speaker
    // not yet heard on its own track; tracks are joined only at the end.
    double crossTrackThreshold = 1.1;
    bool evidenceScaled = true;
    double reliabilityCeiling = 0.93;
    double reliabilityHalfSeconds = 0.6;
    double assignScale = 0.75;
    double minAssignThreshold = 0.25;
    double updateScale = 0.8;
    double updateFloor = 0.0;
    double updateMargin = 0.1;
    bool rankByEvidence = true;
    double minVisibleSeconds = 4.0;
    double maxPendingSeconds = 6.0;
    double expiryMergeScale = 0.6;
    double minPendingSpeechSeconds = 1.0;
    double mergeScale = 0.85;
    double mergeMargin = 0.1;
    double neighbourFoldScale = 0.5;
    double neighbourFoldMaxSeconds = 2.0;
    double continuityVeto = 0.6;

    // Fixed-threshold assignment, for callers that want it; nothing selects
    // it by itself.
    static SpeakerRegistryConfig fixedThresholds() {
        SpeakerRegistryConfig config;
        config.evidenceScaled = false;
        config.newSpeakerMinSeconds = 2.5;
        config.minVisibleSeconds = 0.0;
        return config;
    }

    friend bool operator==(const SpeakerRegistryConfig&, const SpeakerRegistryConfig&) = default;
};

}  // namespace OrvoDomain
