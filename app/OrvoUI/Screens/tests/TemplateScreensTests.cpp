// The template screens' rules: the picker's text, icon and checks over
// (chosen, suggestion, showsSuggestion); the page's template by name; the
// grid's columns; and the sample editor's section edits, whose numbering
// counts sections after the append, so removals can repeat a title, and
// where the keys go when a removal takes their row.

#include "OrvoUI/Screens/Templates/TemplateScreens.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {
namespace {

using Section = SampleData::TemplateSection;
using Name = std::optional<std::string>;

std::vector<std::string> sectionTitles(const std::vector<Section>& sections) {
    std::vector<std::string> titles;
    for (const Section& s : sections) titles.push_back(s.title);
    return titles;
}

TEST(TemplatePickerRules, TextAndIconFollowChoiceThenSuggestion) {
    struct Case {
        Name chosen;
        Name suggestion;
        bool showsSuggestion;
        std::string text;
        Icon icon;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, false, "Auto-detect", Icon::autoAwesome},
        {std::nullopt, std::nullopt, true, "Auto-detect", Icon::autoAwesome},
        {std::nullopt, "Stand-up", false, "Auto-detect", Icon::autoAwesome},
        {std::nullopt, "Stand-up", true, "Stand-up", Icon::autoAwesome},
        {"General", "Stand-up", true, "General", Icon::article},
        {"General", std::nullopt, false, "General", Icon::article},
        // A stale choice still reads as chosen.
        {"Gone template", "Stand-up", true, "Gone template", Icon::article},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.value_or("nil") + " / " + c.suggestion.value_or("nil") + " / " +
                     (c.showsSuggestion ? "shows" : "hides"));
        EXPECT_EQ(templatePickerText(c.chosen, c.suggestion, c.showsSuggestion), c.text);
        EXPECT_EQ(templatePickerIcon(c.chosen), c.icon);
    }
}

TEST(TemplatePickerRules, ChecksMarkOnlyTheChosenItem) {
    const std::vector<Name> items = {std::nullopt, "General", "Stand-up"};
    struct Case {
        Name chosen;
        std::vector<bool> checked;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {true, false, false}},
        {"Stand-up", {false, false, true}},
        {"Gone template", {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.value_or("nil"));
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(templatePickerChecked(c.chosen, items[i]), c.checked[i]) << "item " << i;
        }
    }
}

TEST(TemplatePageRules, FindsTheFirstTemplateOfTheName) {
    std::vector<SummaryTemplate> templates(3);
    templates[0].name = "General";
    templates[1].name = "Twin";
    templates[1].kind = "first";
    templates[2].name = "Twin";
    templates[2].kind = "second";
    EXPECT_EQ(findTemplate(templates, std::nullopt), nullptr);
    EXPECT_EQ(findTemplate(templates, "Unknown"), nullptr);
    EXPECT_EQ(findTemplate(templates, ""), nullptr);
    ASSERT_NE(findTemplate(templates, "Twin"), nullptr);
    EXPECT_EQ(findTemplate(templates, "Twin")->kind, "first");
    EXPECT_EQ(findTemplate({}, "General"), nullptr);
}

TEST(TemplatePageRules, GridColumnsByWidthClass) {
    const std::vector<std::pair<SizeClass, int>> cases = {{SizeClass::xs, 1},
                                                          {SizeClass::s, 2},
                                                          {SizeClass::m, 3},
                                                          {SizeClass::l, 3},
                                                          {SizeClass::xl, 3}};
    for (const auto& [sizeClass, columns] : cases) {
        EXPECT_EQ(templateGridColumns(sizeClass), columns) << rawValue(sizeClass);
    }
}

TEST(TemplateSectionEdits, AddNumbersByTheCountAfterTheAppend) {
    std::vector<Section> empty;
    addTemplateSection(empty);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0], (Section{"New section 1", "What this section should contain."}));

    std::vector<Section> sections = SampleData::templateSections();
    removeTemplateSections(sections, "Overview");
    addTemplateSection(sections);
    addTemplateSection(sections);
    EXPECT_EQ(
        sectionTitles(sections),
        (std::vector<std::string>{"Requirements", "Business rules", "Assumptions", "Open questions",
                                  "Decisions", "Next steps", "New section 7", "New section 8"}));
}

TEST(TemplateSectionEdits, RemovalByTitleTakesEveryRepeat) {
    std::vector<Section> sections = SampleData::templateSections();
    addTemplateSection(sections);
    removeTemplateSections(sections, "Decisions");
    addTemplateSection(sections);
    const std::vector<std::string> twice = {"Overview",      "Requirements",   "Business rules",
                                            "Assumptions",   "Open questions", "Next steps",
                                            "New section 8", "New section 8"};
    EXPECT_EQ(sectionTitles(sections), twice);

    removeTemplateSections(sections, "New section 8");
    EXPECT_EQ(sectionTitles(sections),
              (std::vector<std::string>{"Overview", "Requirements", "Business rules", "Assumptions",
                                        "Open questions", "Next steps"}));
    // A title not in the list changes nothing.
    removeTemplateSections(sections, "Nowhere");
    EXPECT_EQ(sections.size(), 6u);
}

// Where the keys go once a row's sections are gone, over a list whose
// title "A" comes twice: their own section where it stays, else the next
// that stays, else the last; none when nothing stays.
TEST(TemplateSectionEdits, KeysAfterRemovalStayInTheList) {
    const auto section = [](const char* title) { return Section{title, "Say what."}; };
    const std::vector<Section> five = {section("A"), section("B"), section("C"), section("A"),
                                       section("D")};
    struct Case {
        std::vector<Section> sections;
        std::string removed;
        std::size_t keys;
        std::optional<std::size_t> after;
    };
    const std::vector<Case> cases = {
        {five, "B", 1, 1},                           // to C, now where B was
        {five, "A", 0, 0},                           // both A go: to B
        {five, "A", 3, 2},                           // from the second A: to D
        {five, "D", 4, 3},                           // the last: to the previous row
        {five, "B", 3, 2},                           // keys on another row keep it
        {five, "A", 4, 2},                           // and follow it up past both A
        {{section("A"), section("A")}, "A", 1, {}},  // none left: the Add button
        {{section("X")}, "X", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed + " with the keys on row " + std::to_string(c.keys));
        EXPECT_EQ(templateSectionKeysAfterRemoval(c.sections, c.removed, c.keys), c.after);
    }
}

}  // namespace
}  // namespace OrvoUI::Model
