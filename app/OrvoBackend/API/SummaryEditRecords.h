#pragma once
// The summary assistant's job: an instruction about a summary document (and
// a selection of it) with the transcript, and the proposed document back.

#include "OrvoBackend/API/SummaryRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoBackend::API {

struct SummaryEditRequest {
    std::string meetingID;
    std::string instruction;  // redacted, with tagged files appended
    std::string document;     // the whole summary as Markdown, redacted
    std::string selection;    // empty when nothing is selected
    std::string operation;    // "ask" or "refine"
    std::vector<APITranscriptLine> lines;
    std::optional<MeetingContext> meeting;
    std::optional<std::vector<std::string>> glossary;

    static SummaryEditRequest read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const SummaryEditRequest&) const = default;
};

struct SummaryEditResponse {
    struct Document {
        std::string markdown;
        std::vector<std::string> citations;

        static Document read(const Reader& reader);
        Json toJSON() const;
        bool operator==(const Document&) const = default;
    };

    Document document;
    LLMUsage usage;

    static SummaryEditResponse read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const SummaryEditResponse&) const = default;
};

}  // namespace OrvoBackend::API
