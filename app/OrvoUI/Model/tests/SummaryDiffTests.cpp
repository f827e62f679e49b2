/*
 * Checks two pure functions over literal data. The first part compares an old and a new list of
 * summary sections and expects added and removed entries, each with section title and display
 * text, plus a count of unchanged items. The second part picks a template name from a meeting
 * title, the current template and the templates on offer. Small builders fill in the fields that
 * matter to a case and leave the others at their defaults.
 */
#include "OrvoUI/Model/SummaryDiff.h"
#include "OrvoUI/Model/TemplateSuggestion.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

using Change = SummaryDiff::Change;

SummaryItem item(std::string text, std::optional<std::string> owner = std::nullopt,
                 std::optional<std::string> number = std::nullopt) {
    return SummaryItem{
        .number = std::move(number), .owner = std::move(owner), .text = std::move(text)};
}

TEST(SummaryDiffCompare, MatchesItemsLoosely) {
    // Comparing the list with itself must count two unchanged items; the section without items
    // adds nothing to any of the three results.
    const std::vector<SummarySection> base = {
        {"Decisions", {item("Ship on Friday"), item("Send the deck", "Ann", "2.")}},
        {"Empty", {}},
    };
    const SummaryDiff same = SummaryDiff::compare(base, base);
    EXPECT_TRUE(same.isEmpty());
    EXPECT_EQ(same.unchanged, 2);

    EXPECT_TRUE(SummaryDiff::compare({}, {}).isEmpty());
    EXPECT_EQ(SummaryDiff::compare({}, {}), SummaryDiff{});

    // Case and spacing in items and section titles do not count.
    const SummaryDiff spaced = SummaryDiff::compare({{"Decisions", {item("Ship on Friday")}}},
                                                    {{"decisions", {item("ship  on\nfriday ")}}});
    EXPECT_TRUE(spaced.isEmpty());
    EXPECT_EQ(spaced.unchanged, 1);

    // Nor do bullets, priorities, edits and citations.
    SummaryItem touched = item("Ship on Friday");
    // All of these differ from the plain item on the other side, so an empty result shows that
    // none of them takes part in matching.
    touched.bullet = true;
    touched.priority = "High";
    touched.edited = true;
    touched.cites = {Citation("l1", "00:01", "m1")};
    EXPECT_TRUE(
        SummaryDiff::compare({{"D", {item("Ship on Friday")}}}, {{"D", {touched}}}).isEmpty());
}

TEST(SummaryDiffCompare, ReportsChangesInOrder) {
    // An owner change is one removal and one addition, under the display texts.
    const SummaryDiff owner =
        SummaryDiff::compare({{"Actions", {item("Send the deck", "Ann", "2.")}}},
                             {{"Actions", {item("Send the deck", "Bo", "2.")}}});
    // The display text joins number, owner and text, here "2.", "Bo" and "Send the deck" with a
    // dash after the owner. The owner is part of the match, so nothing counts as unchanged.
    EXPECT_EQ(owner.added, (std::vector<Change>{{"Actions", "2. Bo – Send the deck"}}));
    EXPECT_EQ(owner.removed, (std::vector<Change>{{"Actions", "2. Ann – Send the deck"}}));
    EXPECT_EQ(owner.unchanged, 0);

    // Old A, A against new A: one unchanged, the first old A removed.
    SummaryItem first = item("A");
    SummaryItem second = item("a");
    // The two old items match each other but for case, and that case tells them apart in the
    // result: a removed "A" is the first one, a removed "a" would be the second.
    const SummaryDiff dup = SummaryDiff::compare({{"S", {first, second}}}, {{"S", {item("A")}}});
    EXPECT_EQ(dup.unchanged, 1);
    EXPECT_EQ(dup.removed, (std::vector<Change>{{"S", "A"}}));
    EXPECT_TRUE(dup.added.empty());

    // Moving an item to another section reports it on both sides.
    const SummaryDiff moved =
        SummaryDiff::compare({{"Risks", {item("Budget")}}}, {{"Decisions", {item("Budget")}}});
    // Sections are part of the match, so equal text under another title is not unchanged.
    EXPECT_EQ(moved.added, (std::vector<Change>{{"Decisions", "Budget"}}));
    EXPECT_EQ(moved.removed, (std::vector<Change>{{"Risks", "Budget"}}));
    EXPECT_FALSE(moved.isEmpty());
}

SummaryTemplate named(std::string name) {
    return SummaryTemplate{.name = std::move(name)};
}

TEST(TemplateSuggestionRules, FirstRuleThatApplies) {
    const std::vector<SummaryTemplate> templates = {named("General"), named("Sales call"),
                                                    named("Standup")};
    struct Case {
        std::string title, current;
        std::vector<SummaryTemplate> templates;
        std::optional<std::string> expected;
    };
    // The rows follow the order of the rules. A name found in the title wins over the current
    // template, then shared words count: "Call with sales team" has both words of "Sales call"
    // though not the phrase. Without a match the current template stays if it is on offer, else
    // "General", else the first template, and an empty list gives no suggestion. The last row
    // needs case folding beyond ASCII, as "ĐÀO TẠO" must match "Đào tạo".
    const std::vector<Case> cases = {
        {"Weekly standup", "General", templates, "Standup"},
        {"Call with sales team", "General", templates, "Sales call"},
        {"Q3 sync", "Standup", templates, "Standup"},
        {"Q3 sync", "Retro", templates, "General"},
        {"Q3 sync", "Retro", {named("Sales call"), named("Standup")}, "Sales call"},
        {"HR 1:1", "Retro", {named("HR review"), named("Standup")}, "HR review"},
        {"anything", "General", {}, std::nullopt},
        // An empty name would occur in every title; it is never matched.
        {"Weekly standup", "General", {named(""), named("Standup")}, "Standup"},
        {"Q3 sync", "Retro", {named("Standup"), named(""), named("General")}, "General"},
        // Most shared words wins; on equal scores the earlier template.
        {"Design sales review", "x", {named("Design call"), named("Sales review")}, "Sales review"},
        {"Design sales", "x", {named("Design call"), named("Sales review")}, "Design call"},
        {"ĐÀO TẠO nhân viên", "x", {named("General"), named("Đào tạo")}, "Đào tạo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(TemplateSuggestion::suggest(c.title, c.current, c.templates), c.expected);
    }
}

}  // namespace
}  // namespace OrvoUI::Model
