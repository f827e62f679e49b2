/*
 * Checks each requested front-end piece against the run's tracks and the available factories,
 * without building any stage. The unified choice has to be settled before the microphone diarizer,
 * which depends on it. The report is filled last from the finished plan, so it tells what will run
 * rather than what was requested, with a note for each piece dropped for want of a model.
 */
#include "OrvoPipeline/FrontEndPlan.h"

#include <string>

namespace OrvoPipeline {

using OrvoDomain::Track;

FrontEndPlan FrontEndPlan::make(const std::set<Track>& tracks, const PipelineRunnerConfig& config,
                                const FrontEndComponents& components, bool hasUnifiedComponents) {
    FrontEndPlan plan;
    std::vector<std::string> notes;
    const FrontEnd& frontEnd = config.frontEnd;

    if (frontEnd.denoiser != FrontEnd::DenoiserKind::off) {
        if (components.makeDenoiser) {
            for (Track track : tracks) {
                if (frontEnd.denoiseTracks.count(track)) plan.denoise.insert(track);
            }
        } else {
            notes.push_back("denoiser " + std::string(rawValue(frontEnd.denoiser)) +
                            ": no model loaded");
        }
    }

    // Needs both tracks; with either one absent, echo cancellation stays off without a note.
    if (frontEnd.echoCancellation != FrontEnd::EchoCancellerKind::off && tracks.count(Track::me) &&
        tracks.count(Track::others)) {
        if (components.makeEchoCanceller) {
            plan.echo = true;
        } else {
            notes.push_back("echo cancellation " +
                            std::string(rawValue(frontEnd.echoCancellation)) + ": no model loaded");
        }
    }

    if (const auto* unified = config.diarization.unifiedConfig()) {
        if (hasUnifiedComponents) {
            plan.unified = *unified;
        } else {
            notes.push_back("unified diarization: no models loaded (hybrid used)");
        }
    }

    const auto micMode = config.micSpeakers.mode;
    // Tests the plan, not the request: a unified run that fell back to hybrid can still diarize
    // the microphone.
    if (micMode != MicSpeakers::Mode::meOnly && !plan.unified) {
        if (components.makeMicDiarizer) {
            // Without a microphone track this stays false, and no note is added.
            plan.diarizeMic = tracks.count(Track::me) > 0;
        } else {
            notes.push_back("mic speakers " + std::string(MicSpeakers::rawValue(micMode)) +
                            ": no mic diarizer loaded");
        }
    }

    FrontEndReport& report = plan.report;
    // Walks allTracks so that the report lists tracks in that order.
    for (Track track : OrvoDomain::allTracks) {
        if (plan.denoise.count(track)) report.denoisedTracks.push_back(track);
    }
    // Reports off also when a denoiser is available but none of its chosen tracks is in the run.
    report.denoiser = plan.denoise.empty() ? FrontEnd::DenoiserKind::off : frontEnd.denoiser;
    report.denoiseTarget = frontEnd.denoiseTarget;
    report.echoCancellation =
        plan.echo ? frontEnd.echoCancellation : FrontEnd::EchoCancellerKind::off;
    report.micSpeakers = plan.diarizeMic ? micMode : MicSpeakers::Mode::meOnly;
    report.skipped = std::move(notes);
    return plan;
}

}  // namespace OrvoPipeline
