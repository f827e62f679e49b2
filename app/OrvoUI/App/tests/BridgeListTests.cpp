/*
 * Checks that the lists the bridge gives to QML stay in step with the model. The tests change the
 * fake store, or write the model's own state through `Staging`, then read the rows back and count
 * the row signals. The spies go on once the first rows are in place, so they count only what the
 * test does next. Some lists are first asked for after changes have been made, to show that they
 * start from the present state. One test covers library operations that answer their caller
 * directly.
 */
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::AppModel;
using Model::ContractKit::AppModelTesting;

Model::Meeting meetingWith(const std::string& id) {
    Model::Meeting meeting;
    meeting.id = id;
    meeting.title = "Meeting " + id;
    return meeting;
}

// Time and speaker are the same for each line, so id and text are what tell lines apart.
Model::TranscriptLine spokenLine(const std::string& id, const std::string& text) {
    Model::TranscriptLine line;
    line.id = id;
    line.time = "00:00:01";
    line.speakerID = "me";
    line.text = text;
    return line;
}

// Takes lists of any record type, boxed or not, and gives the rows' names in row order.
template <class Record, bool boxed>
std::vector<std::string> idsOf(const RecordListModel<Record, boxed>& model) {
    std::vector<std::string> ids;
    // Glossary terms go by "term" where other records have an "id". roleNames() maps numbers to
    // names, so key() searches it by name and falls back to the number of "term". That fallback is
    // worked out on every call, so role() is also asked for "term" on lists that lack it.
    const int role = model.roleNames().key("id", model.role("term"));
    for (int row = 0; row < model.rowCount(); ++row) {
        ids.push_back(model.data(model.index(row), role).toString().toStdString());
    }
    return ids;
}

TEST(BridgeLists, LibraryMeetingsFollowTheStoreAndPendingDeletions) {
    AppModelTesting testing;
    testing.store->addMeeting(meetingWith("m1"));
    testing.store->addMeeting(meetingWith("m2"));
    AppBridge bridge(testing.model);
    MeetingListModel& meetings = *bridge.library()->meetings();
    EXPECT_EQ(idsOf(meetings), std::vector<std::string>({"m1", "m2"}));

    QSignalSpy changed(&meetings, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&meetings, &QAbstractItemModel::rowsRemoved);
    // Starring changes a field of one meeting, so the list answers with a changed row and not with
    // a removal and an insertion.
    testing.store->setStarred("m2", true);
    ASSERT_EQ(changed.count(), 1);
    // The first signal's third argument holds the changed roles. Naming "starred" alone lets a
    // view refresh that part of the row and leave the rest.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>({meetings.role("starred")}));
    // Written straight into the model, without a swipe or a toast. The store still has m1; it is
    // the pending set that hides it from the list.
    Staging::set(libraryOf(*testing).pendingMeetingDeletions, std::set<std::string>{"m1"});
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(bridge.library()->pendingMeetingDeletions(), QStringList({"m1"}));
    EXPECT_EQ(idsOf(meetings), std::vector<std::string>({"m2"}));
    Staging::set(libraryOf(*testing).pendingMeetingDeletions, std::set<std::string>{});
    // m1 is back at its old place in front, since the order comes from the store.
    EXPECT_EQ(idsOf(meetings), std::vector<std::string>({"m1", "m2"}));
}

TEST(BridgeLists, LibraryMeetingsAskedForLateShowTheLibraryAsItIsThenAndFollowIt) {
    AppModelTesting testing;
    testing.store->addMeeting(meetingWith("m1"));
    testing.store->addMeeting(meetingWith("m2"));
    AppBridge bridge(testing.model);
    // Changes and a pending deletion before anyone asks for the list.
    testing.store->setStarred("m2", true);
    testing.store->recordMeeting(meetingWith("m3"));
    Staging::set(libraryOf(*testing).pendingMeetingDeletions, std::set<std::string>{"m1"});
    MeetingListModel& meetings = *bridge.library()->meetings();
    // The first reading already takes in all three changes: m1 is pending and left out, m3 is
    // there, and m2 has moved up to row 0, where its star is read next.
    EXPECT_EQ(idsOf(meetings), std::vector<std::string>({"m2", "m3"}));
    EXPECT_TRUE(meetings.data(meetings.index(0), meetings.role("starred")).toBool());
    // From then on it follows the store and the pending deletions.
    Staging::set(libraryOf(*testing).pendingMeetingDeletions, std::set<std::string>{});
    EXPECT_EQ(idsOf(meetings), std::vector<std::string>({"m1", "m2", "m3"}));
    // The test sends no signal of its own here: the list has to hear of the new meeting from the
    // store.
    testing.store->recordMeeting(meetingWith("m4"));
    EXPECT_EQ(idsOf(meetings), std::vector<std::string>({"m1", "m2", "m3", "m4"}));
}

TEST(BridgeLists, TheMeetingTranscriptFollowsTheMeetingOnScreen) {
    AppModelTesting testing;
    testing.store->addMeeting(meetingWith("m1"), {spokenLine("a", "one"), spokenLine("b", "two")});
    testing.store->addMeeting(meetingWith("m2"), {spokenLine("c", "three")});
    AppBridge bridge(testing.model);
    TranscriptLineListModel& transcript = *bridge.library()->transcript();
    // No meeting is on screen yet, so there is nothing to show.
    EXPECT_EQ(transcript.rowCount(), 0);

    bridge.navigation()->openMeeting("m1", AppEnums::DetailTab::Transcript);
    EXPECT_EQ(transcript.source(), "m1");
    EXPECT_EQ(transcript.rowCount(), 2);
    QSignalSpy removed(&transcript, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&transcript, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&transcript, &QAbstractItemModel::modelReset);
    // Another tab of the same meeting keeps the list's source, so no row may come or go.
    bridge.navigation()->setDetailTab(AppEnums::DetailTab::Summary);
    EXPECT_EQ(removed.count() + inserted.count(), 0);
    bridge.navigation()->openMeeting("m2", AppEnums::DetailTab::Transcript);
    // These counts are of signals, not rows: the two lines of m1 leave in one signal, and the one
    // line of m2 comes in another.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(transcript.rowCount(), 1);
    EXPECT_EQ(transcript.rows()[0].id, "c");
    // A screen without a meeting empties the list, again by removing rows: the reset count stays
    // at 0.
    bridge.navigation()->go(AppEnums::Screen::Home);
    EXPECT_EQ(transcript.rowCount(), 0);
    EXPECT_EQ(reset.count(), 0);
}

TEST(BridgeLists, AskTurnsFollowTheirSource) {
    AppModelTesting testing;
    AppBridge bridge(testing.model);
    AskTurnListModel& turns = *bridge.ask()->turns();
    Model::AskTurn turn;
    turn.id = 1;
    turn.question = "Who decided?";
    Staging::modify(askOf(*testing).askTurns,
                    [&](std::vector<Model::AskTurn>& all) { all.push_back(turn); });
    ASSERT_EQ(turns.rowCount(), 1);
    // A turn that has no answer yet counts as generating.
    EXPECT_TRUE(turns.data(turns.index(0), turns.role("generating")).toBool());
    QSignalSpy changed(&turns, &QAbstractItemModel::dataChanged);
    // Changes the turn in place. Its id is still 1, so the list sees a changed row and not a new
    // turn.
    Staging::modify(askOf(*testing).askTurns, [](std::vector<Model::AskTurn>& all) {
        all[0].answer = Model::Answer{.text = "Anna"};
    });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(bridge.ask()->turnCount(), 1);
    EXPECT_EQ(turns.data(turns.index(0), turns.role("answer")).toString(), "Anna");
}

TEST(BridgeLists, ActionItemsFollowTheStore) {
    AppModelTesting testing;
    Model::ActionItem item;
    item.id = "i1";
    item.task = "Send the deck";
    testing.store->addActionItem(item);
    AppBridge bridge(testing.model);
    ActionItemListModel& items = *bridge.library()->actionItems();
    ASSERT_EQ(items.rowCount(), 1);
    QSignalSpy changed(&items, &QAbstractItemModel::dataChanged);
    // The role gives the state as text for display, so a finished item reads "Done".
    testing.store->setDone("i1", true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(items.data(items.index(0), items.role("status")).toString(), "Done");
}

TEST(BridgeLists, ActionItemsAskedForLateShowTheStoreAsItIsThenAndFollowIt) {
    AppModelTesting testing;
    const auto add = [&](const char* id, const char* task) {
        Model::ActionItem item;
        item.id = id;
        item.task = task;
        testing.store->addActionItem(item);
    };
    add("i1", "Send the deck");
    AppBridge bridge(testing.model);
    // Changes before anyone asks for the list.
    add("i2", "Book the room");
    testing.store->setDone("i1", true);
    // Called on the model and not on the area, so that the list is not asked for before its time.
    // The deletion is still pending when the list is first read, which leaves i1 as its only row.
    libraryOf(*testing).swipeDeleteActionItem("i2");
    ActionItemListModel& items = *bridge.library()->actionItems();
    // An ASSERT, because row 0 is read next.
    ASSERT_EQ(items.rowCount(), 1);
    EXPECT_EQ(items.data(items.index(0), items.role("id")).toString(), "i1");
    EXPECT_EQ(items.data(items.index(0), items.role("status")).toString(), "Done");
    // From then on it follows the store.
    QSignalSpy changed(&items, &QAbstractItemModel::dataChanged);
    // Goes back the other way, to "To do", to show that a list made late hears the store as one
    // made early does.
    testing.store->setDone("i1", false);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(items.data(items.index(0), items.role("status")).toString(), "To do");
}

}  // namespace
}  // namespace OrvoUI::App

namespace OrvoUI::App {
namespace {

TEST(BridgeLibrary, OperationsWithAResultReturnItAtOnce) {
    AppModelTesting testing;
    AppBridge bridge(testing.model);
    LibraryArea& library = *bridge.library();
    // The result is a text saying why the folder was not made; a name of spaces alone counts as
    // none.
    EXPECT_EQ(library.createFolder("  ", "", false), "Enter a name.");
    EXPECT_EQ(library.renameFolder("gone", "Sales"), "This workspace no longer exists.");
    // A text that is not one of the app's own drags is turned down with false, and no meeting
    // moves.
    EXPECT_FALSE(library.dropMeeting("not a drag text", ""));

    // Unfiled and all are two selections of their own, each with its own test on the folder,
    // rather than folders with an id.
    library.showUnfiled();
    EXPECT_TRUE(library.libraryFolder().unfiled());
    library.showAllMeetings();
    EXPECT_TRUE(library.libraryFolder().all());
    // A row's "New workspace…" goes straight to the model.
    MeetingEntries entries;
    entries.setBridge(&bridge);
    entries.requestNewFolder("m1");
    EXPECT_EQ(navigationOf(*testing).sheet.get(), Model::SheetKind::newFolder(std::string("m1")));

    testing.release();
    // The same call that answered "Enter a name." above: without a model the name is not even
    // looked at, and the text is empty.
    EXPECT_EQ(library.createFolder("  ", "", false), "");
    EXPECT_FALSE(library.dropMeeting("not a drag text", ""));
    entries.requestNewFolder("m1");  // reaches nothing once the model is gone
}

}  // namespace
}  // namespace OrvoUI::App

namespace OrvoUI::App {
namespace {

Model::GlossaryTerm termOf(const std::string& term, const std::string& definition) {
    Model::GlossaryTerm entry;
    entry.term = term;
    entry.definition = definition;
    return entry;
}

TEST(BridgeLists, TheGlossaryFollowsTheStoreByTerm) {
    AppModelTesting testing;
    AppBridge bridge(testing.model);
    GlossaryTermListModel& glossary = *bridge.library()->glossary();
    // The list was fetched while the glossary was empty, so these two rows come from following the
    // store and not from a first filling.
    testing.store->setGlossary({termOf("KYC", "know your customer"), termOf("SLA", "terms")});
    ASSERT_EQ(glossary.rowCount(), 2);

    QSignalSpy moved(&glossary, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&glossary, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&glossary, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&glossary, &QAbstractItemModel::rowsRemoved);
    // Reordered, announced although nothing else changed: one move.
    testing.store->setGlossary({termOf("SLA", "terms"), termOf("KYC", "know your customer")});
    // Rows are matched by term, so swapping KYC and SLA is a move. Without that match it would be
    // a removal and an insertion, and a view would lose the row's state.
    EXPECT_EQ(moved.count(), 1);
    testing.store->setGlossary(
        {termOf("SLA", "service terms"), termOf("KYC", "know your customer")});
    // Only the definition of SLA differs, from "terms" to "service terms", and its term still
    // finds its row. The spy was already there for the reordering, so a count of one also shows
    // that the move changed no row.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>({glossary.role("definition")}));
    // Counted over the reordering and the edit together.
    EXPECT_EQ(inserted.count() + removed.count(), 0);
}

}  // namespace
}  // namespace OrvoUI::App
