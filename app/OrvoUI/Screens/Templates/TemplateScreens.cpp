/*
 * Answers the template screens' questions from the arguments alone and edits the section list in
 * place. Sections are matched by title throughout, and the row for the keys has to be worked out
 * before the removal, while the list still holds the sections that go.
 */
#include "OrvoUI/Screens/Templates/TemplateScreens.h"

#include <algorithm>

namespace OrvoUI::Model {

// An empty string still counts as a choice; only nullopt falls through.
std::string templatePickerText(const std::optional<std::string>& chosen,
                               const std::optional<std::string>& suggestion, bool showsSuggestion) {
    if (chosen) return *chosen;
    if (showsSuggestion && suggestion) return *suggestion;
    return "Auto-detect";
}

Icon templatePickerIcon(const std::optional<std::string>& chosen) {
    return chosen ? Icon::article : Icon::autoAwesome;
}

// Two empty optionals are equal, so "Auto-detect" is checked when nothing is chosen, even while a
// suggestion is displayed.
bool templatePickerChecked(const std::optional<std::string>& chosen,
                           const std::optional<std::string>& item) {
    return chosen == item;
}

// The result points into `templates` and is valid only while that vector is unchanged.
const SummaryTemplate* findTemplate(const std::vector<SummaryTemplate>& templates,
                                    const std::optional<std::string>& name) {
    if (!name) return nullptr;
    const auto found = std::find_if(templates.begin(), templates.end(),
                                    [&name](const SummaryTemplate& t) { return t.name == *name; });
    return found == templates.end() ? nullptr : &*found;
}

int templateGridColumns(SizeClass sizeClass) {
    switch (sizeClass) {
        case SizeClass::xs:
            return 1;
        case SizeClass::s:
            return 2;
        default:
            return 3;
    }
}

void addTemplateSection(std::vector<SampleData::TemplateSection>& sections) {
    sections.push_back({"New section " + std::to_string(sections.size() + 1),
                        "What this section should contain."});
}

void removeTemplateSections(std::vector<SampleData::TemplateSection>& sections,
                            const std::string& title) {
    std::erase_if(sections,
                  [&title](const SampleData::TemplateSection& s) { return s.title == title; });
}

std::optional<std::size_t> templateSectionKeysAfterRemoval(
    const std::vector<SampleData::TemplateSection>& sections, const std::string& title,
    std::size_t keys) {
    const auto stays = [&title](const SampleData::TemplateSection& s) { return s.title != title; };
    // Limits `keys` to the list's size, so a row past the end counts as the end.
    const auto end =
        sections.begin() + static_cast<std::ptrdiff_t>(std::min(keys, sections.size()));
    const auto before = static_cast<std::size_t>(std::count_if(sections.begin(), end, stays));
    const auto left =
        static_cast<std::size_t>(std::count_if(sections.begin(), sections.end(), stays));
    if (left == 0) return std::nullopt;
    // From A, B, C, D with B removed and the keys on row 1, one row before stays and three are
    // left: min(1, 2) gives row 1, now C. With D removed from row 3, min(3, 2) gives row 2, again
    // C. The check above keeps `left - 1` from wrapping around.
    return std::min(before, left - 1);
}

}  // namespace OrvoUI::Model
