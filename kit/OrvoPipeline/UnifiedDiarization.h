#pragma once
// Settings and model factories of the unified speaker engine, and the choice
// of engine per run.

#include "OrvoDomain/SpeakerRegistryConfig.h"
#include "OrvoDomain/Track.h"
#include "OrvoDomain/Voiceprint.h"
#include "OrvoPipeline/MeResolver.h"
#include "OrvoPipeline/SpeakerWindowAnalyzer.h"
#include "OrvoPipeline/StreamingSpeakerTrackerConfig.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace OrvoPipeline {

class WindowedDiarizer;

namespace UnifiedDiarization {

struct Config {
    StreamingSpeakerTrackerConfig tracker;
    OrvoDomain::SpeakerRegistryConfig registry;
    MeResolver::Config me;
    std::optional<OrvoDomain::Voiceprint> voiceprint;
    std::set<OrvoDomain::Track> refineTracks = {OrvoDomain::Track::me, OrvoDomain::Track::others};
    bool finalInBackground = true;
    double finalLinkThreshold = 0.6;
    double finalMergeThreshold = 0.6;
    double finalMergeScale = 0.0;
    bool speechGated = true;
    double crossTrackMergeThreshold = 0.7;
    double crossTrackMinSeconds = 15.0;
    bool dropBackground = false;
    double backgroundDropDB = 12.0;

    friend bool operator==(const Config&, const Config&) = default;
};

}  // namespace UnifiedDiarization

// The model-dependent parts of the unified engine. The factories may throw
// and may be called from any thread.
struct UnifiedDiarizationComponents {
    std::function<std::shared_ptr<SpeakerWindowAnalyzer>(OrvoDomain::Track)> makeAnalyzer;
    // Empty: no final pass on any track.
    std::function<std::shared_ptr<WindowedDiarizer>(OrvoDomain::Track)> makeFinal;
    std::optional<std::string> embeddingModel;
    // A developer's diagnostic hook, set in code only; empty by default and
    // never switched on by configuration.
    std::function<void(const std::map<std::string, std::any>&)> debug;
};

// The speaker engine of a run: unified with its settings, or hybrid.
class DiarizationMode {
  public:
    DiarizationMode() = default;  // hybrid

    static DiarizationMode hybrid() { return {}; }
    static DiarizationMode unified(UnifiedDiarization::Config config) {
        DiarizationMode mode;
        mode.unified_ = std::move(config);
        return mode;
    }

    bool isUnified() const { return unified_.has_value(); }
    // The unified settings; null in hybrid mode.
    const UnifiedDiarization::Config* unifiedConfig() const {
        return unified_ ? &*unified_ : nullptr;
    }

    friend bool operator==(const DiarizationMode&, const DiarizationMode&) = default;

  private:
    std::optional<UnifiedDiarization::Config> unified_;
};

}  // namespace OrvoPipeline
