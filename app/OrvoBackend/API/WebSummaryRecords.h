#pragma once
// The web-page summary exchange: one request for a new page and for an edit
// of a passage, the new page, and the rewritten passage.

#include "OrvoBackend/API/SummaryRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoBackend::API {

struct WebSummaryRequest {
    std::string meetingID;
    TemplateID template_;
    std::string layout;  // "brief", "report", "dashboard" or "free"
    std::optional<LanguageHint> languageHint;
    std::optional<std::vector<std::string>> glossary;
    std::vector<APITranscriptLine> lines;
    std::optional<MeetingContext> meeting;
    std::optional<std::string> instruction;
    std::optional<std::string> context;
    std::optional<std::int64_t> version;
    std::optional<std::string> operation;  // "edit" for an edit
    std::optional<std::string> document;   // an edit's current page
    std::optional<std::string> selection;  // the passage of it to rewrite

    static WebSummaryRequest make(std::string meetingID, TemplateID template_, std::string layout,
                                  std::optional<LanguageHint> languageHint,
                                  std::optional<std::vector<std::string>> glossary,
                                  std::vector<APITranscriptLine> lines,
                                  std::optional<MeetingContext> meeting);

    // The same request as a summary request, for the summary's limit checks.
    SummaryRequest asSummaryRequest() const;

    static WebSummaryRequest read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const WebSummaryRequest&) const = default;
};

struct WebSummaryPage {
    std::string schemaVersion;  // "web-2" marks version 2
    std::string template_;
    std::string layout;
    std::string title;
    std::string html;
    std::vector<std::string> citations;

    // 2 for exactly "web-2", else 1.
    std::int64_t version() const { return schemaVersion == "web-2" ? 2 : 1; }

    static WebSummaryPage read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const WebSummaryPage&) const = default;
};

struct WebSummaryResponse {
    WebSummaryPage webSummary;
    Verification verification;
    LLMUsage usage;

    static WebSummaryResponse read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const WebSummaryResponse&) const = default;
};

struct WebEditPage {
    std::string schemaVersion;
    std::string html;  // the rewritten passage
    std::vector<std::string> citations;

    static WebEditPage read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const WebEditPage&) const = default;
};

struct WebEditResponse {
    WebEditPage webEdit;
    Verification verification;
    LLMUsage usage;

    static WebEditResponse read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const WebEditResponse&) const = default;
};

}  // namespace OrvoBackend::API
