#pragma once
// The body of the summary job, the meeting facts sent with it, and the
// summary the service writes back with its verification and usage.

#include "OrvoBackend/API/SharedRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoBackend::API {

// Every field optional: an empty context is written as {}.
struct MeetingContext {
    std::optional<std::string> title;
    std::optional<std::string> date;       // "yyyy-MM-dd"
    std::optional<std::string> startedAt;  // ISO 8601 date and time
    std::optional<std::vector<std::string>> attendees;

    static MeetingContext read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const MeetingContext&) const = default;
};

struct SummaryRequest {
    std::optional<std::string> instruction;  // declared first, written after "meeting"
    std::string meetingID;
    TemplateID template_;
    std::optional<LanguageHint> languageHint;
    std::optional<std::string> customTemplateID;
    std::optional<std::vector<std::string>> glossary;
    std::vector<APITranscriptLine> lines;
    std::optional<std::string> format;  // "minutes" in every request the client builds
    std::optional<MeetingContext> meeting;
    std::optional<std::string> context;

    static SummaryRequest make(std::string meetingID, TemplateID template_,
                               std::optional<LanguageHint> languageHint,
                               std::optional<std::string> customTemplateID,
                               std::optional<std::vector<std::string>> glossary,
                               std::vector<APITranscriptLine> lines,
                               std::optional<std::string> format = std::nullopt,
                               std::optional<MeetingContext> meeting = std::nullopt,
                               std::optional<std::string> context = std::nullopt);

    static SummaryRequest read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const SummaryRequest&) const = default;
};

struct MeetingSummary {
    std::string schemaVersion;
    TemplateID template_;
    std::vector<CitedPoint> topics;  // lenient: missing or null reads as []
    std::vector<CitedDecision> decisions;
    std::vector<CitedQuestion> openQuestions;
    std::vector<CitedActionItem> actionItems;
    std::optional<CitedPoint> overview;
    std::vector<MinutesSubject> subjects;  // lenient

    static MeetingSummary read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const MeetingSummary&) const = default;
};

struct SummaryResponse {
    MeetingSummary summary;
    Verification verification;
    LLMUsage usage;

    static SummaryResponse read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const SummaryResponse&) const = default;
};

}  // namespace OrvoBackend::API
