#pragma once
// Which diarizer a track feeds, in the unified or the hybrid engine, and
// whether the enrolled voiceprint may be handed to a unified run's speaker
// registry.

#include "OrvoDomain/SpeakerRegistry.h"
#include "OrvoDomain/Track.h"
#include "OrvoDomain/Voiceprint.h"
#include "OrvoPipeline/Diarizer.h"
#include "OrvoPipeline/UnifiedDiarization.h"
#include "OrvoPipeline/UnifiedTrackDiarizer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace OrvoPipeline {

// The others track gets the runner's diarizer; the microphone track gets the
// front end's microphone diarizer only when the plan diarizes it. An absent
// factory, or one that gives nothing, leaves the track without a diarizer
// (null); a factory's error passes through.
std::shared_ptr<Diarizer> hybridTrackDiarizer(
    OrvoDomain::Track track, bool diarizeMic,
    const std::function<std::shared_ptr<Diarizer>()>& makeDiarizer,
    const std::function<std::shared_ptr<Diarizer>()>& makeMicDiarizer);

// The unified engine's diarizer of a track: the components' analyser, a
// live tracker against the run's registry with the `tracker` settings, and a
// final pass when `refineTracks` holds the track and the components make
// one (kept from diarizing in the background unless `finalInBackground`);
// both get the components' debug hook. A factory's error passes through
// before anything else is built; an analyser factory that gives nothing
// leaves the track without a diarizer (null).
std::shared_ptr<UnifiedTrackDiarizer> unifiedTrackDiarizer(
    OrvoDomain::Track track, const UnifiedDiarization::Config& config,
    const std::shared_ptr<OrvoDomain::SpeakerRegistry>& registry,
    const UnifiedDiarizationComponents& components);

// A track's diarizer, if any; `unified` is set (and is `diarizer`) in the
// unified engine, so its caller can forward speech and read final voices.
struct TrackDiarizer {
    std::shared_ptr<Diarizer> diarizer;
    std::shared_ptr<UnifiedTrackDiarizer> unified;
};

// Unified when the plan carries unified settings and the run has both a
// registry and unified components; otherwise the hybrid choice above.
TrackDiarizer chooseTrackDiarizer(
    OrvoDomain::Track track, const UnifiedDiarization::Config* unified,
    const std::shared_ptr<OrvoDomain::SpeakerRegistry>& registry,
    const UnifiedDiarizationComponents* components, bool diarizeMic,
    const std::function<std::shared_ptr<Diarizer>()>& makeDiarizer,
    const std::function<std::shared_ptr<Diarizer>()>& makeMicDiarizer);

// The voiceprint when it has the current format version and, if a model is
// named, was made by exactly that model (case-sensitive); else nothing.
std::optional<OrvoDomain::Voiceprint> usableVoiceprint(
    const std::optional<OrvoDomain::Voiceprint>& voiceprint,
    const std::optional<std::string>& model);

}  // namespace OrvoPipeline
