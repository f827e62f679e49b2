#include "OrvoPipeline/TrackDiarizerChoice.h"

namespace OrvoPipeline {

using OrvoDomain::Track;
using OrvoDomain::Voiceprint;

std::shared_ptr<Diarizer> hybridTrackDiarizer(
    Track track, bool diarizeMic, const std::function<std::shared_ptr<Diarizer>()>& makeDiarizer,
    const std::function<std::shared_ptr<Diarizer>()>& makeMicDiarizer) {
    if (track == Track::others) return makeDiarizer ? makeDiarizer() : nullptr;
    if (!diarizeMic) return nullptr;
    return makeMicDiarizer ? makeMicDiarizer() : nullptr;
}

std::optional<Voiceprint> usableVoiceprint(const std::optional<Voiceprint>& voiceprint,
                                           const std::optional<std::string>& model) {
    if (!voiceprint || voiceprint->version != Voiceprint::currentVersion) return std::nullopt;
    if (model && voiceprint->model != *model) return std::nullopt;
    return voiceprint;
}

}  // namespace OrvoPipeline
