#pragma once
// The speakers a pass over a recording's audio gives the lines the library
// already holds of it: a recording finished by recovery keeps the lines it
// showed, and only who spoke each is settled again, as Stop would have.

#include "OrvoStore/Records.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <vector>

namespace OrvoStore::UI {

// Each stored line takes the speaker of the pass's line on its track that
// overlaps it most (the earliest on a tie); a line the pass heard nothing
// over keeps its speaker, except that one still waiting to be settled is
// unknown now. Only the lines whose speaker changes are given.
std::vector<LineSpeaker> speakersFromPass(const std::vector<LineRecord>& stored,
                                          const std::vector<OrvoUI::Model::TranscriptLine>& pass);

}  // namespace OrvoStore::UI
