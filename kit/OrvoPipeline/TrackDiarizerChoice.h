#pragma once
// Which diarizer a track feeds in the hybrid engine, and whether the enrolled
// voiceprint may be handed to a unified run's speaker registry.

#include "OrvoDomain/Track.h"
#include "OrvoDomain/Voiceprint.h"
#include "OrvoPipeline/Diarizer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace OrvoPipeline {

// The others track gets the runner's diarizer; the microphone track gets the
// front end's microphone diarizer only when the plan diarizes it. An absent
// factory leaves the track without a diarizer (null); a factory's error
// passes through.
std::shared_ptr<Diarizer> hybridTrackDiarizer(
    OrvoDomain::Track track, bool diarizeMic,
    const std::function<std::shared_ptr<Diarizer>()>& makeDiarizer,
    const std::function<std::shared_ptr<Diarizer>()>& makeMicDiarizer);

// The voiceprint when it has the current format version and, if a model is
// named, was made by exactly that model (case-sensitive); else nothing.
std::optional<OrvoDomain::Voiceprint> usableVoiceprint(
    const std::optional<OrvoDomain::Voiceprint>& voiceprint,
    const std::optional<std::string>& model);

}  // namespace OrvoPipeline
