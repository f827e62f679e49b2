/*
 * Decides which diarizer a track feeds and assembles it. chooseTrackDiarizer takes the unified
 * path when settings, registry and components are all present, and otherwise falls back on the two
 * hybrid factories. A separate check filters the enrolled voiceprint by format version and model.
 * Nothing is kept between calls.
 */
#include "OrvoPipeline/TrackDiarizerChoice.h"

#include "Error/ProgrammingError.h"

namespace OrvoPipeline {

using OrvoDomain::SpeakerRegistry;
using OrvoDomain::Track;
using OrvoDomain::Voiceprint;

std::shared_ptr<Diarizer> hybridTrackDiarizer(
    Track track, bool diarizeMic, const std::function<std::shared_ptr<Diarizer>()>& makeDiarizer,
    const std::function<std::shared_ptr<Diarizer>()>& makeMicDiarizer) {
    if (track == Track::others) return makeDiarizer ? makeDiarizer() : nullptr;
    if (!diarizeMic) return nullptr;
    return makeMicDiarizer ? makeMicDiarizer() : nullptr;
}

std::shared_ptr<UnifiedTrackDiarizer> unifiedTrackDiarizer(
    Track track, const UnifiedDiarization::Config& config,
    const std::shared_ptr<SpeakerRegistry>& registry,
    const UnifiedDiarizationComponents& components) {
    platform::precondition(components.makeAnalyzer != nullptr,
                           "unified components need an analyser factory");
    auto analyzer = components.makeAnalyzer(track);
    // Nothing else has been built yet. chooseTrackDiarizer passes this null on as no diarizer
    // rather than trying the hybrid factories.
    if (!analyzer) return nullptr;
    auto tracker = std::make_unique<StreamingSpeakerTracker>(track, std::move(analyzer), registry,
                                                             config.tracker);
    tracker->setDebug(components.debug);
    std::shared_ptr<WindowedDiarizer> final;
    if (config.refineTracks.contains(track) && components.makeFinal) {
        final = components.makeFinal(track);
    }
    // Has to happen here, while this function still holds the final pass; the next statement moves
    // it into the track diarizer.
    if (final && !config.finalInBackground) final->setIncremental(false);
    auto diarizer = std::make_shared<UnifiedTrackDiarizer>(
        track, std::move(tracker), std::move(final), registry, config.finalLinkThreshold,
        config.finalMergeThreshold, config.speechGated, config.finalMergeScale);
    diarizer->setDebug(components.debug);
    return diarizer;
}

TrackDiarizer chooseTrackDiarizer(
    Track track, const UnifiedDiarization::Config* unified,
    const std::shared_ptr<SpeakerRegistry>& registry,
    const UnifiedDiarizationComponents* components, bool diarizeMic,
    const std::function<std::shared_ptr<Diarizer>()>& makeDiarizer,
    const std::function<std::shared_ptr<Diarizer>()>& makeMicDiarizer) {
    if (unified && registry && components) {
        auto diarizer = unifiedTrackDiarizer(track, *unified, registry, *components);
        // Both members point at one object, so speech reported through `unified` reaches the same
        // diarizer that gets the audio.
        return {diarizer, diarizer};
    }
    return {hybridTrackDiarizer(track, diarizeMic, makeDiarizer, makeMicDiarizer), nullptr};
}

std::optional<Voiceprint> usableVoiceprint(const std::optional<Voiceprint>& voiceprint,
                                           const std::optional<std::string>& model) {
    if (!voiceprint || voiceprint->version != Voiceprint::currentVersion) return std::nullopt;
    // Without a named model, a voiceprint of the current version passes whichever model made it.
    if (model && voiceprint->model != *model) return std::nullopt;
    return voiceprint;
}

}  // namespace OrvoPipeline
