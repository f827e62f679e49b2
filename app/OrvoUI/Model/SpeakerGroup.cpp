/*
 * Folds a transcript into runs in one pass, extending the last group while the speaker stays the
 * same.
 */
#include "OrvoUI/Model/SpeakerGroup.h"

namespace OrvoUI::Model {

std::vector<SpeakerGroup> SpeakerGroup::group(const std::vector<TranscriptLine>& lines) {
    std::vector<SpeakerGroup> groups;
    for (const TranscriptLine& line : lines) {
        if (!groups.empty() && groups.back().speakerID == line.speakerID) {
            groups.back().lines.push_back(line);
        } else {
            // The size is read before the push, so the first id is "g0".
            groups.push_back({"g" + std::to_string(groups.size()), line.speakerID, {line}});
        }
    }
    return groups;
}

}  // namespace OrvoUI::Model
