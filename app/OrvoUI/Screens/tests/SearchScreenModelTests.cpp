// The search screen's model without QML: the flattened results and their
// row changes, the texts and filters it shows, opening a hit, and the one
// count of a settled search on the manual executor.
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/Search/SearchScreenModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

// Every hit reads "the <text> plan". Without a lineID it stands for a hit on the meeting itself,
// with one for a line of its transcript.
Model::SearchHit searchHitOf(std::string text, std::optional<std::string> meetingID,
                             std::optional<std::string> lineID = std::nullopt) {
    Model::SearchHit hit;
    hit.before = "the ";
    hit.hit = std::move(text);
    hit.after = " plan";
    hit.meta = "Kick-off";
    hit.meetingID = std::move(meetingID);
    hit.lineID = std::move(lineID);
    return hit;
}

// Hits whose number follows the query's length, so each key shows more.
std::vector<Model::SearchResultGroup> resultsFor(const std::string& query,
                                                 const Model::SearchFilters&) {
    // A query of n characters gives one meeting hit and n transcript hits, and with the two
    // headers n + 3 rows. "bud" thus means 4 results in 6 rows, "budget" 7 results in 9 rows; the
    // row counts in the tests below all come from this.
    if (query.empty()) return {};
    Model::SearchResultGroup meetings{
        Model::Icon::search, "MEETINGS", "1", {searchHitOf(query, "m1")}};
    // The count text is left empty on purpose, so a header without a number is covered too:
    // rowIdentifiers gives "[TRANSCRIPT ]" for it.
    Model::SearchResultGroup transcript{Model::Icon::search, "TRANSCRIPT", "", {}};
    for (std::size_t i = 0; i < query.size(); ++i) {
        transcript.hits.push_back(searchHitOf(query, "m2", "l" + std::to_string(i)));
    }
    return {meetings, transcript};
}

// A search screen model over the kit's fakes, already shown and with its first work done. Tests
// change the query or filters in the app model, drain the executor and then read the screen, so
// nothing depends on real time or on a second thread.
struct SearchRig {
    SearchRig() {
        Model::Meeting first;
        first.id = "m1";
        first.title = "Kick-off";
        testing.store->addMeeting(first);
        // The script is in place before the screen is shown, so even a search made on showing gets
        // these results. The library has one meeting and no folder, which keeps the folder filter
        // out of the chips.
        testing.store->searchScript = resultsFor;
        screen.setBridge(&bridge);
        screen.setShown(true);
        testing.executor.drain();
    }
    // Replaces the whole query as one change and runs the work it causes. Tests that need several
    // changes in one turn set the query through Staging themselves and drain once.
    void type(const std::string& query) {
        Staging::set(navigationOf(*testing.model).searchQuery, query);
        testing.executor.drain();
    }
    std::vector<std::string> searchEvents() const {
        std::vector<std::string> events;
        for (const std::string& text : testing.analytics->texts()) {
            // rfind with position 0 can match only at the start of the text, so this is a prefix
            // test; the parameters after the name stay in the text and are compared by the tests.
            if (text.rfind("search_used", 0) == 0) events.push_back(text);
        }
        return events;
    }
    std::vector<std::string> rowIdentifiers() {
        std::vector<std::string> ids;
        for (const auto& row : screen.results()->rows()) {
            // Headers appear in brackets with title and count, hits by identifier, so one
            // comparison covers the order of rows, their kind and the numbering within groups.
            ids.push_back(row.header ? "[" + row.title + " " + row.count + "]" : row.identifier);
        }
        return ids;
    }

    // The order matters: bridge is built from testing.model, and screen keeps to the bridge it is
    // given. Members are destroyed in reverse, so the screen goes first and the model last.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    SearchScreenModel screen;
};

TEST(SearchScreenResults, GroupsFlattenWithPositionsStartingAgainInEachGroup) {
    SearchRig rig;
    // Watches each change the model announces and ends the run at once when one breaks the rules
    // of Qt's item models, such as an insert that doesn't match the row count.
    QAbstractItemModelTester tester(rig.screen.results(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    rig.type("bud");
    EXPECT_EQ(rig.rowIdentifiers(),
              (std::vector<std::string>{"[MEETINGS 1]", "search.hit.meetings.0", "[TRANSCRIPT ]",
                                        "search.hit.transcript.0", "search.hit.transcript.1",
                                        "search.hit.transcript.2"}));
    // One meeting hit and three transcript hits make 4 results; they point at m1 and m2, hence 2
    // meetings.
    EXPECT_EQ(rig.screen.summary(), "4 results in 2 meetings");
    EXPECT_FALSE(rig.screen.empty());
}

TEST(SearchScreenResults, ATypedKeyIsRowChangesNeverAReset) {
    SearchRig rig;
    rig.type("bu");
    auto* results = rig.screen.results();
    // The spies are made after "bu" has settled, so they see only what the third key changes.
    QSignalSpy resets(results, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(results, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(results, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(results, &QAbstractItemModel::dataChanged);
    rig.type("bud");
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removes.count(), 0);
    ASSERT_EQ(inserts.count(), 1);  // the third transcript hit
    // Argument 1 of rowsInserted is the first new row. "bu" fills rows 0 to 4 (header, hit,
    // header, two hits), so the third transcript hit lands at 5.
    EXPECT_EQ(inserts.at(0).at(1).toInt(), 5);
    // Each kept hit's excerpt changed: one change per hit row, none for headers.
    EXPECT_EQ(changes.count(), 3);
}

TEST(SearchScreenResults, SearchesOncePerTurnWhateverChanges) {
    SearchRig rig;
    // Taken after the rig is built, so that a search made while opening the screen doesn't count.
    const int before = rig.testing.store->searchCalls;
    Staging::set(navigationOf(*rig.testing.model).searchQuery, "b");
    Staging::set(navigationOf(*rig.testing.model).searchQuery, "bu");
    Model::SearchFilters filters;
    filters.hasActionItems = true;
    OrvoUI::Model::ContractKit::AppModelTesting::stageSearchFilters(*rig.testing.model, filters);
    // Three changes, two to the query and one to the filters, wait for this one drain. A search
    // per change would raise the count by three.
    rig.testing.executor.drain();
    EXPECT_EQ(rig.testing.store->searchCalls, before + 1);
    EXPECT_EQ(rig.testing.store->lastSearchFilters, filters);
    // The last query set is "bu": two headers and 1 + 2 hits. The "b" before it is never shown.
    EXPECT_EQ(rig.screen.results()->rows().size(), 5u);
}

TEST(SearchScreenResults, OnlyTheNewestQuerysAnswerShowsAndOneSearchRunsAtATime) {
    SearchRig rig;
    auto& store = *rig.testing.store;
    rig.type("bud");  // 1 + 3 hits, answered at once
    ASSERT_EQ(rig.screen.results()->rows().size(), 6u);
    store.holdSearches = true;
    rig.type("b");
    rig.type("budget");
    // The later key waits for the answer on its way.
    EXPECT_EQ(store.heldSearches(), (std::vector<std::string>{"b"}));
    // Held searches are named by the order they were asked for, and heldSearches still lists the
    // ones already answered.
    store.answerSearch(0);
    rig.testing.executor.drain();
    // "b" is no longer asked for: its answer is dropped, the newest searched.
    EXPECT_EQ(rig.screen.results()->rows().size(), 6u);
    EXPECT_EQ(store.heldSearches(), (std::vector<std::string>{"b", "budget"}));
    // The library changes while "budget" is searched: its answer still
    // shows, and the search runs again for the change.
    emit store.changed(Model::MeetingStore::Topic::meetingData);
    rig.testing.executor.drain();
    store.answerSearch(1);
    rig.testing.executor.drain();
    // Nine rows are the two headers and 1 + 6 hits of "budget".
    EXPECT_EQ(rig.screen.results()->rows().size(), 9u);
    // The text is read though the list isn't empty, because it names the query whose answer is
    // shown.
    EXPECT_EQ(rig.screen.emptyText(), QString::fromUtf8("No results for \u201Cbudget\u201D."));
    EXPECT_EQ(store.heldSearches(), (std::vector<std::string>{"b", "budget", "budget"}));
}

// The search on its way stops once its answer would not be shown, rather
// than hold the library's reader: at other words or filters, and when the
// screen goes, but not when the library changes under the same words.
TEST(SearchScreenResults, ASearchForWordsNoLongerAskedForIsStopped) {
    SearchRig rig;
    auto& store = *rig.testing.store;
    store.holdSearches = true;
    rig.type("bud");
    emit store.changed(Model::MeetingStore::Topic::meetingData);
    rig.testing.executor.drain();
    // A change of the library leaves the words the same, so the running search may still finish
    // and show its answer.
    EXPECT_FALSE(store.stopAsked(0));
    rig.type("budget");
    // "bud" is no longer wanted, so its search is told to stop. It still has to answer before the
    // next one starts.
    EXPECT_TRUE(store.stopAsked(0));
    // Back to the stopped search's words before it answers: what it found
    // in the time it had (here nothing) is not shown, it is searched anew.
    rig.type("bud");
    store.searchScript = [](const std::string&, const Model::SearchFilters&) {
        return std::vector<Model::SearchResultGroup>{};
    };
    // Made just before the stopped search answers. A count of 0 proves that its empty answer isn't
    // shown even for a moment, although its words match the query again.
    QSignalSpy shown(&rig.screen, &SearchScreenModel::resultsChanged);
    store.answerSearch(0);
    rig.testing.executor.drain();
    EXPECT_EQ(shown.count(), 0);
    // The second "bud" starts only after the first has answered, and it isn't asked to stop.
    ASSERT_EQ(store.heldSearches(), (std::vector<std::string>{"bud", "bud"}));
    EXPECT_FALSE(store.stopAsked(1));
    store.searchScript = resultsFor;
    store.answerSearch(1);
    rig.testing.executor.drain();
    EXPECT_EQ(rig.screen.results()->rows().size(), 6u);

    rig.type("budg");
    ASSERT_EQ(store.heldSearches().size(), 3u);
    Model::SearchFilters filters;
    filters.hasActionItems = true;
    AppModelTesting::stageSearchFilters(*rig.testing.model, filters);
    rig.testing.executor.drain();
    // The words are still "budg"; the new filter alone is enough to stop the search.
    EXPECT_TRUE(store.stopAsked(2));
    store.answerSearch(2);
    rig.testing.executor.drain();
    // Index 3 is "budg" again, now with the filter. It is left unanswered, which doesn't keep the
    // second screen below from starting its own search.
    ASSERT_EQ(store.heldSearches().size(), 4u);
    {
        // The inner scope ends this screen's life while its search, index 4, is still held. Its
        // destructor is what asks for the stop, so the last check has to stand after the brace.
        SearchScreenModel other;
        other.setBridge(&rig.bridge);
        other.setShown(true);
        rig.testing.executor.drain();
        ASSERT_EQ(store.heldSearches().size(), 5u);
        EXPECT_FALSE(store.stopAsked(4));
    }
    EXPECT_TRUE(store.stopAsked(4));
}

TEST(SearchScreenResults, AnAnswerOlderThanTheOneShownIsDropped) {
    SearchRig rig;
    auto& store = *rig.testing.store;
    store.holdSearches = true;
    rig.type("b");
    ASSERT_EQ(store.heldSearches(), (std::vector<std::string>{"b"}));
    // A newer search made on this thread answers first.
    Staging::set(navigationOf(*rig.testing.model).searchQuery, std::string("bud"));
    // Returns with the results already in place although searches are held, since holding affects
    // only those that run in the background.
    rig.screen.searchNow();
    ASSERT_EQ(rig.screen.results()->rows().size(), 6u);
    store.answerSearch(0);
    rig.testing.executor.drain();
    // "b" answers last but was asked for first. Showing it would put two results in place of the
    // four for "bud".
    EXPECT_EQ(rig.screen.results()->rows().size(), 6u);
    EXPECT_EQ(rig.screen.resultCount(), 4);
    // Dropping the old answer starts no further search, because the newest query already has its
    // results.
    EXPECT_EQ(store.heldSearches().size(), 1u);
}

TEST(SearchScreenResults, ComingOnShowSearchesOnceAndShowsNoStateBeforeTheAnswer) {
    SearchRig rig;
    rig.type("bud");
    // A hidden screen stops waiting to count its search, so the single event at the end can come
    // only from the reopened one.
    rig.screen.setShown(false);  // the screen left, made anew on coming back
    auto& store = *rig.testing.store;
    store.holdSearches = true;
    // Read after the first screen has left, so the difference is what the reopened screen asks
    // for.
    const int before = store.searchCalls;
    SearchScreenModel reopened;
    reopened.setBridge(&rig.bridge);
    reopened.setShown(true);
    rig.testing.executor.drain();
    ASSERT_EQ(store.heldSearches(), (std::vector<std::string>{"bud"}));
    // Neither "no results" nor the blank query's invitation while it runs.
    EXPECT_FALSE(reopened.empty());
    EXPECT_EQ(reopened.summary(), "");
    store.answerSearch(0);
    rig.testing.executor.drain();
    EXPECT_EQ(store.searchCalls, before + 1);
    EXPECT_EQ(reopened.results()->rows().size(), 6u);
    EXPECT_EQ(reopened.summary(), "4 results in 2 meetings");
    EXPECT_EQ(store.heldSearches().size(), 1u);
    // The settled search is counted from that one answer.
    rig.testing.executor.advance(Model::SearchSettle::delaySeconds);
    EXPECT_EQ(rig.searchEvents().size(), 1u);
}

TEST(SearchScreenResults, EmptyStatesFollowQueryAndFilters) {
    SearchRig rig;
    EXPECT_TRUE(rig.screen.empty());
    EXPECT_EQ(rig.screen.emptyText(), "Search transcripts, summaries, meetings and action items.");
    // The summary says "No results" even for the blank query; only the empty text tells the two
    // states apart.
    EXPECT_EQ(rig.screen.summary(), "No results");
    rig.testing.store->searchScript = [](const std::string&, const Model::SearchFilters&) {
        return std::vector<Model::SearchResultGroup>{};
    };
    rig.type("zebra ");
    // The query is quoted as typed, with its trailing space.
    EXPECT_EQ(rig.screen.emptyText(), QString::fromUtf8("No results for \u201Czebra \u201D."));
    rig.screen.choose(0, 2);  // Date (no workspaces, so it comes first): "Past 7 days"
    rig.testing.executor.drain();
    EXPECT_EQ(Model::searchFiltersOf(*rig.testing.model).dateRange, Model::SearchDateRange::week);
    EXPECT_EQ(rig.screen.emptyText(),
              QString::fromUtf8("No results for \u201Czebra \u201D with these filters."));
}

TEST(SearchScreenFilters, ChipsFollowTheLibraryAndClearRestoresNone) {
    SearchRig rig;
    // Asks the screen again on each call, so the same lambda reads the chips before and after the
    // folder is added.
    const auto kinds = [&] {
        std::vector<std::string> names;
        for (const SearchFilterFace& filter : rig.screen.filters())
            names.push_back(filter.kind().toStdString());
        return names;
    };
    EXPECT_EQ(kinds(), (std::vector<std::string>{"date", "person", "template", "actionItems"}));
    rig.testing.store->addFolder({"f1", "Sales", std::nullopt, std::nullopt, 0});
    emit rig.testing.store->changed(Model::MeetingStore::Topic::folders);
    rig.testing.executor.drain();
    EXPECT_EQ(kinds(),
              (std::vector<std::string>{"folder", "date", "person", "template", "actionItems"}));
    EXPECT_EQ(rig.screen.filtersMenuTitle(), "Filters");

    // The first number is a position among the chips shown. With the folder chip present,
    // actionItems is 4; without it, as in the settle tests, it is 3.
    rig.screen.choose(4, 1);  // Has action items
    // Any, Unfiled and the divider take 0 to 2, so the first folder is 3.
    rig.screen.choose(0, 3);  // Sales
    rig.testing.executor.drain();
    EXPECT_TRUE(rig.screen.filtersActive());
    EXPECT_EQ(rig.screen.filtersMenuTitle(), QString::fromUtf8("Filters \u00B7 on"));
    const SearchFilterFace folder = rig.screen.filters().at(0);
    EXPECT_EQ(folder.value(), "Sales");
    EXPECT_TRUE(folder.active());
    // The option chosen, as its menu shows it.
    ASSERT_GT(folder.options().size(), 3);
    EXPECT_EQ(folder.options().at(3).title(), "Sales");
    EXPECT_TRUE(folder.options().at(3).checked());
    EXPECT_EQ(rig.screen.filters().at(4).value(), "Has items");

    rig.screen.clearFilters();
    rig.testing.executor.drain();
    // Clearing has to reach the app model's filters, not just the chips, so the model is compared
    // with none() as a whole.
    EXPECT_EQ(Model::searchFiltersOf(*rig.testing.model), Model::SearchFilters::none());
    EXPECT_FALSE(rig.screen.filtersActive());
    EXPECT_EQ(rig.screen.filtersMenuTitle(), "Filters");
}

TEST(SearchScreenResults, OpeningAHitGoesToItsPlaceAndAHeaderDoesNothing) {
    SearchRig rig;
    rig.type("bu");
    const Model::Screen before = navigationOf(*rig.testing.model).screen.get();
    // Neither a header nor an index past the end may move the app, and reading the screen
    // afterwards covers both calls.
    rig.screen.openHit(0);   // the MEETINGS header
    rig.screen.openHit(99);  // past the list
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get(), before);
    rig.screen.openHit(1);
    // Row 1 is the meeting hit for m1. It has no line, so the meeting opens on its summary.
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::summary));
}

TEST(SearchScreenSettle, CountsASettledSearchOnceWithTheBucketOfItsResults) {
    SearchRig rig;
    rig.type("b");
    rig.testing.executor.advance(0.2);
    rig.type("bu");
    rig.testing.executor.advance(0.2);
    rig.type("bud");  // 1 + 3 results
    // Each new query starts the wait again, so from here the time counts from "bud": 1.0 of the
    // 1.5 seconds have passed.
    rig.testing.executor.advance(1.0);
    // New library data under the same search: more results, no restart.
    rig.testing.store->searchScript = [](const std::string& q, const Model::SearchFilters& f) {
        // Nine characters give 1 + 9 = 10 results for the same query "bud".
        auto groups = resultsFor(q + q + q, f);
        return groups;
    };
    emit rig.testing.store->changed(Model::MeetingStore::Topic::meetingData);
    rig.testing.executor.drain();
    EXPECT_EQ(rig.screen.resultCount(), 10);
    // 1.0 + 0.49 is just short of the delay. An event here would mean an earlier key's wait had
    // survived, and none at 1.50 that the new data had restarted it.
    rig.testing.executor.advance(0.49);
    EXPECT_TRUE(rig.searchEvents().empty());
    rig.testing.executor.advance(0.01);
    // The bucket 2_5 fits the 4 results the search began with, not the 10 on show now. New library
    // data changes neither the wait nor the number counted.
    EXPECT_EQ(rig.searchEvents(),
              (std::vector<std::string>{"search_used(result_count_bucket=2_5 scope=global)"}));
    // A long further wait adds nothing, so a search is counted once however long it stays on show.
    rig.testing.executor.advance(10);
    EXPECT_EQ(rig.searchEvents().size(), 1u);
}

TEST(SearchScreenSettle, LeavingCancelsAndComingBackCountsAnew) {
    SearchRig rig;
    rig.type("budget");
    // Stops 0.1 seconds before the search would count, so a wait that leaving failed to cancel
    // would end within the next five.
    rig.testing.executor.advance(1.4);
    rig.screen.setShown(false);
    rig.testing.executor.advance(5);
    EXPECT_TRUE(rig.searchEvents().empty());
    rig.screen.setShown(true);
    rig.testing.executor.drain();
    // The full delay is needed again; the 1.4 seconds from before aren't carried over. "budget"
    // gives 7 results, hence the bucket 6_20.
    rig.testing.executor.advance(1.5);
    EXPECT_EQ(rig.searchEvents(),
              (std::vector<std::string>{"search_used(result_count_bucket=6_20 scope=global)"}));
}

TEST(SearchScreenSettle, BlankNeverCountsButAFilterAloneDoes) {
    SearchRig rig;
    // Three spaces aren't an empty string, so this shows that the query is judged by its content
    // and not its length.
    rig.type("   ");
    rig.testing.executor.advance(30);
    EXPECT_TRUE(rig.searchEvents().empty());
    rig.screen.choose(3, 1);  // Has action items
    rig.testing.executor.drain();
    rig.testing.executor.advance(1.5);
    // The query is still blank. A filter that is on makes it a search worth counting.
    EXPECT_EQ(rig.searchEvents().size(), 1u);
}

TEST(SearchScreenResults, ExcerptsCarryEachAppearancesColours) {
    SearchRig rig;
    // The query is itself markup, so the test also proves that a hit's text is escaped before it
    // goes into the excerpt.
    rig.type("<b>");
    const auto& hit = rig.screen.results()->rows().at(1);
    EXPECT_NE(hit.excerptLight, hit.excerptDark);
    const auto expect = [](const std::string& markup, const DesignSystem::RGBA& background,
                           const DesignSystem::RGBA& text) {
        // HexArgb writes the alpha first, as #AARRGGBB, so a colour that is partly transparent
        // keeps its alpha in the markup.
        const std::string bg =
            DesignSystem::toQColor(background).name(QColor::HexArgb).toStdString();
        const std::string fg = DesignSystem::toQColor(text).name(QColor::HexArgb).toStdString();
        EXPECT_EQ(markup, "the <span style=\"background-color:" + bg + ";color:" + fg +
                              ";font-weight:600\">&lt;b&gt;</span> plan");
    };
    // Each excerpt carries the colours of its own appearance, and comparing whole strings would
    // catch a mix of the two.
    expect(hit.excerptLight, DesignSystem::Tok::warnSoft().light(),
           DesignSystem::Tok::t1().light());
    expect(hit.excerptDark, DesignSystem::Tok::warnSoft().dark(), DesignSystem::Tok::t1().dark());
}

}  // namespace
}  // namespace OrvoUI::Screens
