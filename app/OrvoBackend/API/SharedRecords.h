#pragma once
// The small records many requests and answers of the service share: the
// language hint and template id of a request, a transcript line as sent, the
// verification and usage reports of every AI answer, and the cited items
// summaries and live outlines are built from.

#include "OrvoBackend/API/WireJSONFwd.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoBackend::API {

enum class LanguageHint { en, vi, mixed };

std::string_view rawValue(LanguageHint hint);
// Exact, case-sensitive: "EN" and "" give none.
std::optional<LanguageHint> languageHintFromRawValue(std::string_view raw);
inline std::optional<LanguageHint> wireEnum(LanguageHint*, std::string_view raw) {
    return languageHintFromRawValue(raw);
}

// Names the summary template the service applies; any string, unknown ones
// included, written as a bare string.
struct TemplateID {
    std::string rawValue;

    static TemplateID standup() { return {"standup"}; }
    static TemplateID clientCall() { return {"client-call"}; }
    static TemplateID techDiscussion() { return {"tech-discussion"}; }
    static TemplateID requirementWorkshop() { return {"requirement-workshop"}; }
    // The built-in ids in the order the app offers them.
    static std::array<TemplateID, 4> builtIn();

    static TemplateID read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const TemplateID&) const = default;
};

struct APITranscriptLine {
    std::string id;
    double start = 0;  // seconds
    double end = 0;
    std::string speaker;  // display name
    std::string text;     // redacted by the sender

    static APITranscriptLine read(const Reader& reader);
    Json toJSON() const;  // throws EncodingError for a non-finite time
    bool operator==(const APITranscriptLine&) const = default;
};

struct Verification {
    bool schemaValid = false;
    bool repaired = false;
    std::optional<std::vector<std::string>> invalidCitations;
    std::optional<bool> citationsVerified;

    static Verification read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const Verification&) const = default;
};

struct LLMUsage {
    std::string model;
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    std::optional<std::int64_t> cacheReadTokens;

    std::int64_t totalTokens() const { return inputTokens + outputTokens; }

    static LLMUsage read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const LLMUsage&) const = default;
};

struct CitedPoint {
    std::string text;
    std::vector<std::string> citations;  // line ids; the key is required

    static CitedPoint read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const CitedPoint&) const = default;
};

struct CitedActionItem {
    std::string owner;
    std::string task;
    std::optional<std::string> due;      // free text; written as null when absent
    std::optional<std::string> dueDate;  // "yyyy-MM-dd"
    std::vector<std::string> citations;

    static CitedActionItem read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const CitedActionItem&) const = default;
};

struct CitedDecision {
    std::string text;
    std::optional<std::string> reason;
    std::vector<std::string> citations;

    static CitedDecision read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const CitedDecision&) const = default;
};

struct CitedQuestion {
    std::string text;
    std::optional<std::string> owner;
    std::vector<std::string> citations;

    static CitedQuestion read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const CitedQuestion&) const = default;
};

struct MinutesSubject {
    std::string title;
    std::string details;
    std::vector<CitedPoint> points;
    std::vector<std::string> citations;

    static MinutesSubject read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const MinutesSubject&) const = default;
};

}  // namespace OrvoBackend::API
