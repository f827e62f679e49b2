// The sidebar outline's bridge objects over the kit's fakes, without QML:
// the gap a drag opens in an entry's meetings and how the rows' enter and
// leave calls settle it, what a drop there stores, files and toasts, the
// entry list of workspaces with their counts, and the drops and openings
// of the entries' head rows.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Window/SidebarOutline.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::ContractKit::AppModelTesting;
using Model::ContractKit::ChangeCounter;

// Exercises the sidebar's list and outline objects against an in-memory rig and reads the results
// back as rows, gap offsets, toasts and stored outline state. Data runs from the rig's store
// through the AppBridge to the SidebarOutline, and from there to the SidebarMeetingList of one
// workspace. Drops and openings go the other way, into the model, whose changes then show in the
// lists and marks. Tables of cases build a new OutlineRig for each case, since a drop leaves its
// order and filing behind. Meetings made here without a folder belong to no workspace.
Model::Meeting outlineMeeting(std::string id, std::optional<std::string> folder) {
    Model::Meeting m;
    m.id = id;
    m.title = "Meeting " + id;
    m.when = "Today";
    m.folderID = std::move(folder);
    return m;
}

// Design (f1) holds m1 to m5, Sales (f2) s1, and u1 is in no workspace.
struct OutlineRig {
    // The order of these members matters: the bridge is built from `testing` and the tester from
    // `design`, and on destruction each goes before what it was built from.
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    SidebarOutline outline;
    SidebarMeetingList design;
    // Checks the list model each time it announces a change and aborts the run on an
    // inconsistency, so every test with this rig also covers the model's row signals.
    QAbstractItemModelTester tester{design.meetings(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};

    OutlineRig() {
        testing.store->addFolder(
            Model::MeetingFolder{"f1", "Design", std::nullopt, std::nullopt, 0});
        testing.store->addFolder(
            Model::MeetingFolder{"f2", "Sales", std::nullopt, std::nullopt, 1});
        for (const char* id : {"m1", "m2", "m3", "m4", "m5"})
            testing.store->addMeeting(outlineMeeting(id, "f1"));
        testing.store->addMeeting(outlineMeeting("s1", "f2"));
        testing.store->addMeeting(outlineMeeting("u1", std::nullopt));
        // The wiring goes from the model outwards, with the store already filled. The folder comes
        // last, when the list can already reach the model through the outline.
        outline.setBridge(&bridge);
        design.setOutline(&outline);
        design.setFolderID("f1");
    }

    // Gives the ids in row order, so a comparison checks both which meetings are listed and where.
    std::vector<std::string> shown() {
        std::vector<std::string> ids;
        for (const Model::Meeting& m : design.meetings()->rows()) ids.push_back(m.id);
        return ids;
    }
    // One offset for each row, in row order. A row's offset is how far the open gap pushes it
    // down.
    std::vector<double> offsets() {
        std::vector<double> out;
        for (int i = 0; i < design.meetings()->rowCount(); ++i) out.push_back(design.gapOffset(i));
        return out;
    }
};

// Stands for the end zone where a row's id would otherwise stand. It starts with a null character,
// so it cannot equal a plain id such as "m1".
const QString endMark = SidebarMeetingList::endMarker();

TEST(SidebarMeetingList, TheGapOpensAboveTheRowUnderTheDragAndNowhereElse) {
    struct Case {
        const char* what;
        QString over;
        std::vector<double> offsets;
    };
    // The target row and those after it shift by 28: over m3, m1 and m2 stay at 0 while m3, m4 and
    // m5 move. The end zone has no row after it, so nothing shifts.
    const Case cases[] = {
        {"no drag", "", {0, 0, 0, 0, 0}},
        {"over the first row", "m1", {28, 28, 28, 28, 28}},
        {"over the third row", "m3", {0, 0, 28, 28, 28}},
        {"over the end zone", endMark, {0, 0, 0, 0, 0}},
        {"over a meeting not listed", "s1", {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        OutlineRig rig;
        // The end marker goes through targetRow here like an id. The empty case makes no call at
        // all and so checks the starting state.
        if (!c.over.isEmpty()) rig.design.targetRow(c.over, true);
        EXPECT_EQ(rig.offsets(), c.offsets) << c.what;
        // dropBefore gives back the target as it was set, even for "s1", which is not in this list
        // and opens no gap.
        EXPECT_EQ(rig.design.dropBefore(), c.over) << c.what;
    }
    // The leading null must not cut the text short: read as a null-terminated string it would be
    // empty, not 4 long.
    EXPECT_EQ(endMark.size(), 4);
    EXPECT_EQ(endMark.at(0), QChar(u'\0'));
}

TEST(SidebarMeetingList, MovingBetweenTargetsEndsOnTheOneEnteredInEitherOrder) {
    struct Step {
        QString target;
        bool on;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        QString ends;
    };
    // A leave may arrive after the next enter. With m1 entered, m2 entered and then m1 left, the
    // leave names a target that is no longer current and must change nothing. Only a leave of the
    // current target clears it, as in the last case.
    const Case cases[] = {
        {"leave A, enter B", {{"m1", true}, {"m1", false}, {"m2", true}}, "m2"},
        {"enter B, leave A", {{"m1", true}, {"m2", true}, {"m1", false}}, "m2"},
        {"row to end zone, late leave", {{"m5", true}, {endMark, true}, {"m5", false}}, endMark},
        {"end zone to row, late leave", {{endMark, true}, {"m5", true}, {endMark, false}}, "m5"},
        {"leaving the last target", {{"m3", true}, {"m3", false}}, ""},
    };
    for (const Case& c : cases) {
        OutlineRig rig;
        for (const Step& step : c.steps) {
            // The end zone has its own call, yet it shares one current target with the rows:
            // entering either replaces the other, and the result is read from the same dropBefore.
            if (step.target == endMark) {
                rig.design.targetEnd(step.on);
            } else {
                rig.design.targetRow(step.target, step.on);
            }
        }
        EXPECT_EQ(rig.design.dropBefore(), c.ends) << c.what;
    }
}

TEST(SidebarMeetingList, ADropOrdersOrFilesWhatLandedAndAlwaysClosesTheGap) {
    // `before` is the id of the row to land above, and an empty one means the end of the list.
    // `toasts` counts changes of the toast and `toast` is the text left at the end.
    struct Case {
        const char* what;
        QStringList dragged;
        QString before;
        std::vector<std::string> shown;
        std::size_t toasts;
        std::optional<std::string> toast;
    };
    // Reordering inside the workspace gives no toast, while filing from elsewhere does. With u1
    // and s1 dropped on m1, u1 takes the gap and s1 is only filed, so it comes last. Texts without
    // the prefix and ids that match no meeting are passed over.
    const Case cases[] = {
        {"the third over the first",
         {"orvo-meeting:m3"},
         "m1",
         {"m3", "m1", "m2", "m4", "m5"},
         0,
         {}},
        {"onto the end zone", {"orvo-meeting:m2"}, "", {"m1", "m3", "m4", "m5", "m2"}, 0, {}},
        {"onto its own row", {"orvo-meeting:m3"}, "m3", {"m1", "m2", "m3", "m4", "m5"}, 0, {}},
        {"from another workspace before the second row",
         {"orvo-meeting:s1"},
         "m2",
         {"m1", "s1", "m2", "m3", "m4", "m5"},
         1,
         "Moved to \u201CDesign\u201D"},
        {"two from elsewhere: only the first at the gap",
         {"orvo-meeting:u1", "orvo-meeting:s1"},
         "m1",
         {"u1", "m1", "m2", "m3", "m4", "m5", "s1"},
         1,  // the second toast repeats the first
         "Moved to \u201CDesign\u201D"},
        {"a text without the prefix", {"m3"}, "m1", {"m1", "m2", "m3", "m4", "m5"}, 0, {}},
        {"a foreign text and an unknown meeting",
         {"hello", "orvo-meeting:nobody"},
         "m1",
         {"m1", "m2", "m3", "m4", "m5"},
         0,
         {}},
    };
    for (const Case& c : cases) {
        OutlineRig rig;
        // Created after the rig, so changes made while filling the store are not counted.
        ChangeCounter<Model::AppModel> changes(*rig.testing.model);
        // The gap is opened before the drop, so that the empty dropBefore afterwards proves it was
        // closed, also where the drop moved nothing.
        rig.design.targetRow(c.before.isEmpty() ? endMark : c.before, true);
        rig.design.drop(c.dragged, c.before);
        EXPECT_EQ(rig.shown(), c.shown) << c.what;
        EXPECT_EQ(rig.design.dropBefore(), "") << c.what;
        EXPECT_EQ(changes.of(Model::AppModelToastsTopic::toast), c.toasts) << c.what;
        EXPECT_EQ(toastsOf(*rig.testing).toast(), c.toast) << c.what;
        // Only a real move stores an order; what was there stays otherwise.
        const bool ordered = c.shown != std::vector<std::string>{"m1", "m2", "m3", "m4", "m5"};
        EXPECT_EQ(workspacesOf(*rig.testing).sidebarOutline.get().meetingOrder.contains("f1"),
                  ordered)
            << c.what;
    }
}

TEST(SidebarOutline, ListsTheWorkspacesWithCountsAndDropsOnAnEntryFileAndOpenIt) {
    OutlineRig rig;
    // The rig's own tester watches only the meetings of Design, so the model of workspaces gets
    // one here.
    QAbstractItemModelTester folders(rig.outline.folders(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto entries = [&] {
        std::vector<SidebarFolderEntry> out = rig.outline.folders()->rows();
        return out;
    };
    EXPECT_EQ(entries(),
              (std::vector<SidebarFolderEntry>{{"f1", "Design", 5}, {"f2", "Sales", 1}}));
    // Five in Design, one in Sales and u1 in neither make 7, so this count is more than the sum of
    // the entries.
    EXPECT_EQ(rig.outline.allCount(), 7);
    // -1 is up and 1 is down. Design is first and cannot go up, and Sales is last and cannot go
    // down.
    EXPECT_FALSE(rig.outline.canMoveFolder("f1", -1));
    EXPECT_TRUE(rig.outline.canMoveFolder("f1", 1));
    EXPECT_FALSE(rig.outline.canMoveFolder("f2", 1));

    // Closed entries: a drop on Meetings takes the meeting out of Sales.
    Staging::update(workspacesOf(*rig.testing).sidebarOutline, [](Model::SidebarOutlineState& o) {
        o.meetingsExpanded = false;
        o.foldersExpanded = false;
    });
    // An empty id stands for Meetings. The drop opens only the section it landed on, so the
    // workspaces stay closed, and the count of Sales falls from 1 to 0.
    EXPECT_TRUE(rig.outline.dropOn({"orvo-meeting:s1"}, ""));
    EXPECT_EQ(toastsOf(*rig.testing).toast(), "Moved to Unfiled");
    EXPECT_TRUE(rig.outline.meetingsExpanded());
    EXPECT_FALSE(rig.outline.foldersExpanded());
    EXPECT_EQ(entries(),
              (std::vector<SidebarFolderEntry>{{"f1", "Design", 5}, {"f2", "Sales", 0}}));

    // Every text is tried; a meeting already there moves without a toast.
    ChangeCounter<Model::AppModel> changes(*rig.testing.model);
    // The first text moves m1 to Sales and gives the toast, "plain" is skipped, and the repeated
    // m1 is already there and adds none. The result is true because something was accepted.
    EXPECT_TRUE(rig.outline.dropOn({"orvo-meeting:m1", "plain", "orvo-meeting:m1"}, "f2"));
    EXPECT_EQ(changes.of(Model::AppModelToastsTopic::toast), 1u);
    EXPECT_EQ(toastsOf(*rig.testing).toast(), "Moved to \u201CSales\u201D");
    // A drop on a workspace opens both the section and the entry itself, so the meeting can be
    // seen where it landed.
    EXPECT_TRUE(rig.outline.foldersExpanded());
    EXPECT_TRUE(rig.outline.folderExpanded("f2"));
    // Refused because neither text leads to a meeting: the first has no prefix and the second
    // names an unknown id. The next line has a real meeting but no such workspace.
    EXPECT_FALSE(rig.outline.dropOn({"m1", "orvo-meeting:nobody"}, "f1"));
    EXPECT_FALSE(rig.outline.dropOn({"orvo-meeting:m2"}, "gone"));

    rig.outline.moveFolder("f2", -1);
    EXPECT_EQ(rig.outline.folders()->rows().front().id, "f2");
}

TEST(SidebarOutline, OpeningAnEntrySelectsItAndNothingElse) {
    OutlineRig rig;
    EXPECT_FALSE(rig.outline.meetingsSelected());
    rig.outline.openFolder("f1");
    EXPECT_EQ(navigationOf(*rig.testing).screen.get().kind, Model::Screen::Kind::meetings);
    EXPECT_TRUE(rig.outline.folderSelected("f1"));
    EXPECT_FALSE(rig.outline.folderSelected("f2"));
    EXPECT_FALSE(rig.outline.meetingsSelected());

    rig.outline.openMeetings();
    EXPECT_TRUE(rig.outline.meetingsSelected());
    // The marks exclude each other: opening Meetings takes the mark off the workspace opened
    // before it.
    EXPECT_FALSE(rig.outline.folderSelected("f1"));

    rig.outline.openMeeting("m2");
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
              Model::Screen::detail("m2", Model::DetailTab::summary));
    EXPECT_TRUE(rig.outline.meetingSelected("m2"));
    EXPECT_FALSE(rig.outline.meetingsSelected());
    // The mark depends on the meeting and not on the tab, so going from summary to transcript
    // keeps m2 marked.
    navigationOf(*rig.testing).go(Model::Screen::detail("m2", Model::DetailTab::transcript));
    EXPECT_TRUE(rig.outline.meetingSelected("m2"));
    EXPECT_FALSE(rig.outline.meetingSelected("m1"));
}

// An entry may list thousands of meetings: moving to another screen moves
// only the marks, and the lists are read again only when the library changes.
TEST(SidebarOutline, AnotherScreenMovesTheMarksAndLeavesTheListsUnread) {
    OutlineRig rig;
    // The two signals are watched apart: one tells that the marks need reading again, the other
    // that the list's rows do.
    QSignalSpy revisions(&rig.outline, &SidebarOutline::revisionChanged);
    QSignalSpy places(&rig.design, &SidebarMeetingList::placesChanged);
    rig.outline.openMeeting("m2");
    navigationOf(*rig.testing).go(Model::Screen::detail("m3", Model::DetailTab::transcript));
    // Two changes of screen need at least two signals. An exact number would also forbid a
    // harmless extra one.
    EXPECT_GE(revisions.count(), 2);
    EXPECT_TRUE(rig.outline.meetingSelected("m3"));
    EXPECT_EQ(places.count(), 0);
    EXPECT_EQ(rig.shown(), (std::vector<std::string>{"m1", "m2", "m3", "m4", "m5"}));

    // Filing u1 changes the library, so now the list must be read again: Design goes from 5 to 6,
    // while the count of all meetings stays at 7 because none was added.
    EXPECT_TRUE(rig.outline.dropOn({"orvo-meeting:u1"}, "f1"));
    EXPECT_GE(places.count(), 1);
    EXPECT_EQ(rig.design.count(), 6);
    // Only that u1 has a place is checked, not which one.
    EXPECT_GE(rig.design.position("u1"), 0);
    EXPECT_EQ(rig.outline.allCount(), 7);
    EXPECT_EQ(rig.outline.folders()->rows().front().count, 6);
}

}  // namespace
}  // namespace OrvoUI::App
