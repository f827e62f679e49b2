// A meeting's Actions tab: its model over the bridge and the kit's fakes
// (items, caption, selection copy, ticking, suggestion calls), and the tab
// on an offscreen window (the layout by width, the done box, the source
// chip, the suggestion controls) with renders in light and dark.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/MeetingDetail/DetailActionsTabModel.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "TestMeetings.h"

#include <QAccessible>
#include <QDir>
#include <QFont>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::ActionItem;
using Model::ActionStatus;
using Model::ContractKit::AppModelTesting;

// Appends each copied text instead of replacing the last, so a test can check how many copies were
// made as well as what the newest one holds.
class ActionsTabClipboard : public DesignSystem::Clipboard {
  public:
    void setPlainText(const QString& text) override { texts.push_back(text.toStdString()); }
    std::vector<std::string> texts;
};

// The fixed fields tie in with code further down: "zofia" has to be added to the store for the
// owner's name to be found, and "12:04" is the time that visibleSourceChip looks for. Priority is
// left at its default, whose tone the first test expects to be "warnText".
ActionItem actionsTabItem(std::string id, std::string task, std::string meeting,
                          ActionStatus status = ActionStatus::todo, bool suggested = false) {
    ActionItem item;
    item.id = std::move(id);
    item.task = std::move(task);
    item.ownerID = "zofia";
    item.due = "Fri";
    item.meetingID = std::move(meeting);
    item.sourceTime = "12:04";
    item.status = status;
    item.aiSuggested = suggested;
    return item;
}

// Runs the tab's model without any QML. The order of the members matters: `bridge` is built from
// `testing.model`, and `tab`, which is handed the address of `bridge`, comes last so that it is
// destroyed first.
struct ActionsTabRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    std::shared_ptr<ActionsTabClipboard> clipboard = std::make_shared<ActionsTabClipboard>();
    DetailActionsTabModel tab;

    // The store is filled before the tab gets its bridge and meeting, so the starting list does
    // not depend on the tab hearing about later changes.
    explicit ActionsTabRig(const std::vector<ActionItem>& items) {
        auto& store = *testing.store;
        store.addPerson({"zofia", "Zofia Marsk", "ZM", "", 2});
        store.addMeeting(TestMeetings::ready("m1", "Weekly sync"));
        store.addMeeting(TestMeetings::ready("m2", "Retro"));
        for (const ActionItem& item : items) store.addActionItem(item);
        tab.setClipboard(clipboard);
        tab.setBridge(&bridge);
        // The second meeting is stored but never shown, so an item of "m2" that turned up in the
        // list would mean the filter by meeting had failed.
        tab.setMeetingID("m1");
    }

    // Reads the rows again on each call, in the order the tab gives them, so calling it before and
    // after an action shows what the action did to the list.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const ActionItemRow& row : tab.items()) out.push_back(row.id.toStdString());
        return out;
    }
    // No toast reads as an empty string, which lets a test compare with "" to say that nothing was
    // shown.
    std::string toast() const { return toastsOf(*testing.model).toast().value_or(""); }
};

// The item of "m2" is stored between two of "m1", so the expected a1, a2, a3 shows both that it is
// left out and that the rest keep their order.
TEST(DetailActionsTabModel, ListsTheMeetingsItemsInLibraryOrderWithoutPendingDeletions) {
    ActionsTabRig rig(
        {actionsTabItem("a1", "Send deck", "m1"), actionsTabItem("b1", "Other meeting", "m2"),
         actionsTabItem("a2", "Book room", "m1"), actionsTabItem("a3", "Call vendor", "m1")});
    EXPECT_EQ(rig.ids(), (std::vector<std::string>{"a1", "a2", "a3"}));
    // The row has to leave the list at once: the ids are read again straight after the swipe, with
    // no queued work run in between.
    libraryOf(*rig.testing).swipeDeleteActionItem("a2");
    EXPECT_EQ(rig.ids(), (std::vector<std::string>{"a1", "a3"}));

    // Taken as a copy, because a reference into a list that items() returns by value would dangle
    // once this statement ends.
    const ActionItemRow first = rig.tab.items().front();
    EXPECT_EQ(first.ownerName, "Zofia Marsk");
    EXPECT_EQ(first.status, "To do");
    EXPECT_EQ(first.priorityTone, "warnText");
}

TEST(DetailActionsTabModel, CaptionCountsItemsAndPendingSuggestions) {
    struct Case {
        const char* name;
        std::vector<ActionItem> items;
        const char* caption;
    };
    // The caption is built from parts that drop out when they have nothing to say. Three items
    // with a1 and a3 suggested give "3 items · 2 suggested by AI"; one plain item gives "1 item",
    // singular and with no suggestion part.
    const std::vector<Case> cases = {
        {"none", {}, "No action items yet · summaries suggest them from the transcript"},
        {"one", {actionsTabItem("a1", "Send deck", "m1")}, "1 item · select rows for bulk actions"},
        {"three, two suggested",
         {actionsTabItem("a1", "Send deck", "m1", ActionStatus::todo, true),
          actionsTabItem("a2", "Book room", "m1"),
          actionsTabItem("a3", "Call vendor", "m1", ActionStatus::todo, true)},
         "3 items · 2 suggested by AI · select rows for bulk actions"},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps the items apart; the cases reuse the id "a1", and
        // leftovers would change the count.
        ActionsTabRig rig(c.items);
        EXPECT_EQ(rig.tab.caption().toStdString(), c.caption) << c.name;
    }
}

// The rows are selected in the reverse of their list order, a2 before a1, so the copied text shows
// which of the two orders is used.
TEST(DetailActionsTabModel, CopiesTheSelectionInListOrderAndCountsTheLinesCopied) {
    ActionsTabRig rig({actionsTabItem("a1", "Send deck", "m1", ActionStatus::done),
                       actionsTabItem("a2", "Book room", "m1"),
                       actionsTabItem("a3", "Call vendor", "m1")});
    rig.tab.toggleSelected("a2");
    rig.tab.toggleSelected("a1");
    rig.tab.copySelected();
    // Stops the test here if nothing was copied, since back() on an empty vector is undefined.
    ASSERT_EQ(rig.clipboard->texts.size(), 1u);
    // A done item becomes "- [x]" and an open one "- [ ]". a1 comes first although it was selected
    // second, and no line break follows the last line.
    EXPECT_EQ(rig.clipboard->texts.back(), "- [x] Send deck\n- [ ] Book room");
    EXPECT_EQ(rig.toast(), "Copied 2 items");
    // The selection itself keeps the order of the toggles, and copying does not clear it.
    EXPECT_EQ(rig.tab.selected(), (QStringList{"a2", "a1"}));

    // Toggling a selected id takes it out again, which leaves a2 alone and turns the toast to the
    // singular "1 item".
    rig.tab.toggleSelected("a1");
    rig.tab.copySelected();
    EXPECT_EQ(rig.clipboard->texts.back(), "- [ ] Book room");
    EXPECT_EQ(rig.toast(), "Copied 1 item");

    // An item that left the list is skipped and not counted; its id stays
    // selected and still counts in the bar.
    rig.tab.toggleSelected("a3");
    libraryOf(*rig.testing).swipeDeleteActionItem("a3");
    rig.tab.copySelected();
    EXPECT_EQ(rig.clipboard->texts.back(), "- [ ] Book room");
    EXPECT_EQ(rig.toast(), "Copied 1 item");
    EXPECT_EQ(rig.tab.selectedCount(), 2);

    rig.tab.clearSelection();
    EXPECT_EQ(rig.tab.selectedCount(), 0);
}

// The second argument of setDone is the state the box shows at the moment of the press, not the
// state wanted; the model sends the store its opposite.
TEST(DetailActionsTabModel, TickingSendsTheOppositeOfTheDrawnStateAndSuggestionsCallTheStore) {
    ActionsTabRig rig({actionsTabItem("a1", "Send deck", "m1", ActionStatus::inProgress),
                       actionsTabItem("a2", "Book room", "m1", ActionStatus::todo, true),
                       actionsTabItem("a3", "Call vendor", "m1", ActionStatus::todo, true)});
    auto& store = *rig.testing.store;
    const auto statusOf = [&](const std::string& id) {
        for (const ActionItem& item : store.actionItems())
            if (item.id == id) return store.status(item);
        return ActionStatus::todo;
    };
    // An item in progress is drawn as not done, so false goes in and true reaches the store.
    rig.tab.setDone("a1", false);
    EXPECT_EQ(statusOf("a1"), ActionStatus::done);
    rig.tab.setDone("a1", true);
    EXPECT_EQ(statusOf("a1"), ActionStatus::todo);
    EXPECT_EQ(store.setDoneCalls,
              (std::vector<std::pair<std::string, bool>>{{"a1", true}, {"a1", false}}));

    rig.tab.confirmSuggestion("a2");
    rig.tab.rejectSuggestion("a3");
    // The rejected a3 leaves the list, while the confirmed a2 stays as an ordinary item. That is
    // why the caption below counts two items and no longer mentions suggestions.
    EXPECT_EQ(rig.ids(), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_FALSE(rig.tab.items().at(1).pending);
    EXPECT_EQ(rig.tab.caption().toStdString(), "2 items · select rows for bulk actions");
    // Neither ticking nor answering a suggestion shows a toast.
    EXPECT_EQ(rig.toast(), "");
}

// The looks are C strings, so they are compared with EXPECT_STREQ; EXPECT_EQ would compare the
// pointers and not the characters.
TEST(ActionItemLook, PriorityAndSyncLooks) {
    using Model::Priority;
    using Model::SyncState;
    EXPECT_STREQ(ActionItemLook::priorityTone(Priority::high), "danger");
    EXPECT_STREQ(ActionItemLook::priorityTone(Priority::medium), "warnText");
    EXPECT_STREQ(ActionItemLook::priorityTone(Priority::low), "t3");
    struct Case {
        SyncState sync;
        const char* icon;
        const char* tone;
    };
    const Case cases[] = {{SyncState::notSent, "radio_button_unchecked", "t3"},
                          {SyncState::sent, "check_circle", "localText"},
                          {SyncState::failed, "error", "danger"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(ActionItemLook::syncIcon(c.sync), c.icon);
        EXPECT_STREQ(ActionItemLook::syncTone(c.sync), c.tone);
    }
}

// The tab in a window of one width.
QByteArray actionsTabQml(double width) {
    // The tab sits in a Loader that stays inactive until `entered` is set, so the rig can fix the
    // width and the window layout before the tab is made. Until then `tab` is null. The literal is
    // split in two to let the width in, and the height of 520 matches the one in setWidth.
    return QByteArray(R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        id: page
        width: )") +
           QByteArray::number(width) + R"(; height: 520
        color: Tok.win
        property bool entered: false
        readonly property Item tab: host.item
        MeetingDetailModel {
            id: detailModel
            bridge: AppBridge
            meetingID: "m1"
        }
        Loader {
            id: host
            anchors.fill: parent
            active: page.entered
            sourceComponent: DetailActionsTab { detail: detailModel }
        }
    })";
}

// The first visible item showing the source time 12:04.
QQuickItem* visibleSourceChip(QQuickItem* under) {
    // Goes depth first, testing a child before its descendants. A hidden child is skipped with
    // everything below it, so a chip in the layout not on show cannot be returned.
    for (QQuickItem* child : under->childItems()) {
        if (!child->isVisible()) continue;
        // The time alone is not enough to pick the chip; `showsPlay` must also be true.
        if (child->property("time").toString() == "12:04" && child->property("showsPlay").toBool())
            return child;
        if (QQuickItem* found = visibleSourceChip(child)) return found;
    }
    return nullptr;
}

// The first visible text item showing `text`.
QQuickItem* visibleActionsText(QQuickItem* under, const QString& text) {
    // The same walk as in visibleSourceChip: hidden branches are passed over, and the item given
    // as the start is not tested itself.
    for (QQuickItem* child : under->childItems()) {
        if (!child->isVisible()) continue;
        // Items can have a `text` without a `font`. Asking for both gives the callers an item
        // whose strikeout they can read.
        if (child->property("text").toString() == text && child->property("font").isValid())
            return child;
        if (QQuickItem* found = visibleActionsText(child, text)) return found;
    }
    return nullptr;
}

// Shows the tab in a window. `harness` is declared after `bridge` and so is destroyed first, which
// takes the QML down while the bridge it uses still exists. `root` stays null when the QML does
// not load, so tests assert on it before they use the helpers.
struct ActionsTabViewRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    ActionsTabViewRig(double width, DesignSystem::EnvironmentOverrides environment = {})
        : testing(opening()) {
        auto& store = *testing.store;
        store.addPerson({"me", "Me", "ME", "", 0});
        store.addPerson({"zofia", "Zofia Marsk", "ZM", "", 2});
        store.addMeeting(TestMeetings::ready("m1", "Weekly sync"));
        // The three items cover different states: a1 is overdue and in progress, a2 is done,
        // synced and owned by "me", and a3 is a suggestion still waiting for an answer.
        ActionItem overdue = actionsTabItem("a1", "Send the revised deck to the client", "m1",
                                            ActionStatus::inProgress);
        overdue.overdue = true;
        overdue.priority = Model::Priority::high;
        store.addActionItem(overdue);
        ActionItem sent = actionsTabItem("a2", "Book the workshop room", "m1", ActionStatus::done);
        sent.ownerID = "me";
        sent.sync = Model::SyncState::sent;
        sent.key = "TASK-12";
        sent.priority = Model::Priority::low;
        store.addActionItem(sent);
        store.addActionItem(actionsTabItem("a3", "Draft the pilot budget with finance", "m1",
                                           ActionStatus::todo, true));
        harness.setEnvironment(environment);
        // Comes before loadInline, because the QML binds to AppBridge while it is being created.
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(actionsTabQml(width));
        if (!root) return;
        // Done while the Loader is still inactive, so the tab is created at its final width and
        // does not switch layout on the way in.
        setWidth(width);
        root->setProperty("entered", true);
        harness.settle();
        harness.grab();
    }

    // Static because the constructor calls it to build `testing`, the first member. Opening on the
    // Actions tab is also what the source chip test later finds on the back stack.
    static AppModelTesting::Options opening() {
        AppModelTesting::Options options;
        options.screen = Model::Screen::detail("m1", Model::DetailTab::actions);
        return options;
    }

    // The width is set in two places, the root item and the window's layout context, and both must
    // agree for a test at 959 or 960 to mean what it says. Settling and then grabbing draws a
    // frame before anything is measured.
    void setWidth(double width) {
        root->setProperty("width", width);
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, 520}));
        harness.settle();
        harness.grab();
    }

    QQuickItem* tab() const { return root->property("tab").value<QQuickItem*>(); }
    // Finds a part through a property of the tab, not through an object name, and gives null if
    // the tab has no such property.
    QQuickItem* part(const char* name) const { return tab()->property(name).value<QQuickItem*>(); }
};

// Tests both sides of the limit: 959 must still be stacked and 960 must already be the table.
TEST(DetailActionsTabQml, StackedBelow960AndTableFrom960KeepingTheSelection) {
    ActionsTabViewRig rig(959);
    ASSERT_NE(rig.root, nullptr);
    EXPECT_TRUE(rig.part("stacked")->isVisible());
    EXPECT_FALSE(rig.part("table")->isVisible());
    ASSERT_NE(rig.harness.findItem("actions.done.a1"), nullptr);
    // The stacked row shows the full suggestion controls, without the tag.
    ASSERT_NE(rig.harness.findItem("actions.confirm.a3"), nullptr);
    EXPECT_FALSE(rig.harness.findItem("actions.suggested.a3")->isVisible());
    EXPECT_EQ(rig.harness.findItem("actions.confirm.a3")->height(), 22);

    // The model is held across the change of width. Finding a2 still selected at 960 shows that
    // the selection does not depend on which layout is on show.
    auto* actions = rig.tab()->property("actions").value<DetailActionsTabModel*>();
    actions->toggleSelected("a2");
    rig.setWidth(960);
    EXPECT_FALSE(rig.part("stacked")->isVisible());
    EXPECT_TRUE(rig.part("table")->isVisible());
    EXPECT_TRUE(rig.part("selectionBar")->property("shown").toBool());
    EXPECT_TRUE(rig.harness.findItem("actions.suggested.a3")->isVisible());
    EXPECT_EQ(rig.harness.findItem("actions.confirm.a3")->height(), 20);
    EXPECT_EQ(actions->selected(), QStringList{"a2"});

    // Done tasks are struck through in either layout; open ones are not.
    for (const double width : {1200.0, 600.0}) {
        // The widths go 960, 1200, 600, so the switch back from table to stacked is covered too.
        rig.setWidth(width);
        QQuickItem* done = visibleActionsText(rig.tab(), "Book the workshop room");
        QQuickItem* open = visibleActionsText(rig.tab(), "Send the revised deck to the client");
        ASSERT_NE(done, nullptr);
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(done->property("font").value<QFont>().strikeOut()) << width;
        EXPECT_FALSE(open->property("font").value<QFont>().strikeOut()) << width;
    }
}

TEST(DetailActionsTabQml, DoneBoxSuggestionButtonsAndSourceChipAct) {
    ActionsTabViewRig rig(1200);
    ASSERT_NE(rig.root, nullptr);
    auto& store = *rig.testing.store;
    rig.harness.click(rig.harness.findItem("actions.done.a2"));
    // a2 starts as done, so the click sends false.
    EXPECT_EQ(store.setDoneCalls.back(), (std::pair<std::string, bool>{"a2", false}));

    // Keyboard: the done box takes focus and Space presses it.
    QQuickItem* box = rig.harness.findItem("actions.done.a1");
    box->forceActiveFocus();
    rig.harness.key(Qt::Key_Space);
    EXPECT_EQ(store.setDoneCalls.back(), (std::pair<std::string, bool>{"a1", true}));

    rig.harness.click(rig.harness.findItem("actions.confirm.a3"));
    rig.harness.settle();
    // Null here means that the button is gone, not just hidden, since findItem also returns hidden
    // items.
    EXPECT_EQ(rig.harness.findItem("actions.confirm.a3"), nullptr);

    // The three items share their meeting and source time, so it does not matter which row's chip
    // comes first.
    QQuickItem* chip = visibleSourceChip(rig.tab());
    ASSERT_NE(chip, nullptr);
    rig.harness.click(chip);
    const Model::Screen shown = navigationOf(*rig.testing).screen.get();
    EXPECT_EQ(shown, Model::Screen::detail("m1", Model::DetailTab::transcript));
    ASSERT_FALSE(navigationOf(*rig.testing).backStack().empty());
    // The tab that was left goes onto the back stack, so going back returns to Actions and not to
    // another tab of the meeting.
    EXPECT_EQ(navigationOf(*rig.testing).backStack().back(),
              Model::Screen::detail("m1", Model::DetailTab::actions));
}

TEST(DetailActionsTabQml, AListenerHearsEachItemsTaskOwnerDueDateAndStatus) {
    struct Case {
        double width;
        std::vector<std::pair<QAccessible::Role, QString>> heard;
    };
    const auto text = [](const char* name) {
        return std::pair{QAccessible::StaticText, QString(name)};
    };
    const auto header = [](const char* name) {
        return std::pair{QAccessible::ColumnHeader, QString(name)};
    };
    // The column headers and status words are expected at 1200 only; the narrow case lists
    // neither.
    const std::vector<Case> cases = {
        {1200,
         {text("3 items · 1 suggested by AI · select rows for bulk actions"), header("Task"),
          header("Owner"), header("Due"), header("Status"),
          text("Send the revised deck to the client"), text("Zofia Marsk"), text("Fri · overdue"),
          text("In progress"), text("Book the workshop room"), text("Me"), text("Done")}},
        {600,
         {text("3 items · 1 suggested by AI · select rows for bulk actions"),
          text("Send the revised deck to the client"), text("Zofia Marsk"), text("Fri · overdue"),
          text("Book the workshop room"), text("Me")}},
    };
    for (const Case& c : cases) {
        ActionsTabViewRig rig(c.width);
        ASSERT_NE(rig.root, nullptr);
        std::vector<std::pair<QAccessible::Role, QString>> read;
        for (QAccessibleInterface* at : Testing::accessibleTree(rig.harness.window()))
            if (!at->state().invisible) read.emplace_back(at->role(), at->text(QAccessible::Name));
        // Looks for membership alone, so neither the order of reading nor extra entries make the
        // test fail.
        for (const auto& expected : c.heard)
            EXPECT_NE(std::find(read.begin(), read.end(), expected), read.end())
                << c.width << ": " << expected.second.toStdString();
        // The table's two unlabelled columns and the drawn separators are not read.
        for (const auto& [role, name] : read)
            EXPECT_FALSE((role == QAccessible::StaticText || role == QAccessible::ColumnHeader) &&
                         (name.isEmpty() || name.contains(QStringLiteral(" ·\0"))))
                << c.width << ": " << name.toStdString();
    }
}

TEST(DetailActionsTabQml, RendersNarrowAndWideInLightAndDark) {
    // The pictures are for looking at; nothing compares them. A width of 1200 in dark is saved as
    // "1200-dark.png", and the next run writes over it.
    const QString folder = QDir::tempPath() + "/orvo-detail-actions";
    QDir().mkpath(folder);
    for (const double width : {600.0, 1200.0}) {
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            const bool dark = scheme == DesignSystem::ColorScheme::dark;
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.staticMotion = true;
            ActionsTabViewRig rig(width, environment);
            ASSERT_NE(rig.root, nullptr);
            auto* actions = rig.tab()->property("actions").value<DetailActionsTabModel*>();
            // Selects a row so that the selection bar is in the picture as well.
            actions->toggleSelected("a1");
            rig.harness.settle();
            const QImage image = rig.harness.grab();
            // Holds as long as the grabbed image has one pixel for each unit of width.
            EXPECT_EQ(image.width(), static_cast<int>(width));
            image.save(folder + "/" + QString::number(width) + (dark ? "-dark" : "-light") +
                       ".png");
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
