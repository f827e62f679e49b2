#pragma once
// The end of a unified run: settles the speakers of the whole transcript once
// more with all the evidence of the recording. It relabels every line from
// the final diarization, gives a speaker to lines still unknown, decides once
// more which voice is the user and merges the voices absorbed into it, joins
// voices heard on both tracks, lifts quiet leftovers of the user's own
// microphone speech, sets background voices of the microphone aside when
// asked to, finds call-audio speakers that are only the user's voice leaking
// back, sends the lines whose label changed and fills the run's result.
//
// Runs once, on the run's thread, after every track and the consumer are
// done; it changes the registry (merges), the attribution's user ids and the
// me state for good.

#include "OrvoPipeline/MeResolver.h"
#include "OrvoPipeline/NoiseFloor.h"
#include "OrvoPipeline/PipelineRunner.h"
#include "OrvoPipeline/SpeakerAttribution.h"
#include "OrvoPipeline/SpeakerRoster.h"
#include "OrvoPipeline/TrackTask.h"
#include "OrvoPipeline/UnifiedDiarization.h"

#include "OrvoDomain/DiarizationSnapshot.h"
#include "OrvoDomain/SpeakerRegistry.h"
#include "OrvoDomain/TimeSpan.h"
#include "OrvoDomain/Track.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace OrvoPipeline {

struct UnifiedFinalPass {
    // The run's objects; all outlive the pass.
    const UnifiedDiarization::Config& config;
    OrvoDomain::SpeakerRegistry& registry;
    SpeakerAttribution& attribution;
    MeState& meState;
    const NoiseFloor& micFloor;
    double ownVoiceBleedMinFraction = 0.5;
    // Either may be empty; called on the calling thread and must not block.
    std::function<void(const PipelineRunner::Event&)> onEvent;
    std::function<void(const std::vector<OrvoDomain::SpeakerIdentity>&)> onSpeakers;

    // `snapshots`: the final snapshot of every track that has one; `live`:
    // the outcomes of the track tasks, in the order they finished (their live
    // spans and final voices are used); `ownSpeech`: the spans of the
    // microphone segments taken for transcription.
    PipelineRunner::Result run(
        const std::map<OrvoDomain::Track, OrvoDomain::DiarizationSnapshot>& snapshots,
        const std::vector<TrackOutcome>& live, const std::vector<OrvoDomain::TimeSpan>& ownSpeech,
        const std::map<OrvoDomain::Track, InputGainSummary>& gains,
        const FrontEndReport& report) const;
};

}  // namespace OrvoPipeline
