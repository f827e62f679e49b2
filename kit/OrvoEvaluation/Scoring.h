#pragma once
// How a run's transcript compares with its reference case: word errors on
// each track and on both, and the lines the call track carried that only
// echo what was said in the room (the user's own voice coming back from the
// far end), which a recording must not keep as someone else's words.

#include "OrvoEvaluation/WordErrorRate.h"

#include "OrvoDomain/PipelineOutput.h"
#include "OrvoDomain/Track.h"
#include "OrvoPipeline/ReferenceCase.h"

#include <map>

namespace OrvoEvaluation {

struct TranscriptScore {
    std::map<OrvoDomain::Track, WordErrors> byTrack;
    WordErrors all;
    // Lines of the run on the call track that lie over speech of the room
    // (the microphone's reference lines) and over nobody on the call.
    int echoedLines = 0;
};

// Each track's text is its lines in time order, joined.
TranscriptScore scoreTranscript(const OrvoPipeline::ReferenceCase& reference,
                                const OrvoDomain::PipelineOutput& run);

}  // namespace OrvoEvaluation
