#pragma once
// The live summary exchange: the rolling outline the service keeps extending,
// the request that sends the newest lines with the outline held so far, and
// the answer.

#include "OrvoBackend/API/SharedRecords.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace OrvoBackend::API {

struct LiveOutline {
    std::string schemaVersion;
    std::vector<CitedPoint> topics;
    std::vector<CitedPoint> decisions;
    std::vector<CitedPoint> openQuestions;
    std::vector<CitedActionItem> actionItems;

    // Every line id cited anywhere in the outline.
    std::set<std::string> citedLineIDs() const;
    // No item at all; the schema version plays no part.
    bool isEmpty() const;

    static LiveOutline read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const LiveOutline&) const = default;
};

struct LiveSummaryRequest {
    std::string meetingID;
    std::optional<LanguageHint> languageHint;
    std::optional<std::vector<std::string>> glossary;
    std::vector<APITranscriptLine> lines;
    std::optional<LiveOutline> previous;
    std::optional<std::string> context;

    static LiveSummaryRequest read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const LiveSummaryRequest&) const = default;
};

struct LiveSummaryResponse {
    LiveOutline liveSummary;
    Verification verification;
    LLMUsage usage;

    static LiveSummaryResponse read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const LiveSummaryResponse&) const = default;
};

}  // namespace OrvoBackend::API
