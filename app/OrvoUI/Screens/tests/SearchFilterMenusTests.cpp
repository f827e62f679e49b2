/*
 * Checks the plain functions behind the search filter menus without a window or QML: the text a
 * filter shows, its options and their check marks, whether it is offered, what a choice does, and
 * the menu's title. The inputs are a SearchFilters value and a SearchFilterSources with the
 * library's folders, people and template names. librarySources fills such sources by hand, while
 * the last test gathers them from a fake store through SearchFilterSources::of. A choice is named
 * by its index in the list of searchFilterOptions, dividers included, so expected titles and
 * expected indices have to change together.
 */
#include "OrvoUI/Screens/Search/SearchFilterMenus.h"

#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Model {
namespace {

SearchFilterSources librarySources() {
    SearchFilterSources sources;
    sources.folders = {{"f1", "Sales", std::nullopt, std::nullopt, 0},
                       {"f2", "Hiring", std::nullopt, std::nullopt, 1}};
    sources.people = {{"p1", "Ana", "A", "", 1}, {"p2", "Bo", "B", "", 2}};
    sources.templateNames = {"General", "Zeta", "alpha"};
    // Answers "Someone" for "p2" although the people list calls that person "Bo". An option titled
    // "Bo" therefore takes its title from the list and not from this function.
    sources.personName = [](const std::string& id) {
        return id == "p1" ? std::string("Ana") : std::string("Someone");
    };
    return sources;
}

std::vector<std::string> optionTitlesOf(const std::vector<SearchFilterOption>& options) {
    std::vector<std::string> titles;
    // A divider keeps its place in the result as a dash, so a position here is the same index that
    // searchFilterChoosing takes.
    for (const auto& option : options) titles.push_back(option.divider ? "—" : option.title);
    return titles;
}

std::vector<std::string> checkedOf(const std::vector<SearchFilterOption>& options) {
    std::vector<std::string> titles;
    for (const auto& option : options) {
        // Keeps menu order and would return two titles if two options were checked, so comparing
        // with a list of one title also proves that the rest are unchecked.
        if (option.checked) titles.push_back(option.title);
    }
    return titles;
}

TEST(SearchFilterMenus, ValueTextsOfEveryFilter) {
    const auto sources = librarySources();
    SearchFilters set;
    set.dateRange = SearchDateRange::month;
    set.personID = "p1";
    set.template_ = "Zeta";
    set.hasActionItems = true;
    SearchFilters deleted;
    // No folder in the sources has this id. The text falls back to "Unfiled", yet the filter still
    // counts as active, since a scope is set.
    deleted.folder = FolderScope::folder("gone");
    SearchFilters filed;
    filed.folder = FolderScope::folder("f2");
    SearchFilters unfiled;
    unfiled.folder = FolderScope::unfiled();
    struct Case {
        SearchFilterKind kind;
        SearchFilters filters;
        std::string expected;
        bool active;
    };
    const std::vector<Case> cases = {
        {SearchFilterKind::folder, SearchFilters::none(), "Any", false},
        {SearchFilterKind::folder, unfiled, "Unfiled", true},
        {SearchFilterKind::folder, filed, "Hiring", true},
        {SearchFilterKind::folder, deleted, "Unfiled", true},
        {SearchFilterKind::date, SearchFilters::none(), "Any time", false},
        {SearchFilterKind::date, set, "Past 30 days", true},
        {SearchFilterKind::person, SearchFilters::none(), "Anyone", false},
        {SearchFilterKind::person, set, "Ana", true},
        {SearchFilterKind::template_, SearchFilters::none(), "Any", false},
        {SearchFilterKind::template_, set, "Zeta", true},
        {SearchFilterKind::actionItems, SearchFilters::none(), "Any", false},
        {SearchFilterKind::actionItems, set, "Has items", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(searchFilterValueText(c.kind, c.filters, sources), c.expected)
            << ::testing::Message() << searchFilterKey(c.kind);
        // Activity is checked apart from the text because the text alone doesn't decide it:
        // "Unfiled" is shown both for the unfiled scope and for a folder that is gone.
        EXPECT_EQ(searchFilterActive(c.kind, c.filters), c.active)
            << ::testing::Message() << searchFilterKey(c.kind);
    }
}

TEST(SearchFilterMenus, OptionListsAndTheirChecks) {
    const auto sources = librarySources();
    // hasActionItems stays false here, which is why the actionItems case expects "Any" checked for
    // both the empty and the set filters.
    SearchFilters set;
    set.folder = FolderScope::folder("f1");
    set.dateRange = SearchDateRange::week;
    set.personID = "p2";
    set.template_ = "alpha";
    struct Case {
        SearchFilterKind kind;
        std::vector<std::string> titles;
        std::vector<std::string> checkedNone;
        std::vector<std::string> checkedSet;
    };
    const std::vector<Case> cases = {
        {SearchFilterKind::folder, {"Any", "Unfiled", "—", "Sales", "Hiring"}, {"Any"}, {"Sales"}},
        {SearchFilterKind::date,
         {"Any time", "Today", "Past 7 days", "Past 30 days", "Past 90 days"},
         {"Any time"},
         {"Past 7 days"}},
        {SearchFilterKind::person, {"Anyone", "—", "Ana", "Bo"}, {"Anyone"}, {"Bo"}},
        {SearchFilterKind::template_, {"Any", "—", "General", "Zeta", "alpha"}, {"Any"}, {"alpha"}},
        {SearchFilterKind::actionItems, {"Any", "Has action items"}, {"Any"}, {"Any"}},
    };
    for (const Case& c : cases) {
        const auto none = searchFilterOptions(c.kind, SearchFilters::none(), sources);
        // Template titles are compared in the order the sources hold them, so "alpha" stays after
        // "Zeta".
        EXPECT_EQ(optionTitlesOf(none), c.titles)
            << ::testing::Message() << searchFilterKey(c.kind);
        EXPECT_EQ(checkedOf(none), c.checkedNone);
        EXPECT_EQ(checkedOf(searchFilterOptions(c.kind, set, sources)), c.checkedSet);
    }
    // Without workspaces the list has no divider.
    EXPECT_EQ(
        optionTitlesOf(searchFilterOptions(SearchFilterKind::folder, SearchFilters::none(), {})),
        (std::vector<std::string>{"Any", "Unfiled"}));
}

TEST(SearchFilterMenus, WorkspaceFilterOfferedWithWorkspacesOrWhileSet) {
    SearchFilters deleted;
    deleted.folder = FolderScope::folder("gone");
    // Has no folders, people or templates and an empty personName. Only the folder filter depends
    // on the library for being offered; the other four show even with these sources.
    const SearchFilterSources empty;
    EXPECT_FALSE(searchFilterShown(SearchFilterKind::folder, SearchFilters::none(), empty));
    EXPECT_TRUE(searchFilterShown(SearchFilterKind::folder, deleted, empty));
    EXPECT_TRUE(
        searchFilterShown(SearchFilterKind::folder, SearchFilters::none(), librarySources()));
    for (const auto kind : {SearchFilterKind::date, SearchFilterKind::person,
                            SearchFilterKind::template_, SearchFilterKind::actionItems}) {
        EXPECT_TRUE(searchFilterShown(kind, SearchFilters::none(), empty));
    }
}

TEST(SearchFilterMenus, ChoosingBehavesLikeRadioChoicesExceptHasActionItems) {
    const auto sources = librarySources();
    SearchFilters week;
    week.dateRange = SearchDateRange::week;
    // Index 2 of the date list is "Past 7 days", after "Any time" at 0 and "Today" at 1. Choosing
    // the option already checked leaves the filters as they were.
    const SearchFilters again = searchFilterChoosing(SearchFilterKind::date, 2, week, sources);
    EXPECT_EQ(again, week);
    EXPECT_EQ(searchFilterChoosing(SearchFilterKind::date, 2, SearchFilters::none(), sources),
              week);

    const SearchFilters once =
        searchFilterChoosing(SearchFilterKind::actionItems, 1, SearchFilters::none(), sources);
    EXPECT_TRUE(once.hasActionItems);
    // The same index chosen a second time turns the filter off again, unlike the date choice
    // above. Index 0, "Any", turns it off as well.
    const SearchFilters twice =
        searchFilterChoosing(SearchFilterKind::actionItems, 1, once, sources);
    EXPECT_FALSE(twice.hasActionItems);
    EXPECT_EQ(searchFilterValueText(SearchFilterKind::actionItems, twice, sources), "Any");
    EXPECT_FALSE(
        searchFilterChoosing(SearchFilterKind::actionItems, 0, once, sources).hasActionItems);

    struct Case {
        SearchFilterKind kind;
        std::size_t index;
        SearchFilters expected;
    };
    SearchFilters hiring, unfiled, bo, zeta;
    hiring.folder = FolderScope::folder("f2");
    unfiled.folder = FolderScope::unfiled();
    bo.personID = "p2";
    zeta.template_ = "Zeta";
    // Indices count the divider. Folders run Any 0, Unfiled 1, divider 2, Sales 3, Hiring 4, so
    // Hiring is 4; people and templates have their divider at 1, so Bo and Zeta are both 3.
    const std::vector<Case> cases = {
        {SearchFilterKind::folder, 4, hiring},
        {SearchFilterKind::folder, 1, unfiled},
        {SearchFilterKind::folder, 2, SearchFilters::none()},  // the divider
        {SearchFilterKind::folder, 9, SearchFilters::none()},  // past the list
        {SearchFilterKind::person, 3, bo},
        {SearchFilterKind::template_, 3, zeta},
    };
    for (const Case& c : cases) {
        // Starting from no filters, an index that names no choice must hand back the filters
        // unchanged, hence none() for the divider and for 9.
        EXPECT_EQ(searchFilterChoosing(c.kind, c.index, SearchFilters::none(), sources), c.expected)
            << ::testing::Message() << searchFilterKey(c.kind) << " #" << c.index;
    }
    // "Any" on a filter naming a deleted workspace clears it.
    SearchFilters deleted;
    deleted.folder = FolderScope::folder("gone");
    EXPECT_EQ(searchFilterChoosing(SearchFilterKind::folder, 0, deleted, sources),
              SearchFilters::none());
}

TEST(SearchFilterMenus, MenuTitleSaysWhenFiltersAreOn) {
    SearchFilters person;
    person.personID = "p1";
    EXPECT_EQ(searchFiltersMenuTitle(SearchFilters::none()), "Filters");
    EXPECT_EQ(searchFiltersMenuTitle(person), "Filters \u00B7 on");
}

// A library whose templates share names with its meetings' templates.
class TemplateLibraryStore : public ContractKit::FakeMeetingStore {
  public:
    // Both names also occur among the meetings of the test below, so a plain joining of the two
    // lists would show "General" and "alpha" twice.
    std::vector<SummaryTemplate> templates() const override {
        SummaryTemplate general, lower;
        general.name = "General";
        lower.name = "alpha";
        return {general, lower};
    }
};

TEST(SearchFilterMenus, SourcesListTemplatesOnceInCodePointOrderAndOnlyNamedPeople) {
    TemplateLibraryStore store;
    // "Zeta" comes twice to cover a repeat among the meetings themselves, besides the names shared
    // with the store's own templates.
    for (const char* name : {"alpha", "Zeta", "General", "Zeta"}) {
        Meeting meeting;
        // The number of meetings so far ends the id, so the two "Zeta" meetings don't share one.
        meeting.id = std::string("m-") + name + std::to_string(store.meetings().size());
        meeting.template_ = name;
        store.addMeeting(meeting);
    }
    store.addPerson({"p1", "Ana", "A", "", 1});
    // A person without a name is left out of the sources, which is why only p1 and p3 are
    // expected.
    store.addPerson({"p2", "", "", "", 2});
    store.addPerson({"p3", "Bo", "B", "", 3});
    const auto sources = SearchFilterSources::of(store);
    // Code point order puts capitals before small letters: G is 71, Z is 90 and a is 97. An order
    // that ignored case would put "alpha" first.
    EXPECT_EQ(sources.templateNames, (std::vector<std::string>{"General", "Zeta", "alpha"}));
    std::vector<std::string> people;
    for (const auto& person : sources.people) people.push_back(person.id);
    EXPECT_EQ(people, (std::vector<std::string>{"p1", "p3"}));
    // Calling an empty std::function throws, so the test stops here if the sources came without
    // one.
    ASSERT_TRUE(sources.personName);
    EXPECT_EQ(sources.personName("p3"), "Bo");
}

}  // namespace
}  // namespace OrvoUI::Model
