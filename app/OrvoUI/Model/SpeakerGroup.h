#pragma once
// Consecutive transcript lines of one speaker, as the transcript views show
// them under one speaker header.

#include "OrvoUI/Model/TranscriptLine.h"

#include <string>
#include <vector>

namespace OrvoUI::Model {

struct SpeakerGroup {
    std::string id;  // "g" followed by the group's position from 0
    std::string speakerID;
    std::vector<TranscriptLine> lines;

    // Only neighbours join: speakers A, B, A give three groups.
    static std::vector<SpeakerGroup> group(const std::vector<TranscriptLine>& lines);

    bool operator==(const SpeakerGroup&) const = default;
};

}  // namespace OrvoUI::Model
