#pragma once
// Turns the line ids the service cites into citations of known lines with
// their time labels; ids of lines the meeting does not have are dropped.

#include "OrvoUI/Model/TranscriptLine.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoBackend::Adapters {

struct ResolvedCitation {
    std::string lineID;
    std::string time;  // the full time from the first hour on, else the short one
    std::string meetingID;

    bool operator==(const ResolvedCitation&) const = default;
};

struct CitationResolver {
    std::string meetingID;
    std::unordered_map<std::string, OrvoUI::Model::TranscriptLine> lines;

    // A line whose id is known replaces the stored one.
    void add(const std::vector<OrvoUI::Model::TranscriptLine>& added);
    // Each known id once, in the order of its first mention.
    std::vector<ResolvedCitation> resolve(const std::vector<std::string>& lineIDs) const;

    // The full time from the first hour on, else the short one.
    static std::string timeLabel(const OrvoUI::Model::TranscriptLine& line);
};

}  // namespace OrvoBackend::Adapters
