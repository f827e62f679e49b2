/*
 * Turns the line ids cited in an answer into time-labelled citations, using the lines added
 * beforehand.
 */
#include "OrvoBackend/Adapters/CitationResolver.h"

#include <unordered_set>

namespace OrvoBackend::Adapters {

void CitationResolver::add(const std::vector<OrvoUI::Model::TranscriptLine>& added) {
    // A line added again under the same id replaces the earlier one.
    for (const auto& line : added) lines.insert_or_assign(line.id, line);
}

std::vector<ResolvedCitation> CitationResolver::resolve(
    const std::vector<std::string>& lineIDs) const {
    std::vector<ResolvedCitation> out;
    std::unordered_set<std::string> seen;
    for (const auto& id : lineIDs) {
        // Keeps first-mention order: a, b, a with b unknown yields one citation, for a.
        if (!seen.insert(id).second) continue;
        const auto found = lines.find(id);
        if (found == lines.end()) continue;
        out.push_back({id, timeLabel(found->second), meetingID});
    }
    return out;
}

std::string CitationResolver::timeLabel(const OrvoUI::Model::TranscriptLine& line) {
    return line.seconds() >= 3600 ? line.time : line.shortTime();
}

}  // namespace OrvoBackend::Adapters
