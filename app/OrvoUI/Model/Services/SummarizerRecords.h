#pragma once
// What passes through the summarizer interfaces: what the caller knows of a
// meeting beyond its lines, a generated summary with its proposed action
// items, and the result of rewriting part of a web-page summary.

#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Summary.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct SummaryContext {
    std::string title{};
    std::optional<double> startedAt{};  // seconds since 1970
    std::vector<std::string> glossary{};
    std::string instruction{};  // the user's extra instruction; empty for none
    std::string attached{};     // text of the attached context; empty for none

    bool operator==(const SummaryContext&) const = default;
};

struct DraftActionItem {
    std::string task{};
    std::optional<std::string> ownerID{};
    std::optional<std::string> due{};  // as the summary words it
    std::optional<double> dueDate{};   // seconds since 1970, when it could be resolved
    std::optional<Citation> cite{};    // the line the item comes from

    bool operator==(const DraftActionItem&) const = default;
};

struct SummaryDraft {
    std::vector<SummarySection> sections{};
    std::vector<DraftActionItem> actionItems{};

    bool operator==(const SummaryDraft&) const = default;
};

struct WebEdit {
    std::string html{};                    // the rewritten part, in place of the selection
    std::vector<std::string> citations{};  // ids of the lines the page cites

    bool operator==(const WebEdit&) const = default;
};

}  // namespace OrvoUI::Model
