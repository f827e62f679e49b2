// The meetings screen's scroller model over the bridge and the kit's store:
// which signals each library change gives (a star, a move, a new meeting, a
// deletion, a collapse, a new width), that changes of one turn apply once on
// the executor, the midnight refresh, and the header look-ups the pinned
// header uses. A model tester watches every list.

#include "OrvoUI/App/MeetingsListModel.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

using Model::ContractKit::AppModelTesting;

// Every structural signal and change of the list, as text.
class MeetingsListEvents {
  public:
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
                events_.push_back("move " + spanText(first, last) + " to " + std::to_string(to));
            });
        QObject::connect(
            &model, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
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

    std::vector<std::string> take() { return std::exchange(events_, {}); }

  private:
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
    m.title = "Meeting " + m.id;
    m.startedAt = startedAt;
    m.folderID = std::move(folder);
    m.speakerIDs = {"p1"};
    return m;
}

// Sales (m1, m3) and Design (m2), all meetings shown, list layout.
struct MeetingsListRig {
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    MeetingsList list;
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
        list.setWidth(1200);
        list.setSizeClass(static_cast<int>(Model::SizeClass::m));
        list.setBridge(&bridge);
        testing.executor.runQueued();
    }

    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const MeetingsRow& row : list.items()->rows()) out.push_back(row.key);
        return out;
    }
    const MeetingsRow& row(const std::string& key) {
        return list.items()->rows().at(
            static_cast<std::size_t>(list.rowOf(QString::fromStdString(key))));
    }
};

using Keys = std::vector<std::string>;
using Events = std::vector<std::string>;

TEST(MeetingsList, BuildsTheGroupedListAtOnce) {
    MeetingsListRig rig;
    EXPECT_EQ(rig.keys(), (Keys{"group:f1", "meeting:m1", "meeting:m3", "group:f2", "meeting:m2"}));
    EXPECT_EQ(rig.list.shownCount(), 3);
    EXPECT_TRUE(rig.list.grouped());
    EXPECT_EQ(rig.row("group:f1").name, "Sales");
    EXPECT_EQ(rig.row("group:f1").count, 2);
    EXPECT_EQ(rig.row("group:f1").folderID, "f1");
    // Entries carry what the views show without asking the library.
    const MeetingEntry& entry = *rig.row("meeting:m1").entries.at(0);
    EXPECT_EQ(entry.folderName(), "Sales");
    EXPECT_EQ(entry.people().at(0).toMap().value("name").toString(), "Ann Lee");
    const QVariant role =
        rig.list.items()->data(rig.list.items()->index(1), rig.list.items()->role("meeting"));
    EXPECT_EQ(role.value<MeetingEntry>().id(), "m1");
}

TEST(MeetingsList, EachLibraryChangeTouchesOnlyWhatItMoves) {
    struct Case {
        const char* name;
        std::function<void(MeetingsListRig&)> change;
        Events expected;
    };
    const std::vector<Case> cases = {
        {"a star is one change of the meeting's row",
         [](MeetingsListRig& rig) { rig.testing.store->setStarred("m3", true); },
         {"change 2 [meeting]"}},
        {"a move between workspaces moves one row and changes both headers",
         [](MeetingsListRig& rig) { rig.testing.store->moveMeeting("m1", "f2"); },
         {"move 1 to 4", "change 0 [count]", "change 2 [count]",
          "change 3 [groupKey,headerKey,meeting]"}},
        {"a new meeting is one insertion",
         [](MeetingsListRig& rig) {
             rig.testing.store->addMeeting(listMeeting("m0", 400, "f2"));
             emit rig.testing.store->changed(Model::MeetingStore::Topic::meetings);
         },
         // The kit's store lists a new meeting last.
         {"change 3 [count]", "insert 5"}},
        {"a swipe deletion removes the row and recounts the header",
         [](MeetingsListRig& rig) { rig.testing.model->swipeDeleteMeeting("m3"); },
         {"remove 2", "change 0 [count]"}},
        {"the last meeting of a group takes its header along",
         [](MeetingsListRig& rig) { rig.testing.model->swipeDeleteMeeting("m2"); },
         {"remove 3-4"}},
        {"a collapse removes only that group's rows",
         [](MeetingsListRig& rig) { rig.list.toggle("f1"); },
         {"remove 1-2", "change 0 [expanded]"}},
        {"a renamed workspace changes its header and its meetings' entries",
         [](MeetingsListRig& rig) { rig.testing.store->renameFolder("f2", "Product"); },
         {"change 3 [name]", "change 4 [meeting]"}},
    };
    for (const Case& c : cases) {
        MeetingsListRig rig;
        MeetingsListEvents events(*rig.list.items());
        c.change(rig);
        EXPECT_EQ(events.take(), Events{}) << c.name << ": applied before the next turn";
        rig.testing.executor.runQueued();
        EXPECT_EQ(events.take(), c.expected) << c.name;
    }
}

TEST(MeetingsList, ChangesOfOneTurnApplyOnce) {
    MeetingsListRig rig;
    MeetingsListEvents events(*rig.list.items());
    rig.testing.store->setStarred("m1", true);
    rig.testing.store->setStarred("m3", true);
    rig.list.toggle("f2");
    const int before = rig.list.revision();
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.list.revision(), before + 1);
    EXPECT_EQ(events.take(), (Events{"remove 4", "change 1 [meeting]", "change 2 [meeting]",
                                     "change 3 [expanded]"}));
    // Collapsing and reopening in one turn leaves the list as it was.
    rig.list.toggle("f1");
    rig.list.toggle("f1");
    rig.testing.executor.runQueued();
    EXPECT_EQ(events.take(), Events{});
}

TEST(MeetingsList, LayoutsFiltersAndWidthsRebuildWithoutAReset) {
    MeetingsListRig rig;
    MeetingsListEvents events(*rig.list.items());
    rig.testing.model->meetingsLayout.set(Model::MeetingsLayout::cards);
    rig.testing.executor.runQueued();
    // 1200 at M: three cards a row.
    EXPECT_EQ(rig.list.cardColumns(), 3);
    EXPECT_EQ(rig.keys(), (Keys{"group:f1", "cards:f1:0", "group:f2", "cards:f2:0"}));
    EXPECT_EQ(rig.row("cards:f1:0").entries.size(), 2u);

    rig.list.setWidth(300);
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.list.cardColumns(), 1);
    EXPECT_EQ(rig.keys(), (Keys{"group:f1", "cards:f1:0", "cards:f1:1", "group:f2", "cards:f2:0"}));
    // A width that keeps the column count changes the cards' width alone.
    events.take();
    rig.list.setWidth(310);
    EXPECT_EQ(rig.testing.executor.runQueued(), 0u);
    EXPECT_EQ(events.take(), Events{});

    rig.testing.model->selectLibraryFolder(Model::FolderScope::folder("f1"));
    rig.testing.model->meetingsLayout.set(Model::MeetingsLayout::list);
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.keys(), (Keys{"columns", "meeting:m1", "meeting:m3"}));
    EXPECT_FALSE(rig.list.grouped());
    for (const std::string& event : events.take()) EXPECT_NE(event, "reset");
}

TEST(MeetingsList, EmptyFiltersShowTheirNoteAndNoItems) {
    MeetingsListRig rig;
    rig.testing.model->selectLibraryFolder(Model::FolderScope::unfiled());
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.list.items()->rowCount(), 0);
    EXPECT_EQ(rig.list.shownCount(), 0);
    EXPECT_EQ(rig.list.emptyTitle(), "No unfiled meetings");
    EXPECT_EQ(rig.list.emptyDetail(), "Every meeting is in a workspace.");
}

TEST(MeetingsList, HeadersOfRowsFollowTheirGroup) {
    MeetingsListRig rig;
    EXPECT_EQ(rig.list.headerRow(0), 0);
    EXPECT_EQ(rig.list.headerRow(2), 0);
    EXPECT_EQ(rig.list.headerRow(4), 3);
    EXPECT_EQ(rig.list.headerRow(5), -1);
    EXPECT_EQ(rig.list.headerRow(-1), -1);
    EXPECT_EQ(MeetingsList::cardRowHeight({120.0, 151.5}), 151.5);
    EXPECT_EQ(MeetingsList::cardRowHeight({}), 138);
}

TEST(MeetingsList, LocalMidnightRefreshesTheSmartWorkspace) {
    MeetingsListRig rig;
    // The kit's clock reads 22:13:20 UTC: the meeting of an hour ago leaves
    // Today at midnight, 6,400 s on, without any change of the library.
    rig.testing.store->addMeeting(listMeeting("t", rig.testing.wallTime - 3600, std::nullopt));
    rig.testing.model->meetingsFolder.set(Model::SmartFolder(Model::SmartFolder::Kind::today()));
    rig.testing.executor.runQueued();
    EXPECT_EQ(rig.keys(), (Keys{"group:unfiled", "meeting:t"}));

    rig.testing.wallTime += 6000;
    rig.testing.executor.advance(6000);
    EXPECT_EQ(rig.keys(), (Keys{"group:unfiled", "meeting:t"}));
    rig.testing.wallTime += 402;
    rig.testing.executor.advance(402);
    EXPECT_EQ(rig.keys(), Keys{});
    EXPECT_EQ(rig.list.emptyTitle(), "No meetings in Today");
}

}  // namespace
}  // namespace OrvoUI::App
