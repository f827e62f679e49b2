// The library area's operations and the lists they move: swipe deletions
// that leave the meetings and action-item lists by one row each and come
// back on undo, the sidebar's badge and smart folders that notify only when
// they change, and the glossary and meeting edits forwarded to the model.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/MeetingFolder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

using Model::ContractKit::AppModelTesting;

struct LibraryBridgeRig {
    // Declared before the bridge, which is built from its model and has to be destroyed first.
    AppModelTesting testing;
    AppBridge bridge{testing.model};

    // Two meetings on one template and two open items: the tests start from a badge of 2 and one
    // smart folder holding 2 meetings.
    LibraryBridgeRig() {
        for (const char* id : {"m1", "m2"}) {
            Model::Meeting meeting;
            meeting.id = id;
            meeting.title = std::string("Meeting ") + id;
            meeting.template_ = "Standup";
            testing.store->addMeeting(meeting);
        }
        for (const char* id : {"i1", "i2"}) {
            Model::ActionItem item;
            item.id = id;
            item.task = std::string("Task ") + id;
            item.aiSuggested = true;
            testing.store->addActionItem(item);
        }
        // Seeding announces nothing: the store tells the lists once.
        emit testing.store->changed(Model::MeetingStore::Topic::meetings);
        emit testing.store->changed(Model::MeetingStore::Topic::actionItems);
    }

    LibraryArea& library() { return *bridge.library(); }
};

// Gives the ids in row order, so that comparing them checks the order too. The parameter named
// Model hides the namespace of that name inside this function.
template <class Model>
std::vector<std::string> ids(const Model& model) {
    std::vector<std::string> out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.push_back(model.data(model.index(row), model.role("id")).toString().toStdString());
    return out;
}

TEST(BridgeLibraryOperations, SwipedRowsLeaveTheirListsAndComeBackOnUndo) {
    LibraryBridgeRig r;
    MeetingListModel& meetings = *r.library().meetings();
    ActionItemListModel& items = *r.library().actionItems();
    // The testers listen to the lists' signals for the rest of the test and check that the rows
    // agree with what each signal announced.
    QAbstractItemModelTester meetingsTester(&meetings);
    QAbstractItemModelTester itemsTester(&items);
    QSignalSpy reset(&items, &QAbstractItemModel::modelReset);
    QSignalSpy itemsRemoved(&items, &QAbstractItemModel::rowsRemoved);
    QSignalSpy pendingItems(&r.library(), &LibraryArea::pendingActionDeletionsChanged);
    QSignalSpy badge(&r.library(), &LibraryArea::openActionItemCountChanged);
    ASSERT_EQ(ids(meetings), (std::vector<std::string>{"m1", "m2"}));
    ASSERT_EQ(r.library().openActionItemCount(), 2);

    // The item is only pending deletion: it leaves the list as one removed row, is named in
    // pendingActionDeletions, and takes the badge from 2 to 1.
    r.library().swipeDeleteActionItem("i1");
    EXPECT_EQ(itemsRemoved.count(), 1);
    EXPECT_EQ(ids(items), std::vector<std::string>{"i2"});
    EXPECT_EQ(r.library().pendingActionDeletions(), QStringList{"i1"});
    EXPECT_EQ(pendingItems.count(), 1);
    EXPECT_EQ(r.library().openActionItemCount(), 1);
    EXPECT_EQ(badge.count(), 1);
    // Passing true undoes the deletion behind the toast. i1 returns to its place before i2 and not
    // to the end, and the badge is back at 2, its second change.
    toastsOf(*r.testing).dismissToast(true);
    EXPECT_EQ(ids(items), (std::vector<std::string>{"i1", "i2"}));
    EXPECT_EQ(badge.count(), 2);

    MeetingEntries entries;
    // The entries act through the bridge they are given, so it is set before the first command.
    entries.setBridge(&r.bridge);
    entries.swipeDelete("m1");
    EXPECT_EQ(ids(meetings), std::vector<std::string>{"m2"});
    // Ends the toast the other way, by carrying the deletion out. The list shows only m2 before
    // and after, so it is the store that tells the two apart: m1 is gone from it now.
    toastsOf(*r.testing).flushToast();
    EXPECT_FALSE(r.testing.store->meeting("m1"));
    EXPECT_EQ(ids(meetings), std::vector<std::string>{"m2"});
    // Watches the action items' list, which took i1 out and back in without a reset.
    EXPECT_EQ(reset.count(), 0);
}

TEST(BridgeLibraryOperations, TheBadgeAndSmartFoldersNotifyOnlyWhenTheyChange) {
    LibraryBridgeRig r;
    QSignalSpy badge(&r.library(), &LibraryArea::openActionItemCountChanged);
    QSignalSpy folders(&r.library(), &LibraryArea::smartFoldersChanged);
    // Both meetings have the Standup template, hence one folder with a count of 2; with no meeting
    // starred there is no "starred" folder yet.
    const QList<SmartFolderFace> standups{{"template:Standup", "Standup", 2, "category"}};
    EXPECT_EQ(r.library().smartFolders(), standups);

    r.testing.store->setStarred("m1", true);  // a new smart folder, the badge unchanged
    EXPECT_EQ(folders.count(), 1);
    EXPECT_EQ(badge.count(), 0);
    // The new folder goes ahead of the template's.
    EXPECT_EQ(r.library().smartFolders().front().id, "starred");
    r.testing.store->setDone("i1", true);
    r.testing.store->setDone("i2", true);
    EXPECT_EQ(r.library().openActionItemCount(), 0);  // no badge
    // The badge went from 2 to 1 to 0, which is two changes. Finishing items leaves the meetings
    // alone, so the folders' count stays at the 1 that the star gave.
    EXPECT_EQ(badge.count(), 2);
    EXPECT_EQ(folders.count(), 1);

    r.library().openFolder("starred");
    EXPECT_EQ(r.library().meetingsFolderID(), "starred");
    EXPECT_EQ(ids(*r.library().meetings()), std::vector<std::string>{"m1"});
    // An id that names no folder is not kept: the folder id reads empty and the list shows all
    // meetings again.
    r.library().openFolder("gone");
    EXPECT_EQ(r.library().meetingsFolderID(), "");
    EXPECT_EQ(ids(*r.library().meetings()), (std::vector<std::string>{"m1", "m2"}));
}

TEST(BridgeLibraryOperations, MeetingAndGlossaryEditsReachTheModel) {
    LibraryBridgeRig r;
    LibraryArea& library = r.library();
    // The spaces round the new title are trimmed before it is stored.
    library.renameMeeting("m1", "  Kick-off ");
    EXPECT_EQ(r.testing.store->meeting("m1")->title, "Kick-off");
    // A row's own commands, through its entries.
    MeetingEntries entries;
    entries.setBridge(&r.bridge);
    entries.toggleStar("m2");
    EXPECT_TRUE(r.testing.store->meeting("m2")->starred);
    library.moveActionItem("i1", AppEnums::ActionStatus::Done);
    // The first item is i1, the one just moved: the seeding added it before i2.
    EXPECT_TRUE(r.testing.store->isDone(r.testing.store->actionItems().front()));
    // Works on two parts of the navigation at once: the screen turns to the meeting's summary, and
    // the export sheet for the same meeting opens with it.
    entries.exportMeeting("m2");
    EXPECT_EQ(navigationOf(*r.testing).screen.get(),
              Model::Screen::detail("m2", Model::DetailTab::summary));
    EXPECT_EQ(navigationOf(*r.testing).sheet.get(), Model::SheetKind::exportMeeting("m2"));
    r.testing.store->addFolder(Model::MeetingFolder{"f1", "Work", std::nullopt, std::nullopt, 0});
    entries.moveMeeting("m1", "f1");
    EXPECT_EQ(r.testing.store->meeting("m1")->folderID, "f1");
    entries.requestRename("m1");
    // Compared by place and not with ==, as for the export above, because this screen also carries
    // the request to edit the title, which a plain detail screen does not.
    EXPECT_TRUE(navigationOf(*r.testing)
                    .screen.get()
                    .samePlace(Model::Screen::detail("m1", Model::DetailTab::summary)));
    EXPECT_TRUE(navigationOf(*r.testing).screen.get().request.editTitle);
    // The seeded m1 has no audio, so the call ends in a toast.
    library.deleteAudio("m1");
    EXPECT_EQ(toastsOf(*r.testing).toast(), "No audio to delete");
    // Takes effect at once, unlike a swipe: the store has lost the meeting without a toast being
    // flushed first.
    library.deleteMeeting("m2");
    EXPECT_FALSE(r.testing.store->meeting("m2"));

    // The result is the reason for a refusal, and empty when the term was saved.
    EXPECT_EQ(library.saveGlossaryTerm("", "", "", "EN", ""), "Type the term");
    EXPECT_EQ(library.saveGlossaryTerm(" KYC ", "", "Know your customer", "EN", ""), "");
    // Refused as a repeat of " KYC ", which was stored trimmed; terms are matched without regard
    // to case. So the glossary holds one term after three calls.
    EXPECT_EQ(library.saveGlossaryTerm("kyc", "", "", "EN", ""),
              "\u201Ckyc\u201D is already in the glossary");
    ASSERT_EQ(library.glossary()->rowCount(), 1);
    library.deleteGlossaryTerm("KYC");
    EXPECT_EQ(library.glossary()->rowCount(), 0);
    // Planned against the glossary as it is now, empty again after the deletion, so both lines of
    // the text count as new and the import returns 2.
    const auto plan = Model::GlossaryImport::plan(
        Model::GlossaryImport::parse("OKR\nSLA\n", std::nullopt), r.testing.store->glossary());
    EXPECT_EQ(library.importGlossary(plan, "EN"), 2);
    EXPECT_EQ(library.glossary()->rowCount(), 2);

    // The QML twin of the item states keeps the model's order.
    EXPECT_EQ(convertEnum<Model::ActionStatus>(AppEnums::ActionStatus::Todo),
              Model::ActionStatus::todo);
    EXPECT_EQ(convertEnum<Model::ActionStatus>(AppEnums::ActionStatus::InProgress),
              Model::ActionStatus::inProgress);

    r.testing.release();
    // The same blank term that was refused above now gives an empty text, and the same plan
    // imports 0 terms. Without a model, an empty result means that nothing was tried, not that a
    // term was saved.
    EXPECT_EQ(library.saveGlossaryTerm("", "", "", "EN", ""), "");
    EXPECT_EQ(library.importGlossary(plan, "EN"), 0);
    EXPECT_EQ(library.openActionItemCount(), 0);
    EXPECT_TRUE(library.smartFolders().isEmpty());
}

}  // namespace
}  // namespace OrvoUI::App
