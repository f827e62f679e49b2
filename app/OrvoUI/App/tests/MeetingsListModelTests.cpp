// The meetings screen's scroller model over the bridge and the kit's store:
// which signals each library change gives (a star, a move, a new meeting, a
// deletion, a collapse, a new width), that changes of one turn apply once on
// the executor, the midnight refresh, and the header look-ups the pinned
// header uses; and that changes the store names, patched into the lists,
// leave them as a fresh read would. A model tester watches every list.

#include "OrvoUI/App/Lists/MeetingsListModel.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <QAbstractItemModelTester>
#include <QSignalBlocker>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::ContractKit::AppModelTesting;

// Every structural signal and change of the list, as text.
class MeetingsListEvents {
  public:
    // The lambdas note signals in the order the model sends them, so a test that compares the
    // whole list also pins the order of the steps. Removals must come before changes whose row
    // numbers count on them.
    explicit MeetingsListEvents(QAbstractItemModel& model) : model_(model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             events_.push_back("insert " + spanText(first, last));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) {
                             events_.push_back("remove " + spanText(first, last));
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                // Qt gives the destination as the row before which the block goes, counted before
                // the move. Moving row 1 down to just before row 4 therefore reads "move 1 to 4",
                // though the row ends up at 3.
                events_.push_back("move " + spanText(first, last) + " to " + std::to_string(to));
            });
        QObject::connect(
            &model, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                // Roles are turned into their names so that an expected text can say "change 2
                // [meeting]". A signal with an empty role list, which in Qt means that all roles
                // may have changed, reads as "[]" and so differs from a named one.
                std::string names;
                for (const int role : roles) {
                    names +=
                        (names.empty() ? "" : ",") + model_.roleNames().value(role).toStdString();
                }
                events_.push_back("change " + spanText(from.row(), to.row()) + " [" + names + "]");
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset,
                         [this] { events_.push_back("reset"); });
    }

    // The exchange leaves the list empty, so each call returns what came since the last one.
    // Calling it before a step drops the signals of the steps before that a test does not mean to
    // check.
    std::vector<std::string> take() { return std::exchange(events_, {}); }

  private:
    // One row is written as "4", a span as "1-2", both ends included as in Qt's signals.
    static std::string spanText(int first, int last) {
        return first == last ? std::to_string(first)
                             : std::to_string(first) + "-" + std::to_string(last);
    }

    QAbstractItemModel& model_;
    std::vector<std::string> events_;
};

Model::Meeting listMeeting(std::string id, double startedAt, std::optional<std::string> folder) {
    Model::Meeting m;
    m.id = std::move(id);
    // The title is made from m.id and not from id, because id has been moved from by now. Each
    // meeting's title thus follows from its id: "m1" gives "Meeting m1".
    m.title = "Meeting " + m.id;
    m.startedAt = startedAt;
    // No folder means an unfiled meeting, which the list puts under the key "unfiled".
    m.folderID = std::move(folder);
    m.speakerIDs = {"p1"};
    return m;
}

// Sales (m1, m3) and Design (m2), all meetings shown, list layout.
struct MeetingsListRig {
    // The order of these members matters: the bridge is built on testing's model and the tester on
    // the list's items, and C++ destroys them the other way round, so each goes before what it was
    // built on.
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    MeetingsList list;
    // In the fatal mode a breach of Qt's model rules, such as a row count that does not fit the
    // announced insertions, ends the test program at once, even in a test that does not look at
    // signals.
    QAbstractItemModelTester tester{list.items(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};

    MeetingsListRig() {
        testing.store->addFolder(
            Model::MeetingFolder{"f1", "Sales", std::nullopt, std::nullopt, 0});
        testing.store->addFolder(
            Model::MeetingFolder{"f2", "Design", std::nullopt, std::nullopt, 1});
        testing.store->addPerson(Model::Person{"p1", "Ann Lee", "AL", "", 1});
        testing.store->addMeeting(listMeeting("m1", 300, "f1"));
        testing.store->addMeeting(listMeeting("m2", 200, "f2"));
        testing.store->addMeeting(listMeeting("m3", 100, "f1"));
        // Width and size class go in before the bridge, because setting the bridge fills the list
        // and would otherwise build it for other measures first.
        list.setWidth(1200);
        list.setSizeClass(static_cast<int>(Model::SizeClass::m));
        list.setBridge(&bridge);
        // Work queued by the setup runs here, so that a test's first runQueued applies the test's
        // own change and nothing left over.
        testing.executor.runQueued();
    }

    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const MeetingsRow& row : list.items()->rows()) out.push_back(row.key);
        return out;
    }
    // The look-up goes by key, so a test need not know row numbers. Should rowOf give a negative
    // row, the cast makes it a huge index and at() throws instead of reading outside the rows.
    const MeetingsRow& row(const std::string& key) {
        return list.items()->rows().at(
            static_cast<std::size_t>(list.rowOf(QString::fromStdString(key))));
    }
};

using Keys = std::vector<std::string>;
using Events = std::vector<std::string>;

TEST(MeetingsList, BuildsTheGroupedListAtOnce) {
    MeetingsListRig rig;
    // Groups follow the folders' order numbers, Sales 0 before Design 1, and the meetings keep the
    // store's order inside their group. Later tests count on these positions: headers at rows 0
    // and 3, m1 at 1, m3 at 2, m2 at 4.
    EXPECT_EQ(rig.keys(), (Keys{"group:f1", "meeting:m1", "meeting:m3", "group:f2", "meeting:m2"}));
    EXPECT_EQ(rig.list.shownCount(), 3);
    EXPECT_TRUE(rig.list.grouped());
    EXPECT_EQ(rig.row("group:f1").name, "Sales");
    EXPECT_EQ(rig.list.groupCount("f1"), 2);
    EXPECT_EQ(rig.list.groupCounts(), (QVariantMap{{"f1", 2}, {"f2", 1}}));
    EXPECT_EQ(rig.row("group:f1").folderID, "f1");
    // Entries carry what the views show without asking the library.
    const MeetingEntry& entry = *rig.row("meeting:m1").entries.at(0);
    EXPECT_EQ(entry.folderName(), "Sales");
    EXPECT_EQ(entry.people().at(0).name, "Ann Lee");
    // This reads the same entry the way a view does, through data() with a role found by its name.
    // Row 1 is m1, right below the Sales header.
    const QVariant role =
        rig.list.items()->data(rig.list.items()->index(1), rig.list.items()->role("meeting"));
    EXPECT_EQ(role.value<MeetingEntry>().id(), "m1");
}

TEST(MeetingsList, AListMadeAgainTakesTheEntriesTheLastOneMade) {
    // Resolving an entry for each of a large library's meetings was most of
    // showing the meetings screen again.
    MeetingsListRig rig;
    const auto entryIn = [](MeetingsList& list, const std::string& key) {
        const auto& rows = list.items()->rows();
        return rows.at(static_cast<std::size_t>(list.rowOf(QString::fromStdString(key))))
            .entries.at(0);
    };
    // These are shared pointers, and comparing them compares addresses, so the checks below ask
    // for the very same object and not for an equal one. Holding them here also keeps the entries
    // alive, so a new entry cannot turn up at an old address and pass by chance.
    const std::shared_ptr<const MeetingEntry> first = entryIn(rig.list, "meeting:m1");
    const std::shared_ptr<const MeetingEntry> unchanged = entryIn(rig.list, "meeting:m2");
    // The list is made with the rig's width, size class and bridge, so the entries of an earlier
    // list of that bridge are there to be taken over.
    const auto makeList = [&] {
        auto list = std::make_unique<MeetingsList>();
        list->setWidth(1200);
        list->setSizeClass(static_cast<int>(Model::SizeClass::m));
        list->setBridge(&rig.bridge);
        rig.testing.executor.runQueued();
        return list;
    };
    {
        const auto again = makeList();
        EXPECT_EQ(entryIn(*again, "meeting:m1"), first);
    }
    // A workspace renamed while no list of the bridge is shown is in the
    // next one's entries.
    rig.list.setBridge(nullptr);
    rig.testing.store->renameFolder("f1", "Sales EU");
    rig.testing.executor.runQueued();
    const auto after = makeList();
    EXPECT_EQ(entryIn(*after, "meeting:m1")->folderName(), "Sales EU");
    // One whose workspace stayed is the one made first.
    EXPECT_EQ(entryIn(*after, "meeting:m2"), unchanged);
}

TEST(MeetingsList, EachLibraryChangeTouchesOnlyWhatItMoves) {
    struct Case {
        const char* name;
        std::function<void(MeetingsListRig&)> change;
        Events expected;
        // The headers' counts after it, announced once when they changed.
        QVariantMap counts;
    };
    // The counts are not part of the header row's roles. They have their own signal,
    // groupCountsChanged, which is why the deletion of m3 expects "remove 2" and no change of row
    // 0, though the Sales count drops from 2 to 1.
    const QVariantMap before{{"f1", 2}, {"f2", 1}};
    // The numbers come from the rig's five rows. Moving m1 takes row 1 to before m2 at row 4,
    // where it lands at row 3 and then changes its group values. Deleting m2 empties Design, so
    // its header at row 3 goes along and f2 leaves the counts as well. A collapse removes rows 1
    // and 2 but keeps the count at 2, since counts include meetings that are not shown.
    const std::vector<Case> cases = {
        {"a star is one change of the meeting's row",
         [](MeetingsListRig& rig) { rig.testing.store->setStarred("m3", true); },
         {"change 2 [meeting]"},
         before},
        {"a move between workspaces moves one row and changes its values, the counts aside",
         [](MeetingsListRig& rig) { rig.testing.store->moveMeeting("m1", "f2"); },
         {"move 1 to 4", "change 3 [groupKey,headerKey,meeting]"},
         {{"f1", 1}, {"f2", 2}}},
        {"a new meeting is one insertion",
         [](MeetingsListRig& rig) {
             rig.testing.store->addMeeting(listMeeting("m0", 400, "f2"));
             // A signal sent by hand like this one names no meetings, so the list cannot patch by
             // name and has to find the new row by comparing. The result must still be a single
             // insertion.
             emit rig.testing.store->changed(Model::MeetingStore::Topic::meetings);
         },
         // The kit's store lists a new meeting last.
         {"insert 5"},
         {{"f1", 2}, {"f2", 2}}},
        {"a swipe deletion removes the row and recounts the header",
         [](MeetingsListRig& rig) { libraryOf(*rig.testing.model).swipeDeleteMeeting("m3"); },
         {"remove 2"},
         {{"f1", 1}, {"f2", 1}}},
        {"the last meeting of a group takes its header along",
         [](MeetingsListRig& rig) { libraryOf(*rig.testing.model).swipeDeleteMeeting("m2"); },
         {"remove 3-4"},
         {{"f1", 2}}},
        {"a collapse removes only that group's rows",
         [](MeetingsListRig& rig) { rig.list.toggle("f1"); },
         {"remove 1-2", "change 0 [expanded]"},
         before},
        {"a renamed workspace changes its header and its meetings' entries",
         [](MeetingsListRig& rig) { rig.testing.store->renameFolder("f2", "Product"); },
         {"change 3 [name]", "change 4 [meeting]"},
         before},
    };
    for (const Case& c : cases) {
        // Each case starts with a new rig, because the expected row numbers hold for the untouched
        // library alone.
        MeetingsListRig rig;
        MeetingsListEvents events(*rig.list.items());
        int announced = 0;
        QObject::connect(&rig.list, &MeetingsList::groupCountsChanged, [&] { ++announced; });
        c.change(rig);
        // A change may queue work but must not touch the rows yet. Several changes of one turn
        // could otherwise not be applied together.
        EXPECT_EQ(events.take(), Events{}) << c.name << ": applied before the next turn";
        rig.testing.executor.runQueued();
        EXPECT_EQ(events.take(), c.expected) << c.name;
        EXPECT_EQ(rig.list.groupCounts(), c.counts) << c.name;
        // The signal must stay away when the counts are as before, as after a star, a collapse or
        // a rename, and must come exactly once when they differ, even if two groups changed as in
        // a move.
        EXPECT_EQ(announced, c.counts == before ? 0 : 1) << c.name;
        // The pinned header's copy reads the same count.
        const MeetingsHeaderFace first = rig.list.headerOf(1);
        EXPECT_EQ(first.count, c.counts.value(first.groupKey).toLongLong()) << c.name;
    }
}

TEST(MeetingsList, ChangesOfOneTurnApplyOnce) {
    MeetingsListRig rig;
    MeetingsListEvents events(*rig.list.items());
    rig.testing.store->setStarred("m1", true);
    rig.testing.store->setStarred("m3", true);
    rig.list.toggle("f2");
    // The revision is read after the three changes but before the queue runs, so a rise of one
    // shows that they were applied in a single pass.
    const int before = rig.list.revision();
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.list.revision(), before + 1);
    // The removal of m2 at row 4 comes first. Being the last row, it leaves rows 1, 2 and 3 in
    // place for the changes that follow: the two stars and the Design header, now shut.
    EXPECT_EQ(events.take(), (Events{"remove 4", "change 1 [meeting]", "change 2 [meeting]",
                                     "change 3 [expanded]"}));
    // Collapsing and reopening in one turn leaves the list as it was.
    rig.list.toggle("f1");
    // The second toggle takes back the first before the queue runs. The pass then compares equal
    // lists and has nothing to announce.
    rig.list.toggle("f1");
    rig.testing.executor.runQueued();
    EXPECT_EQ(events.take(), Events{});
}

TEST(MeetingsList, LayoutsFiltersAndWidthsRebuildWithoutAReset) {
    MeetingsListRig rig;
    MeetingsListEvents events(*rig.list.items());
    // This sets the layout on the navigation model and not on the list, so the list has to notice
    // it by itself and rebuild on the executor.
    Staging::set(navigationOf(*rig.testing.model).meetingsLayout, Model::MeetingsLayout::cards);
    rig.testing.executor.runQueued();
    // 1200 at M: three cards a row.
    EXPECT_EQ(rig.list.cardColumns(), 3);
    // In the cards layout one row holds several meetings, and the number in its key counts the
    // rows inside the group. With three columns m1 and m3 share "cards:f1:0".
    EXPECT_EQ(rig.keys(), (Keys{"group:f1", "cards:f1:0", "group:f2", "cards:f2:0"}));
    EXPECT_EQ(rig.row("cards:f1:0").entries.size(), 2u);

    // One column leaves one card a row, so the two Sales meetings now need "cards:f1:0" and
    // "cards:f1:1".
    rig.list.setWidth(300);
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.list.cardColumns(), 1);
    EXPECT_EQ(rig.keys(), (Keys{"group:f1", "cards:f1:0", "cards:f1:1", "group:f2", "cards:f2:0"}));
    // A width that keeps the column count changes the cards' width alone.
    events.take();
    rig.list.setWidth(310);
    // From 300 to 310 the column count stays at 1, so the rows are the same. The zero from
    // runQueued shows that no rebuild was even queued, which matters while a window is dragged to
    // a new size.
    EXPECT_EQ(rig.testing.executor.runQueued(), 0u);
    EXPECT_EQ(events.take(), Events{});

    // Folder and layout change in one turn. With a single workspace chosen there are no group
    // headers, and a "columns" row stands above the meetings instead.
    workspacesOf(*rig.testing.model).selectLibraryFolder(Model::FolderScope::folder("f1"));
    Staging::set(navigationOf(*rig.testing.model).meetingsLayout, Model::MeetingsLayout::list);
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.keys(), (Keys{"columns", "meeting:m1", "meeting:m3"}));
    EXPECT_FALSE(rig.list.grouped());
    // A reset makes a view throw away its delegates and start over, so even a change of layout has
    // to reach it as insertions, removals, moves and changes.
    for (const std::string& event : events.take()) EXPECT_NE(event, "reset");
}

TEST(MeetingsList, EmptyFiltersShowTheirNoteAndNoItems) {
    MeetingsListRig rig;
    // Each of the rig's three meetings has a folder, so this filter matches none. The item list
    // must then be fully empty, without a header or a "columns" row, while the note comes from the
    // two text properties.
    workspacesOf(*rig.testing.model).selectLibraryFolder(Model::FolderScope::unfiled());
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.list.items()->rowCount(), 0);
    EXPECT_EQ(rig.list.shownCount(), 0);
    EXPECT_EQ(rig.list.emptyTitle(), "No unfiled meetings");
    EXPECT_EQ(rig.list.emptyDetail(), "Every meeting is in a workspace.");
}

TEST(MeetingsList, HeadersOfRowsFollowTheirGroup) {
    MeetingsListRig rig;
    // A header row is its own header, and a meeting's row gives the nearest header above it: 2
    // leads to 0 and 4 to 3. A row past the end (5) or before the start (-1) gives -1, so a caller
    // may pass any scroll position.
    EXPECT_EQ(rig.list.headerRow(0), 0);
    EXPECT_EQ(rig.list.headerRow(2), 0);
    EXPECT_EQ(rig.list.headerRow(4), 3);
    EXPECT_EQ(rig.list.headerRow(5), -1);
    EXPECT_EQ(rig.list.headerRow(-1), -1);
    // What the pinned copy draws of that header, and nothing for none.
    EXPECT_EQ(rig.list.headerOf(4), (MeetingsHeaderFace{.present = true,
                                                        .row = 3,
                                                        .kind = "group",
                                                        .groupKey = "f2",
                                                        .folderID = "f2",
                                                        .name = "Design",
                                                        .count = 1,
                                                        .expanded = true}));
    // With no header to show, the look-up returns a default face, equal to one made from nothing,
    // instead of failing.
    EXPECT_EQ(rig.list.headerOf(5), MeetingsHeaderFace{});
    // Of the heights 120 and 151.5 the row takes the larger, so that no card is cut off. A row
    // without heights yet falls back to 138.
    EXPECT_EQ(MeetingsList::cardRowHeight({120.0, 151.5}), 151.5);
    EXPECT_EQ(MeetingsList::cardRowHeight({}), 138);
}

// The Today workspace shown, with one meeting of an hour ago ("t").
void showTodayWithAMeetingOfAnHourAgo(MeetingsListRig& rig) {
    // The start is taken from the kit's clock, so it lies within the same day. The rig's other
    // meetings start at 100 to 300 on that scale, far from the clock's today, which leaves "t" as
    // the one row under the unfiled header.
    rig.testing.store->addMeeting(listMeeting("t", rig.testing.wallTime - 3600, std::nullopt));
    // The smart folder is set after the meeting is added, and the runQueued below makes the list
    // read the library with both in place.
    Staging::set(libraryOf(*rig.testing.model).meetingsFolder,
                 Model::SmartFolder(Model::SmartFolder::Kind::today()));
    rig.testing.executor.runQueued();
}

TEST(MeetingsList, LocalMidnightRefreshesTheSmartWorkspace) {
    MeetingsListRig rig;
    // The kit's clock reads 22:13:20 UTC: the meeting of an hour ago leaves
    // Today at midnight, 6,400 s on, without any change of the library.
    showTodayWithAMeetingOfAnHourAgo(rig);
    EXPECT_EQ(rig.keys(), (Keys{"group:unfiled", "meeting:t"}));

    // The kit has two clocks: wallTime is what the day is worked out from, and the executor's time
    // is what wakes a waiting task. Wall time must be raised first, or a refresh woken by
    // advance() would still read the old day.
    rig.testing.wallTime += 6000;
    rig.testing.executor.advance(6000);
    EXPECT_EQ(rig.keys(), (Keys{"group:unfiled", "meeting:t"}));
    // 6,000 s left 400 s to midnight; 402 more make 6,402, just past the 6,400 at which the day
    // changes. No store signal is sent, so the refresh can come from the list's own wait alone.
    rig.testing.wallTime += 402;
    rig.testing.executor.advance(402);
    EXPECT_EQ(rig.keys(), Keys{});
    EXPECT_EQ(rig.list.emptyTitle(), "No meetings in Today");
}

// The wait for midnight counts on the wall clock: a clock set forward past
// midnight (an NTP step, a manual change) moves Today on at once, and one set
// back waits for the midnight of the clock as it now reads.
TEST(MeetingsList, ASetWallClockMovesTheSmartWorkspaceOnAndWaitsAnew) {
    MeetingsListRig rig;
    // 22:13:20 UTC: an hour ago is today; midnight is 6,400 s on.
    showTodayWithAMeetingOfAnHourAgo(rig);
    ASSERT_EQ(rig.keys(), (Keys{"group:unfiled", "meeting:t"}));
    const double evening = rig.testing.wallTime;
    struct Step {
        const char* what;
        double wallTime;  // what the clock is set to
        double runOn;     // then seconds it runs on
        Keys shown;
    };
    // The steps run on one rig, each from where the last one stopped. The last two close in on
    // midnight: 6,399 s on the meeting is still there, and 2 s more make 6,401 and empty the list.
    // A wait left over from before the clock was set back would fire at the wrong moment here.
    const std::vector<Step> steps = {
        {"set within the evening", evening + 600, 0, {"group:unfiled", "meeting:t"}},
        {"set past midnight", evening + 7000, 0, {}},
        {"set back to the evening", evening, 0, {"group:unfiled", "meeting:t"}},
        {"its midnight is 6,400 s on again", evening, 6399, {"group:unfiled", "meeting:t"}},
        {"and comes", evening + 6399, 2, {}},
    };
    for (const Step& step : steps) {
        rig.testing.wallTime = step.wallTime;
        // This tells the executor that the wall clock was set and did not simply run on, so a wait
        // counted on it has to be worked out anew. Then the clock and the executor run on together
        // by runOn.
        rig.testing.executor.setWallClock();
        rig.testing.wallTime += step.runOn;
        rig.testing.executor.advance(step.runOn);
        EXPECT_EQ(rig.keys(), step.shown) << step.what;
    }
}

// A store that makes its date texts again at another day tells it, and the
// list reads the library again with the new day.
TEST(MeetingsList, TheStoresNewDayMovesTheSmartWorkspaceOn) {
    MeetingsListRig rig;
    showTodayWithAMeetingOfAnHourAgo(rig);
    ASSERT_EQ(rig.keys(), (Keys{"group:unfiled", "meeting:t"}));
    // The store's clock crossed midnight first; the list's own wait has
    // another 100 s to go.
    rig.testing.wallTime += 6300;
    // The day is still the same at 6,300 s, so reading again must leave the meeting shown: the
    // signal alone does not clear Today.
    emit rig.testing.store->changed(Model::MeetingStore::Topic::today);
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.keys(), (Keys{"group:unfiled", "meeting:t"}));
    // The wall clock now stands 6,500 s on, past midnight at 6,400, but the executor's time was
    // not advanced. The list's own wait therefore cannot fire, and the change can come from the
    // store's signal alone.
    rig.testing.wallTime += 200;
    emit rig.testing.store->changed(Model::MeetingStore::Topic::today);
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.keys(), Keys{});
}

// A library change that names its meetings is patched into the screen's list
// and the library's meeting list, and must leave both as reading the whole
// library again would.

// The list rig's library with one unfiled meeting (m4) and a third Sales
// one (m5), m2 and m5 starred, in a layout and filters.
struct PatchRig : MeetingsListRig {
    PatchRig(Model::MeetingsLayout layout, std::optional<Model::FolderScope> scope, bool starred) {
        // By now the base rig has built its list, and these two meetings come on top. Shown
        // unfiltered, the groups are Sales with m1, m3 and m5, Design with m2, and Unfiled with
        // m4.
        testing.store->addMeeting(listMeeting("m4", 90, std::nullopt));
        testing.store->addMeeting(listMeeting("m5", 80, "f1"));
        // Seeded after the lists were made: every listener reads it again.
        emit testing.store->changed(Model::MeetingStore::Topic::meetings);
        testing.store->setStarred("m2", true);
        testing.store->setStarred("m5", true);
        Staging::set(navigationOf(*testing.model).meetingsLayout, layout);
        // A scope of nullopt shows all workspaces. The starred smart folder below is a filter of
        // its own, and no test uses it together with a scope.
        workspacesOf(*testing.model).selectLibraryFolder(scope);
        if (starred) {
            Staging::set(libraryOf(*testing.model).meetingsFolder,
                         Model::SmartFolder(Model::SmartFolder::Kind::starred()));
        }
        list.setWidth(900);
        list.setSizeClass(static_cast<int>(Model::SizeClass::s));
        // Seeding, layout, filter and size are applied here, so the change a test makes next
        // starts from a settled list and is not swallowed by a rebuild that was due anyway.
        testing.executor.runQueued();
    }
};

// What a row shows, entries by value.
std::vector<std::string> shownRows(MeetingsList& list) {
    std::vector<std::string> out;
    for (const MeetingsRow& row : list.items()->rows()) {
        std::string text = row.key + " " + row.groupKey + " " + row.headerKey + " " + row.folderID +
                           " " + row.name + " " +
                           std::to_string(row.kind == Model::MeetingsItem::Kind::groupHeader
                                              ? list.groupCount(row.groupKey)
                                              : 0) +
                           (row.expanded ? " open" : " shut") + (row.closesGrid ? " last" : "");
        for (const auto& entry : row.entries) {
            text += " | " + entry->value().id + " " + entry->value().title + " " +
                    (entry->starred() ? "*" : "-") + " " + entry->folderName().toStdString();
        }
        out.push_back(std::move(text));
    }
    return out;
}

// The same list read afresh over the rig's model.
std::vector<std::string> rebuiltRows(PatchRig& rig) {
    MeetingsList fresh;
    fresh.setWidth(rig.list.width());
    fresh.setSizeClass(rig.list.sizeClass());
    fresh.setCollapsed(rig.list.collapsed());
    fresh.setBridge(&rig.bridge);
    return shownRows(fresh);
}

TEST(MeetingsListPatch, NamedChangesGiveTheListsAFreshReadGives) {
    struct Change {
        const char* name;
        // It may run the queue itself to split a change into several turns. Whatever it leaves
        // queued is applied by the runQueued that follows it.
        std::function<void(PatchRig&)> apply;
    };
    // One change means different work under each filter. Taking the star from m5 changes its row
    // in the full list but removes it under the starred filter; starring m4 leaves the Sales list
    // alone but brings m4 into the starred one.
    const std::vector<Change> changes = {
        {"star", [](PatchRig& rig) { rig.testing.store->setStarred("m3", true); }},
        {"unstar", [](PatchRig& rig) { rig.testing.store->setStarred("m5", false); }},
        {"star outside the scope",
         [](PatchRig& rig) { rig.testing.store->setStarred("m4", true); }},
        {"rename",
         [](PatchRig& rig) { libraryOf(*rig.testing.model).renameMeeting("m1", "Kick-off"); }},
        {"move", [](PatchRig& rig) { rig.testing.store->moveMeeting("m1", "f2"); }},
        {"move to unfiled",
         [](PatchRig& rig) { rig.testing.store->moveMeeting("m2", std::nullopt); }},
        {"new meeting",
         [](PatchRig& rig) {
             rig.testing.store->addMeeting(listMeeting("m0", 600, "f1"));
             emit rig.testing.store->changed(Model::MeetingStore::Topic::meetings);
         }},
        {"deletion", [](PatchRig& rig) { rig.testing.store->deleteMeeting("m3"); }},
        {"swipe deletion",
         [](PatchRig& rig) { libraryOf(*rig.testing.model).swipeDeleteMeeting("m5"); }},
        {"deleted workspace", [](PatchRig& rig) { rig.testing.store->deleteFolder("f2"); }},
        {"an edit the store does not name",
         [](PatchRig& rig) {
             {
                 // The blocker swallows the signals of both edits, so the list never learns the
                 // names m1 and m3. It must be gone before the emit below, or that signal would be
                 // swallowed too. With nothing named, the list has to read the library again.
                 const QSignalBlocker quiet(rig.testing.store.get());
                 rig.testing.store->setStarred("m1", true);
                 rig.testing.store->moveMeeting("m3", "f2");
             }
             emit rig.testing.store->changed(Model::MeetingStore::Topic::meetings);
         }},
        {"swipe deletion undone",
         [](PatchRig& rig) {
             libraryOf(*rig.testing.model).swipeDeleteMeeting("m3");
             // The deletion is applied in a turn of its own, so the undo has to bring back a row
             // that has really left the list, and not cancel a pending change.
             rig.testing.executor.runQueued();
             toastsOf(*rig.testing.model).dismissToast(true);
         }},
        {"a move that empties its group",
         [](PatchRig& rig) { rig.testing.store->moveMeeting("m2", "f1"); }},
        {"a move into a collapsed group",
         [](PatchRig& rig) {
             // The collapse is applied first, so the move meets a group without rows: the row of
             // m3 goes away while the count of f2 must still rise from 1 to 2.
             rig.list.toggle("f2");
             rig.testing.executor.runQueued();
             rig.testing.store->moveMeeting("m3", "f2");
         }},
        {"a move out of a collapsed group",
         [](PatchRig& rig) {
             rig.list.toggle("f1");
             rig.testing.executor.runQueued();
             rig.testing.store->moveMeeting("m5", "f2");
         }},
        {"two moves in one turn",
         [](PatchRig& rig) {
             // Both names reach the list before it applies anything. It has to keep the first when
             // the second arrives, and to place each row with the other move taken into account.
             rig.testing.store->moveMeeting("m1", "f2");
             rig.testing.store->moveMeeting("m4", "f1");
         }},
        {"a star in a collapsed group",
         [](PatchRig& rig) {
             rig.list.toggle("f1");
             rig.testing.executor.runQueued();
             rig.testing.store->setStarred("m1", true);
         }},
        {"a new meeting the store names",
         [](PatchRig& rig) { rig.testing.store->recordMeeting(listMeeting("m0", 600, "f1")); }},
        {"a new starred meeting the store names",
         [](PatchRig& rig) {
             // Unfiled and starred, m0 belongs in the full, the unfiled and the starred list but
             // not in the Sales one.
             auto m = listMeeting("m0", 600, std::nullopt);
             m.starred = true;
             rig.testing.store->recordMeeting(m);
         }},
        {"a new meeting of a workspace with no group yet",
         [](PatchRig& rig) {
             // A folder without meetings has no header in the list. Recording m0 must therefore
             // bring in the header along with the row, after Design, since the order number is 2.
             rig.testing.store->addFolder(
                 Model::MeetingFolder{"f3", "Ops", std::nullopt, std::nullopt, 2});
             rig.testing.executor.runQueued();
             rig.testing.store->recordMeeting(listMeeting("m0", 600, "f3"));
         }},
        {"a page of meetings the store names together",
         [](PatchRig& rig) {
             auto starred = listMeeting("m8", 50, std::nullopt);
             starred.starred = true;
             rig.testing.store->recordMeetings({listMeeting("m6", 70, "f1"),
                                                listMeeting("m7", 60, "f2"), std::move(starred),
                                                listMeeting("m9", 40, "f1")});
         }},
        {"a page into a collapsed group",
         [](PatchRig& rig) {
             rig.list.toggle("f1");
             rig.testing.executor.runQueued();
             rig.testing.store->recordMeetings(
                 {listMeeting("m6", 70, "f1"), listMeeting("m7", 60, "f2")});
         }},
        {"a page with a workspace that has no group yet",
         [](PatchRig& rig) {
             rig.testing.store->addFolder(
                 Model::MeetingFolder{"f3", "Ops", std::nullopt, std::nullopt, 2});
             rig.testing.executor.runQueued();
             rig.testing.store->recordMeetings(
                 {listMeeting("m6", 70, "f1"), listMeeting("m7", 60, "f3")});
         }},
        {"a page and a star in one turn",
         [](PatchRig& rig) {
             rig.testing.store->setStarred("m1", true);
             rig.testing.store->recordMeetings(
                 {listMeeting("m6", 70, "f2"), listMeeting("m7", 60, std::nullopt)});
         }},
        {"a new meeting in a collapsed group",
         [](PatchRig& rig) {
             rig.list.toggle("f1");
             rig.testing.executor.runQueued();
             rig.testing.store->recordMeeting(listMeeting("m0", 600, "f1"));
         }},
        {"two new meetings, one after the other",
         [](PatchRig& rig) {
             rig.testing.store->recordMeeting(listMeeting("m0", 600, "f2"));
             rig.testing.executor.runQueued();
             rig.testing.store->recordMeeting(listMeeting("m6", 700, "f2"));
         }},
        {"a star after a new meeting and a move, each applied",
         [](PatchRig& rig) {
             // Three patches run one after the other. The star on m3 finds the right row only if
             // the insertion and the move before it left the list's row positions correct.
             rig.testing.store->recordMeeting(listMeeting("m0", 600, "f1"));
             rig.testing.executor.runQueued();
             rig.testing.store->moveMeeting("m1", "f2");
             rig.testing.executor.runQueued();
             rig.testing.store->setStarred("m3", true);
         }},
        {"a swipe deletion of a new meeting the store named",
         [](PatchRig& rig) {
             rig.testing.store->recordMeeting(listMeeting("m0", 600, "f2"));
             rig.testing.executor.runQueued();
             libraryOf(*rig.testing.model).swipeDeleteMeeting("m0");
         }},
        {"a swipe deletion after the one before it, then undone",
         [](PatchRig& rig) {
             libraryOf(*rig.testing.model).swipeDeleteMeeting("m1");
             rig.testing.executor.runQueued();
             libraryOf(*rig.testing.model).swipeDeleteMeeting("m3");
             rig.testing.executor.runQueued();
             toastsOf(*rig.testing.model).dismissToast(true);
         }},
        {"a move into a workspace with no group yet, first in order",
         [](PatchRig& rig) {
             // The order number -1 puts Legal before Sales, so its new header goes to the very top
             // and moves all other rows down, while m3 leaves its old group in the same change.
             rig.testing.store->addFolder(
                 Model::MeetingFolder{"f0", "Legal", std::nullopt, std::nullopt, -1});
             rig.testing.executor.runQueued();
             rig.testing.store->moveMeeting("m3", "f0");
         }},
        {"a move into a collapsed workspace with no group yet",
         [](PatchRig& rig) {
             rig.testing.store->addFolder(
                 Model::MeetingFolder{"f3", "Ops", std::nullopt, std::nullopt, 2});
             // The group is collapsed before it has any row. The list must remember this, so that
             // the header comes in shut and without m1 below it.
             rig.list.toggle("f3");
             rig.testing.executor.runQueued();
             rig.testing.store->moveMeeting("m1", "f3");
         }},
        {"the first unfiled meeting after the last one went",
         [](PatchRig& rig) {
             // m4 is the one unfiled meeting, so its group goes with it. Moving m5 out of its
             // workspace must then make the "unfiled" header again.
             rig.testing.store->deleteMeeting("m4");
             rig.testing.executor.runQueued();
             rig.testing.store->moveMeeting("m5", std::nullopt);
         }},
        {"a collapse", [](PatchRig& rig) { rig.list.toggle("f1"); }},
        {"a collapse opened again",
         [](PatchRig& rig) {
             rig.list.toggle("f1");
             rig.testing.executor.runQueued();
             rig.list.toggle("f1");
         }},
        {"a group opened after a star inside it",
         [](PatchRig& rig) {
             rig.list.toggle("f1");
             rig.testing.executor.runQueued();
             // The star falls on a meeting whose row is hidden. The rows brought back by the last
             // toggle must carry it, which would fail if the group kept the rows it had when it
             // was shut.
             rig.testing.store->setStarred("m3", true);
             rig.testing.executor.runQueued();
             rig.list.toggle("f1");
         }},
        {"a group opened after a move into it",
         [](PatchRig& rig) {
             rig.list.toggle("f2");
             rig.testing.executor.runQueued();
             rig.testing.store->moveMeeting("m1", "f2");
             rig.testing.executor.runQueued();
             rig.list.toggle("f2");
         }},
        {"a collapse and a move into that group in one turn",
         [](PatchRig& rig) {
             // The collapse and the move touch the same group in one turn: m2 must not appear in
             // it as a row but must be counted, and the Design group it leaves empty must go.
             rig.list.toggle("f1");
             rig.testing.store->moveMeeting("m2", "f1");
         }},
        {"an opening and a move out of that group in one turn",
         [](PatchRig& rig) {
             rig.list.toggle("f1");
             rig.testing.executor.runQueued();
             // The opening is still pending when m3 moves away, so Sales must open with m1 and m5
             // alone and m3 must show under Design.
             rig.list.toggle("f1");
             rig.testing.store->moveMeeting("m3", "f2");
         }},
        {"two groups collapsed in one turn",
         [](PatchRig& rig) {
             rig.list.toggle("f1");
             rig.list.toggle("unfiled");
         }},
        {"a collapse of a group not shown", [](PatchRig& rig) { rig.list.toggle("f9"); }},
        {"a swipe deletion in a collapsed group, then opened",
         [](PatchRig& rig) {
             rig.list.toggle("f1");
             rig.testing.executor.runQueued();
             libraryOf(*rig.testing.model).swipeDeleteMeeting("m3");
             rig.testing.executor.runQueued();
             rig.list.toggle("f1");
         }},
    };
    struct Filter {
        const char* name;
        std::optional<Model::FolderScope> scope;
        bool starred;
    };
    const std::vector<Filter> filters = {
        {"all", std::nullopt, false},
        {"Sales", Model::FolderScope::folder("f1"), false},
        {"unfiled", Model::FolderScope::unfiled(), false},
        {"starred", std::nullopt, true},
    };
    for (const auto layout : {Model::MeetingsLayout::list, Model::MeetingsLayout::cards,
                              Model::MeetingsLayout::compact}) {
        for (const Filter& filter : filters) {
            for (const Change& change : changes) {
                // Each layout, filter and change gets a new rig, so that no change starts from
                // what another one left behind.
                PatchRig rig(layout, filter.scope, filter.starred);
                change.apply(rig);
                rig.testing.executor.runQueued();
                const auto where = ::testing::Message() << change.name << ", " << filter.name
                                                        << ", layout " << static_cast<int>(layout);
                // The patched list and one read from scratch over the same model must show the
                // same rows. This holds for any change, so a new case needs no expected rows
                // written out by hand.
                EXPECT_EQ(shownRows(rig.list), rebuiltRows(rig)) << where;
                // The bridge's library keeps a meeting list of its own, patched from the same
                // named changes. It is held against the meetings the model gives for the chosen
                // folder.
                EXPECT_EQ(rig.bridge.library()->meetings()->rows(),
                          libraryOf(*rig.testing.model).folderMeetings())
                    << where;
                const auto& environment = environmentOf(*rig.testing.model);
                // The smart folders have to agree with a full computation too. It gets the same
                // clock and calendar as the model, because folders such as Today depend on the
                // time.
                EXPECT_EQ(
                    workspacesOf(*rig.testing.model).smartFolders(),
                    Model::SmartFolder::compute(libraryOf(*rig.testing.model).libraryMeetings(),
                                                environment.wallClock(), environment.calendar, 2))
                    << where;
            }
        }
    }
}

TEST(MeetingsListPatch, ANamedStarChangesOnlyThatRow) {
    PatchRig rig(Model::MeetingsLayout::list, std::nullopt, false);
    int changes = 0;
    int structure = 0;
    // Both lists feed the same two counters, so the figures below are sums. The rig has drained
    // its queue already, and nothing of the seeding is counted.
    for (QAbstractItemModel* model :
         {static_cast<QAbstractItemModel*>(rig.list.items()),
          static_cast<QAbstractItemModel*>(rig.bridge.library()->meetings())}) {
        QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++structure; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++structure; });
        QObject::connect(model, &QAbstractItemModel::rowsMoved, [&] { ++structure; });
        QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++structure; });
    }
    rig.testing.store->setStarred("m3", true);
    rig.testing.executor.runQueued();
    // m3 is one row in each list and keeps its place when starred. More than two changes would
    // mean that rows other than its own were announced.
    EXPECT_EQ(changes, 2);  // one row in each list
    EXPECT_EQ(structure, 0);
}

TEST(MeetingsListPatch, APageOfMeetingsGoesInWhereItLandsWithoutReadingTheLibrary) {
    struct Case {
        Model::MeetingsLayout layout;
        Events events;
    };
    // Sales holds m1, m3, m5, Design m2, Unfiled m4; the page lands at the
    // end of each, the last group first.
    const std::vector<Case> cases = {
        {Model::MeetingsLayout::list, {"insert 8", "insert 6", "insert 4-5"}},
        {Model::MeetingsLayout::compact, {"insert 8", "insert 6", "insert 4-5"}},
        // Three cards a row: the other groups' rows take theirs, Sales a
        // second row.
        {Model::MeetingsLayout::cards,
         {"change 5 [cards]", "change 3 [cards]", "change 1 [closesGrid]", "insert 2"}},
    };
    for (const Case& c : cases) {
        PatchRig rig(c.layout, std::nullopt, false);
        MeetingsListEvents events(*rig.list.items());
        // The list counts how often it has read the whole library. Comparing that count before and
        // after shows that the page was patched in, which equal rows alone could not tell.
        const int readings = rig.list.wholeReadings();
        rig.testing.store->recordMeetings({listMeeting("m6", 70, "f1"), listMeeting("m7", 60, "f2"),
                                           listMeeting("m8", 50, std::nullopt),
                                           listMeeting("m9", 40, "f1")});
        rig.testing.executor.runQueued();
        const auto where = ::testing::Message() << "layout " << static_cast<int>(c.layout);
        EXPECT_EQ(rig.list.wholeReadings(), readings) << where;
        EXPECT_EQ(events.take(), c.events) << where;
        EXPECT_EQ(shownRows(rig.list), rebuiltRows(rig)) << where;
        // Three Sales meetings and two from the page, m6 and m9, make five. In the cards layout
        // they take up just two rows, so the count must come from the meetings and not from the
        // rows.
        EXPECT_EQ(rig.list.groupCount("f1"), 5) << where;
    }
}

TEST(MeetingsListPatch, StoresNameTheMeetingsAChangeTouched) {
    AppModelTesting testing;
    testing.store->addFolder(Model::MeetingFolder{"f1", "Sales", std::nullopt, std::nullopt, 0});
    testing.store->addMeeting(listMeeting("m1", 300, "f1"));
    testing.store->addMeeting(listMeeting("m2", 200, "f1"));
    testing.store->addMeeting(listMeeting("m3", 100, std::nullopt));
    // Each item is what the store named for one signal. nullopt means that it named nothing, so a
    // listener has to expect that any meeting may have changed, which is not the same as an empty
    // list.
    std::vector<std::optional<std::vector<std::string>>> named;
    // The names are read inside the handler, because the store holds them only while it announces
    // a change. A listener that puts its work off to a later turn has to copy them here.
    QObject::connect(testing.store.get(), &Model::MeetingStore::changed,
                     [&](Model::MeetingStore::Topic topic) {
                         if (topic == Model::MeetingStore::Topic::meetings)
                             named.push_back(testing.store->changedMeetings());
                     });
    using Named = std::vector<std::optional<std::vector<std::string>>>;
    using Ids = std::vector<std::string>;
    testing.store->setStarred("m2", true);
    testing.store->setTitle("m3", "Retro");
    testing.store->moveMeeting("m3", "f1");
    // The folder's deletion names all three meetings, as m3 was moved into it by the line before.
    // Its place in this order is therefore part of what the test checks.
    testing.store->deleteFolder("f1");
    testing.store->deleteMeeting("m1");
    emit testing.store->changed(Model::MeetingStore::Topic::meetings);
    EXPECT_EQ(named, (Named{Ids{"m2"}, Ids{"m3"}, Ids{"m3"}, Ids{"m1", "m2", "m3"}, Ids{"m1"},
                            std::nullopt}));
    // Outside an announcement nothing is named.
    EXPECT_EQ(testing.store->changedMeetings(), std::nullopt);
}

}  // namespace
}  // namespace OrvoUI::App
