#pragma once
// The work of one track of a run (private to the runner): reads the source's
// chunks to the end, passes each through the front end (echo, denoiser, level
// stage), voice activity detection and segmentation, and diarizer feeding,
// hands segments to the run's queue and finishes the track's diarizer once
// the run has transcribed everything.

#include "OrvoPipeline/EchoReferenceBus.h"
#include "OrvoPipeline/FrontEndPlan.h"
#include "OrvoPipeline/Gate.h"
#include "OrvoPipeline/MeResolution.h"
#include "OrvoPipeline/NoiseFloor.h"
#include "OrvoPipeline/PipelineRunner.h"
#include "OrvoPipeline/SegmentQueue.h"
#include "OrvoPipeline/SpeakerAttribution.h"
#include "OrvoPipeline/SpeakerRoster.h"

#include "OrvoDomain/SpeakerRegistry.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace OrvoPipeline {

// What the run shares with every track; all of it outlives the tracks.
struct TrackShared {
    SegmentQueue* queue = nullptr;
    Gate* transcribed = nullptr;     // opened once every segment is transcribed
    Gate* othersFinished = nullptr;  // opened once the call audio's diarizer finished
    SpeakerAttribution* attribution = nullptr;
    const FrontEndPlan* plan = nullptr;
    EchoReferenceBus* echo = nullptr;  // only when echo cancellation runs
    MeState* meState = nullptr;
    NoiseFloor* micFloor = nullptr;
    // Unified mode only: the run's speaker registry, and the decision on
    // which of its speakers is the user, made again after every update.
    std::shared_ptr<OrvoDomain::SpeakerRegistry> registry;
    MeResolution* meResolution = nullptr;
};

struct TrackOutcome {
    OrvoDomain::Track track = OrvoDomain::Track::me;
    // What the diarizer's finish() returned, or its last live snapshot when
    // its end-of-track work failed; absent without a diarizer.
    std::optional<OrvoDomain::DiarizationSnapshot> snapshot;
    std::optional<InputGainSummary> gain;
    std::optional<PipelineRunner::DiarizerFailure> diarizerFailure;
    // A unified track diarizer's live spans and final voices, read after its
    // finish(); absent and empty for any other diarizer.
    std::optional<std::vector<OrvoDomain::DiarizedSpan>> liveSpans;
    std::map<std::int64_t, OrvoDomain::SpeakerRegistry::TrackVoice> finalVoices;
    // What the track's factories actually gave it (one may return nothing).
    bool denoised = false;
    bool echoCancelled = false;
    bool diarized = false;
};

// Runs one track to its end on the calling thread. Throws what a factory,
// the source or a stage throws (the echo bus released from this track's side
// first), or platform::CancellationError when `stop` fires. `handedOff` is
// set once the track has told the queue it is done.
TrackOutcome runTrack(const PipelineRunner& runner, OrvoAudio::AudioSource& source,
                      const TrackShared& shared, std::stop_token stop,
                      std::atomic<bool>& handedOff);

}  // namespace OrvoPipeline
