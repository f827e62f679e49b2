#pragma once
// What the end-of-meeting sheet's template and generate steps show, as
// plain functions of the library's templates, the suggestion, the choice
// and the recording: the order of the entries, the suggested card's second
// line, the sections finishing will write and the generate block's texts.

#include "OrvoUI/Model/SummaryTemplate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model::EndOfMeetingTemplates {

struct Entry {
    SummaryTemplate summaryTemplate{};
    bool suggested = false;  // drawn as the featured card
    bool chosen = false;

    bool operator==(const Entry&) const = default;
};

// The templates named like the suggestion first (each a card), then the
// others, each group in library order. `chosen` is the choice, else the
// suggestion.
std::vector<Entry> entries(const std::vector<SummaryTemplate>& templates,
                           const std::optional<std::string>& suggested,
                           const std::optional<std::string>& chosen);

// The description and "Sections: a, b." joined by one space, empty parts
// left out.
std::string secondLine(const SummaryTemplate& summaryTemplate);

// The sections of the first template named `chosen`; the four default ones
// when there is none or it has no sections.
std::vector<std::string> sections(const std::vector<SummaryTemplate>& templates,
                                  const std::optional<std::string>& chosen);
const std::vector<std::string>& defaultSections();

// The name in the generate block's title row: the choice, else "General".
std::string templateName(const std::optional<std::string>& chosen);

// "12 lines · 04:05": the transcript's size and the elapsed time.
std::string countLine(std::int64_t lineCount, std::int64_t elapsedSeconds);

struct GenerateTexts {
    std::string title;
    std::string explanation;
    std::string privacy;
    std::string finishButton;
};
GenerateTexts generateTexts(bool aiEnabled);

}  // namespace OrvoUI::Model::EndOfMeetingTemplates
