#pragma once
// The summary the app keeps after a summary job: only what can be shown with
// proof. Every point, subject and action item cites at least one line that
// was really sent; the rest is dropped and counted.

#include "OrvoBackend/API/SharedRecords.h"
#include "OrvoBackend/API/SummaryRecords.h"
#include "OrvoBackend/Adapters/CitationResolver.h"
#include "OrvoBackend/Adapters/SpeakerDirectory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoBackend::Adapters {

struct SummaryPoint {
    std::string text;
    std::vector<ResolvedCitation> citations;

    bool operator==(const SummaryPoint&) const = default;
};

struct SummarySubject {
    std::string title;
    SummaryPoint details;
    std::vector<SummaryPoint> points;

    bool operator==(const SummarySubject&) const = default;
};

struct GeneratedActionItem {
    std::string task;
    std::string owner;
    std::optional<std::string> ownerSpeakerID;
    std::optional<std::string> due;
    std::optional<double> dueDate;  // local midnight of the due day, seconds since 1970
    std::vector<ResolvedCitation> citations;

    bool operator==(const GeneratedActionItem&) const = default;
};

struct GeneratedSummary {
    static constexpr std::string_view overviewTitle = "Overview";

    struct Section {
        std::string title;
        std::vector<SummaryPoint> points;

        bool operator==(const Section&) const = default;
    };

    std::string meetingID;
    API::TemplateID template_;
    std::vector<SummaryPoint> topics;
    std::optional<SummaryPoint> overview;
    std::vector<SummarySubject> subjects;
    std::vector<SummaryPoint> decisions;
    std::vector<SummaryPoint> openQuestions;
    std::vector<GeneratedActionItem> actionItems;
    API::Verification verification;
    API::LLMUsage usage;
    std::int64_t droppedItems = 0;
    double generatedAt = 0;  // seconds since 1970

    // Overview, each subject, topics, decisions, open questions; empty
    // sections left out, action items never in them.
    std::vector<Section> sections() const;

    bool operator==(const GeneratedSummary&) const = default;
};

// The built-in template of a display name ("Daily Stand-Up" → "standup"),
// after trimming spaces and tabs and lower-casing; none for other names.
std::optional<API::TemplateID> templateIDForName(std::string_view name);

}  // namespace OrvoBackend::Adapters
