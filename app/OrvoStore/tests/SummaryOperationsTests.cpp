/*
 * Checks how summaries are versioned: each save adds a numbered version and makes it current, and
 * a restore moves the current flag without touching content. Sections are stored as item rows and
 * rebuilt from them on reading. Failure cases take a dump() first and compare it afterwards, so
 * that any leftover row or cleared flag shows up. The queue of changes is emptied with announced()
 * before such steps, because what they must announce is nothing.
 */
#include "OrvoStore/OrvoStore.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

namespace OrvoStore {
namespace {

// A plain bullet in which only the text varies, so expected records stay short.
SummaryItemRecord item(std::string text) {
    return SummaryItemRecord{std::nullopt, true, std::nullopt, std::move(text), std::nullopt,
                             false,        {}};
}

class SummaryVersions : public test::OneMeetingTest {
  protected:
    // Ordered by version, so position 0 is version 1; {0, 1} means version 2 is current.
    std::vector<std::int64_t> currentFlags() {
        return store->read([](Connection& c) {
            return c.query("SELECT is_current FROM summaries ORDER BY version", {},
                           [](const Row& r) { return r.int_(0); });
        });
    }
};

TEST_F(SummaryVersions, NumberingCurrentFlagAndRestore) {
    clock = 10;
    const auto v1 = store->saveSummary("m", "General", {{"Decisions", {item("one")}}});
    // The first save also announces the meeting, whose aiState reads ready afterwards.
    EXPECT_EQ(announced(), (std::vector{StoreChange::summary("m"), StoreChange::meetings({"m"})}));
    EXPECT_EQ(v1, (SummaryRecord{"m", 1, "General", 10, {{"Decisions", {item("one")}}}}));
    EXPECT_EQ(store->meeting("m")->aiState, AIState::ready);
    clock = 20;
    const auto v2 = store->saveSummary("m", "Standup", {{"Next", {item("two")}}});
    EXPECT_EQ(v2.version, 2);
    EXPECT_EQ(currentFlags(), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(store->summaryVersions("m"), (std::vector<std::int64_t>{1, 2}));
    // Newest first, unlike summaryVersions, which counts upwards.
    EXPECT_EQ(store->summaryVersionInfo("m"),
              (std::vector<SummaryVersionInfo>{{2, 20, true}, {1, 10, false}}));
    EXPECT_EQ(store->currentSummary("m"), v2);

    announced();
    store->restoreSummary("m", 1);
    EXPECT_EQ(announced(), std::vector{StoreChange::summary("m")});
    EXPECT_EQ(store->currentSummary("m"), v1) << "its own template and sections";
    EXPECT_EQ(store->summary("m", 2), v2);
    // Version 1 is current here, yet the next number is 3: numbering goes on from the highest
    // stored version, not from the current one.
    EXPECT_EQ(store->saveSummary("m", "General", {}).version, 3);
    EXPECT_EQ(currentFlags(), (std::vector<std::int64_t>{0, 0, 1}));

    // A number that is not stored is refused and the current one stays.
    const auto before = dump();
    announced();
    for (const std::int64_t missing : {7, 0, -1}) {
        try {
            store->restoreSummary("m", missing);
            ADD_FAILURE() << "restored " << missing;
        } catch (const StoreError& e) {
            EXPECT_EQ(e, StoreError::notFound("summary"));
        }
    }
    EXPECT_THROW(store->restoreSummary("ghost", 1), StoreError);
    // The dump includes is_current, so a restore that cleared the old flag before finding no
    // target would be caught here.
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
    EXPECT_EQ(store->currentSummary("m")->version, 3);
    EXPECT_FALSE(store->summary("m", 7));
}

TEST_F(SummaryVersions, SectionsRebuildFromTheirItemsAndEmptyOnesVanish) {
    SummaryItemRecord full{
        "1.",
        false,
        "me",
        "Ship it",
        "High",
        true,
        {{"L-0001", "00:00:01", "m", "first"}, {"L-0002", "00:00:09", "m", std::nullopt}}};
    // Section titles live on the item rows, so "Empty" leaves nothing to rebuild it from, while
    // "C" still follows "A".
    const std::vector<SummarySectionRecord> sections = {
        {"A", {item("a1"), full}}, {"Empty", {}}, {"C", {item("c1")}}};
    store->saveSummary("m", "General", sections);
    const auto back = store->currentSummary("m");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sections,
              (std::vector<SummarySectionRecord>{{"A", {item("a1"), full}}, {"C", {item("c1")}}}));

    store->saveSummary("m", "General", {{"None", {}}, {"Only", {item("x")}}});
    EXPECT_EQ(store->currentSummary("m")->sections,
              (std::vector<SummarySectionRecord>{{"Only", {item("x")}}}));

    store->saveSummary("m", "General", {});
    EXPECT_TRUE(store->currentSummary("m")->sections.empty());

    // Damaged columns read back forgivingly.
    store->write([](Connection& c) {
        c.run("UPDATE summary_items SET citations = 'not json', bullet = 5");
    });
    const auto v1 = store->summary("m", 1);
    ASSERT_TRUE(v1);
    // Item 1 of section "A" was saved with two citations and bullet false, so both checks see the
    // damaged values: unreadable citations become an empty list and 5 counts as true.
    EXPECT_TRUE(v1->sections[0].items[1].citations.empty());
    EXPECT_TRUE(v1->sections[0].items[1].bullet);
}

TEST_F(SummaryVersions, FailuresStoreNothingAndKeepTheCurrentVersion) {
    store->saveSummary("m", "General", {{"A", {item("a")}}});
    const auto before = dump();
    announced();
    try {
        store->saveSummary("ghost", "General", {{"A", {item("a")}}});
        ADD_FAILURE() << "stored for a missing meeting";
    } catch (const StoreError& e) {
        EXPECT_EQ(e, StoreError::notFound("meeting"));
    }
    // The second item fails after the version row, the cleared flags and
    // the first item were written: all of it goes.
    store->write([](Connection& c) {
        // Item indexes start at 0, so "a" goes in and "b" is stopped. A temp trigger exists just
        // for the connection that created it, so this relies on saveSummary writing through the
        // same connection as write().
        c.run(
            "CREATE TEMP TRIGGER stop_second BEFORE INSERT ON summary_items WHEN NEW.item_index = "
            "1 BEGIN SELECT RAISE(ABORT, 'stopped'); END");
    });
    EXPECT_THROW(store->saveSummary("m", "General", {{"A", {item("a"), item("b")}}}), StoreError);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(announced().empty());
    EXPECT_EQ(store->currentSummary("m")->version, 1);
}

}  // namespace
}  // namespace OrvoStore
