#pragma once
// The rules of the template screens as plain functions: what the template
// picker shows and checks, which template a page is about, how many columns
// the templates grid has, and the sample editor's edits of its section list
// and where its keys go when rows are removed.

#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/SampleData/SampleDataResults.h"
#include "OrvoUI/Model/SummaryTemplate.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

// The picker's face and accessible value: the choice, else (when asked
// for) the suggestion, else "Auto-detect".
std::string templatePickerText(const std::optional<std::string>& chosen,
                               const std::optional<std::string>& suggestion, bool showsSuggestion);
// The face's icon follows the choice alone.
Icon templatePickerIcon(const std::optional<std::string>& chosen);
// Whether the item for `item` (nullopt: "Auto-detect") carries the check.
bool templatePickerChecked(const std::optional<std::string>& chosen,
                           const std::optional<std::string>& item);

// The first template of that name in the store's order; null for none.
const SummaryTemplate* findTemplate(const std::vector<SummaryTemplate>& templates,
                                    const std::optional<std::string>& name);

// 1 at XS, 2 at S, 3 from M on.
int templateGridColumns(SizeClass sizeClass);

// Appends "New section <count after the append>".
void addTemplateSection(std::vector<SampleData::TemplateSection>& sections);
// Removes every section with that title; the rest keep their order.
void removeTemplateSections(std::vector<SampleData::TemplateSection>& sections,
                            const std::string& title);
// The row whose remove button takes the keys that were on row `keys`'s once
// the sections titled `title` are gone: its own section in its new place
// when that stays, else the first section after it that stays, else the
// last one; nullopt when none stays (the keys go to the Add button).
std::optional<std::size_t> templateSectionKeysAfterRemoval(
    const std::vector<SampleData::TemplateSection>& sections, const std::string& title,
    std::size_t keys);

}  // namespace OrvoUI::Model
