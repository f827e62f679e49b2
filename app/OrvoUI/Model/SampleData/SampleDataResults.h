#pragma once
// The demo dataset's results of the main meeting "loan" and the library's
// template catalogue: action items, the summary documents, the templates, the
// template editor's content and the web-page summary (SampleData.h has the
// dataset's rules).

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/SummaryTemplate.h"
#include "OrvoUI/Model/WebSummary.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model::SampleData {

// Nine items; a3 and a9 are AI-suggested, a6 is overdue.
const std::vector<ActionItem>& actionItems();
// The summary of "loan": the sections of the "Requirement workshop" template.
const std::vector<SummarySection>& summaryDoc();
// The written summary of every demo meeting that has one, by meeting id, each
// laid out by its meeting's template: "loan" has summaryDoc. The meetings
// without a transcript of their own cite nothing; "plan" cites its lines.
const std::map<std::string, std::vector<SummarySection>, std::less<>>& summaries();
// Six templates, the five built-ins first.
const std::vector<SummaryTemplate>& templates();

// A section of the template editor with the instruction the AI gets for it.
struct TemplateSection {
    std::string title{};
    std::string instruction{};

    bool operator==(const TemplateSection&) const = default;
};

// A read-only auto-selection rule of the template editor.
struct TemplateRule {
    Icon icon = Icon::notes;
    std::string key{};
    std::string value{};

    bool operator==(const TemplateRule&) const = default;
};

// A template guessed at the end of a meeting, with its confidence text.
struct EndTemplate {
    Icon icon = Icon::notes;
    std::string name{};
    std::string confidence{};

    bool operator==(const EndTemplate&) const = default;
};

const std::vector<TemplateSection>& templateSections();
const std::vector<TemplateRule>& templateRules();
// The prompt the editor previews, its placeholders left unfilled.
std::string templatePrompt();
// The JSON schema of extracted action items, aligned for reading.
std::string_view actionItemSchema();
const std::vector<EndTemplate>& endTemplates();

// The web-page summary of "loan" (report layout, version 2); its page is
// already in the sanitizer's output form.
WebSummary webSummary();

}  // namespace OrvoUI::Model::SampleData
