// The library screen on an offscreen window over the bridge and the kit's
// store: the count and chips under both filters, the layout switcher and
// its hook, collapsed groups across switches and visits, the pinned header
// while groups scroll, a drop on a group header, the keyboard path, the
// list's columns at every UI scale, and renders of every form, light and
// dark, narrow and wide.

#include "ListKeysTable.h"
#include "TestMeetings.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/App/Lists/MeetingsListModel.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/MeetingsFlattening.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

const QByteArray screenPage = R"(
    import QtQuick
    import Orvo.Screens
    Item {
        id: page
        property bool shown: true
        readonly property var screen: host.item
        Loader {
            id: host
            anchors.fill: parent
            active: page.shown
            sourceComponent: MeetingsScreen {}
        }
    })";

Model::Meeting libraryMeeting(std::string id, double startedAt, std::optional<std::string> folder) {
    const std::string title = "Meeting " + id;
    Model::Meeting m = TestMeetings::ready(std::move(id), title, std::move(folder), startedAt);
    m.speakerIDs = {"me", "p1"};
    return m;
}

// Sales (m1, m3), Design (m2, starred), m4 unfiled; `extra` more meetings
// in each workspace for scrolling.
struct ScreenRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* page = nullptr;

    explicit ScreenRig(double width = 1300, int extra = 0,
                       DesignSystem::EnvironmentOverrides environment = {}) {
        testing.store->addFolder(
            Model::MeetingFolder{"f1", "Sales", std::nullopt, std::nullopt, 0});
        testing.store->addFolder(
            Model::MeetingFolder{"f2", "Design", std::nullopt, std::nullopt, 1});
        testing.store->addPerson(Model::Person{"me", "Me", "ME", "", 0});
        testing.store->addPerson(Model::Person{"p1", "Ann Lee", "AL", "", 2});
        Model::Meeting m1 = libraryMeeting("m1", 4000, "f1");
        m1.tags = {"alpha", "beta"};
        Model::Meeting m2 = libraryMeeting("m2", 3000, "f2");
        m2.starred = true;
        m2.title = "Quarterly planning review with the regional team";
        Model::Meeting m3 = libraryMeeting("m3", 2000, "f1");
        m3.tone = Model::MeetingTone::queued;
        m3.status = "Queued";
        Model::Meeting m4 = libraryMeeting("m4", 1000, std::nullopt);
        for (const Model::Meeting& m : {m1, m2, m3, m4}) testing.store->addMeeting(m);
        for (int n = 0; n < extra; ++n) {
            for (const char* folder : {"f1", "f2"}) {
                testing.store->addMeeting(
                    libraryMeeting(std::string(folder) + "-" + std::to_string(n), 900 - n, folder));
            }
        }
        environment.staticMotion = true;
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        page = harness.loadInline(screenPage);
        if (page) setWidth(width);
    }

    void setWidth(double width) {
        harness.window()->resize(static_cast<int>(width), 720);
        page->setProperty("width", width);
        page->setProperty("height", 720);
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, 720}));
        sync();
    }
    // The model's queued work, then the views'.
    void sync() {
        for (int round = 0; round < 3; ++round) {
            testing.executor.runQueued();
            harness.settle();
            // Scrollers and notes a Loader let go of, so no look-up finds them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        harness.grab();
    }
    QQuickItem* screen() const { return page->property("screen").value<QQuickItem*>(); }
    QObject* list() const { return screen()->property("list").value<QObject*>(); }
    QQuickItem* scroller() const { return screen()->property("scroller").value<QQuickItem*>(); }
    QQuickItem* view() const {
        QQuickItem* s = scroller();
        return s ? s->property("view").value<QQuickItem*>() : nullptr;
    }
    QQuickItem* find(const QString& name) const { return harness.findItem(name); }
    QQuickItem* row(const char* id) const { return find(QStringLiteral("meetings.row.") + id); }
    QQuickItem* group(const char* key) const {
        return find(QStringLiteral("meetings.group.") + key);
    }
    QString countText() const {
        QQuickItem* toolbar = screen()->property("toolbar").value<QQuickItem*>();
        for (QQuickItem* item : toolbar->findChildren<QQuickItem*>()) {
            if (item->property("title").toString() == "Meetings")
                return item->property("countText").value<QObject*>()->property("text").toString();
        }
        return "?";
    }
    void click(QQuickItem* item) {
        harness.click(item);
        sync();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        harness.key(key, modifiers);
        sync();
    }
};

QString accessibleText(QQuickItem* item, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(text) : QString();
}

TEST(MeetingsScreenQml, CountAndChipsFollowBothFilters) {
    ScreenRig rig;
    ASSERT_NE(rig.page, nullptr);
    EXPECT_EQ(rig.countText(), "4");
    EXPECT_FALSE(rig.find("meetings.folderFilter")->isVisible());
    EXPECT_FALSE(rig.find("meetings.askFolder")->isVisible());

    workspacesOf(*rig.testing.model).selectLibraryFolder(Model::FolderScope::folder("f2"));
    Staging::set(libraryOf(*rig.testing.model).meetingsFolder,
                 Model::SmartFolder(Model::SmartFolder::Kind::starred()));
    rig.sync();
    EXPECT_EQ(rig.countText(), "1");
    QQuickItem* folderChip = rig.find("meetings.folderFilter");
    ASSERT_NE(folderChip, nullptr);
    EXPECT_TRUE(folderChip->isVisible());
    EXPECT_EQ(accessibleText(folderChip, QAccessible::Name), "Folder Design. Show all meetings");
    QQuickItem* smartChip = nullptr;
    for (QQuickItem* item : rig.screen()->findChildren<QQuickItem*>()) {
        if (accessibleText(item, QAccessible::Name) == "Filtered by Starred. Show all meetings")
            smartChip = item;
    }
    ASSERT_NE(smartChip, nullptr);
    EXPECT_TRUE(smartChip->isVisible());
    EXPECT_TRUE(rig.find("meetings.askFolder")->isVisible());

    // The smart chip clears only itself.
    rig.click(smartChip);
    EXPECT_FALSE(libraryOf(*rig.testing.model).meetingsFolder.get().has_value());
    EXPECT_EQ(libraryOf(*rig.testing.model).libraryFolder.get(), Model::FolderScope::folder("f2"));
    EXPECT_FALSE(smartChip->isVisible());
    EXPECT_EQ(rig.countText(), "1");

    // The workspace chip clears both.
    Staging::set(libraryOf(*rig.testing.model).meetingsFolder,
                 Model::SmartFolder(Model::SmartFolder::Kind::starred()));
    rig.sync();
    rig.click(folderChip);
    EXPECT_FALSE(libraryOf(*rig.testing.model).meetingsFolder.get().has_value());
    EXPECT_FALSE(libraryOf(*rig.testing.model).libraryFolder.get().has_value());
    EXPECT_EQ(rig.countText(), "4");
    EXPECT_FALSE(folderChip->isVisible());

    // Unfiled has no Ask; a workspace that is gone reads "Unfiled" and keeps
    // its Ask button.
    workspacesOf(*rig.testing.model).selectLibraryFolder(Model::FolderScope::unfiled());
    rig.sync();
    EXPECT_FALSE(rig.find("meetings.askFolder")->isVisible());
    workspacesOf(*rig.testing.model).selectLibraryFolder(Model::FolderScope::folder("gone"));
    rig.sync();
    EXPECT_TRUE(rig.find("meetings.askFolder")->isVisible());
    EXPECT_EQ(accessibleText(rig.find("meetings.folderFilter"), QAccessible::Name),
              "Folder Unfiled. Show all meetings");
    ASSERT_NE(rig.find("meetings.empty"), nullptr);
    EXPECT_EQ(rig.find("meetings.empty")->property("title").toString(), "No meetings in Unfiled");
}

TEST(MeetingsScreenQml, TheSwitcherWritesTheLayoutThroughTheHook) {
    ScreenRig rig;
    ASSERT_NE(rig.page, nullptr);
    std::vector<std::string> stored;
    hooksOf(*rig.testing.model).onMeetingsLayoutChange = [&](Model::MeetingsLayout layout) {
        stored.push_back(std::string(platform::rawValue(layout)));
    };
    QQuickItem* before = rig.view();
    rig.click(rig.find("meetings.layout.cards"));
    EXPECT_EQ(stored, std::vector<std::string>{"cards"});
    EXPECT_EQ(navigationOf(*rig.testing.model).meetingsLayout.get(), Model::MeetingsLayout::cards);
    // A new scroller for the new layout, holding cards.
    EXPECT_NE(rig.view(), before);
    EXPECT_NE(rig.row("m1")->property("card").value<QObject*>(), nullptr);
    EXPECT_GT(rig.row("m1")->width(), 289);
    EXPECT_LE(rig.row("m1")->width(), 420);

    // A stored value the app does not know starts as the list.
    Staging::set(navigationOf(*rig.testing.model).meetingsLayout,
                 Model::storedMeetingsLayout("bogus"));
    rig.sync();
    EXPECT_EQ(rig.screen()->property("switcher").value<QObject*>()->property("selection").toInt(),
              0);
    EXPECT_EQ(rig.row("m1")->height(), 52);
}

TEST(MeetingsScreenQml, CollapsedGroupsSurviveASwitchAndReopenAfterLeaving) {
    ScreenRig rig;
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* sales = rig.group("f1");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(accessibleText(sales, QAccessible::Name), "Sales, 2 meetings");
    EXPECT_EQ(accessibleText(sales, QAccessible::Description), "Expanded");
    EXPECT_EQ(accessibleText(rig.group("f2"), QAccessible::Name), "Design, 1 meeting");
    rig.click(sales);
    EXPECT_EQ(rig.row("m1"), nullptr);
    EXPECT_EQ(rig.row("m3"), nullptr);
    ASSERT_NE(rig.row("m2"), nullptr);
    EXPECT_EQ(accessibleText(rig.group("f1"), QAccessible::Description), "Collapsed");
    EXPECT_EQ(accessibleText(rig.group("f1"), QAccessible::Name), "Sales, 2 meetings");

    rig.click(rig.find("meetings.layout.compact"));
    ASSERT_NE(rig.group("f1"), nullptr);
    EXPECT_EQ(rig.row("m1"), nullptr);
    EXPECT_NE(rig.row("m2"), nullptr);

    rig.page->setProperty("shown", false);
    rig.sync();
    rig.page->setProperty("shown", true);
    rig.sync();
    EXPECT_NE(rig.row("m1"), nullptr);
    EXPECT_EQ(accessibleText(rig.group("f1"), QAccessible::Description), "Expanded");
}

// Coming back to the meetings shows the list the last visit showed, which
// applied nothing while away, with what changed meanwhile applied before
// the first frame: patched where the store named the meetings, read again
// where a patch cannot follow. It then holds what a list made afresh holds,
// its groups open again as on a new screen.
TEST(MeetingsScreenQml, ComingBackShowsTheKeptListWithWhatChangedWhileAway) {
    struct Case {
        const char* name;
        std::function<void(ScreenRig&)> change;
        // The readings of the whole library it takes.
        int readings;
    };
    const std::vector<Case> cases = {
        {"nothing", [](ScreenRig&) {}, 0},
        {"a star", [](ScreenRig& rig) { rig.testing.store->setStarred("m3", true); }, 0},
        {"a move between workspaces",
         [](ScreenRig& rig) { rig.testing.store->moveMeeting("m1", "f2"); }, 0},
        {"a star and then a move",
         [](ScreenRig& rig) {
             rig.testing.store->setStarred("m3", true);
             rig.testing.executor.runQueued();
             rig.testing.store->moveMeeting("m1", "f2");
         },
         1},
        {"a renamed workspace",
         [](ScreenRig& rig) { rig.testing.store->renameFolder("f2", "Product"); }, 1},
    };
    for (const bool shut : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (shut ? ", Design shut" : "");
            ScreenRig rig;
            ASSERT_NE(rig.page, nullptr) << name;
            auto* kept = qobject_cast<App::MeetingsList*>(rig.list());
            ASSERT_NE(kept, nullptr) << name;
            if (shut) rig.click(rig.group("f2"));
            const int revision = kept->revision();
            const int readings = kept->wholeReadings();
            rig.page->setProperty("shown", false);
            rig.sync();
            c.change(rig);
            rig.sync();
            EXPECT_EQ(kept->revision(), revision) << name << ": applied while away";

            rig.page->setProperty("shown", true);
            rig.sync();
            EXPECT_EQ(rig.list(), kept) << name;
            EXPECT_EQ(kept->wholeReadings() - readings, c.readings) << name;
            App::MeetingsList fresh;
            fresh.setWidth(kept->width());
            fresh.setSizeClass(kept->sizeClass());
            fresh.setBridge(&rig.bridge);
            rig.testing.executor.runQueued();
            EXPECT_EQ(kept->items()->rows(), fresh.items()->rows()) << name;
            EXPECT_EQ(kept->groupCounts(), fresh.groupCounts()) << name;
            EXPECT_NE(rig.row("m2"), nullptr) << name;
        }
    }
}

TEST(MeetingsScreenQml, ThePinnedHeaderFollowsTheGroupsScrolledBy) {
    ScreenRig rig(1300, 20);
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* view = rig.view();
    ASSERT_NE(view, nullptr);
    QQuickItem* scroller = rig.scroller();
    EXPECT_FALSE(scroller->property("pinnedShown").toBool());
    auto pinnedKey = [&] {
        QQuickItem* pinned = rig.find("meetings.pinnedHeader");
        return pinned && pinned->isVisible() ? pinned->property("groupKey").toString()
                                             : QStringLiteral("none");
    };
    EXPECT_EQ(pinnedKey(), "none");
    view->setProperty("contentY", 200);
    rig.sync();
    EXPECT_EQ(pinnedKey(), "f1");
    const QString folder = QDir::tempPath() + "/orvo-meetings-screen";
    QDir().mkpath(folder);
    rig.harness.grab().save(folder + "/pinned-1300-light.png");
    // A meeting gone keeps the scroller and where it was scrolled to.
    libraryOf(*rig.testing.model).swipeDeleteMeeting("f2-3");
    rig.sync();
    EXPECT_EQ(rig.view(), view);
    EXPECT_EQ(view->property("contentY").toDouble(), 200);
    // Sales holds 22 rows of 52 under its 32-point header.
    view->setProperty("contentY", 32 + 22 * 52 + 100);
    rig.sync();
    EXPECT_EQ(pinnedKey(), "f2");
    view->setProperty("contentY", 0);
    rig.sync();
    EXPECT_EQ(pinnedKey(), "none");

    // The pinned copy toggles its group like the header itself.
    view->setProperty("contentY", 200);
    rig.sync();
    rig.click(rig.find("meetings.pinnedHeader"));
    EXPECT_EQ(rig.list()->property("collapsed").toStringList(), QStringList{"f1"});
}

// Near the top the pinned header lies across the scroll bar's track: the
// bar stays drawn over it, and a press on the bar there is the bar's, not
// the header's (which would shut the group).
TEST(MeetingsScreenQml, TheScrollBarStaysAboveThePinnedHeader) {
    for (const double width : {1300.0, 560.0}) {
        SCOPED_TRACE(width);
        ScreenRig rig(width, 20);
        ASSERT_NE(rig.page, nullptr);
        QQuickItem* view = rig.view();
        ASSERT_NE(view, nullptr);
        view->setProperty("contentY", 200);
        rig.sync();
        QQuickItem* pinned = rig.find("meetings.pinnedHeader");
        QQuickItem* bar = rig.scroller()->property("bar").value<QQuickItem*>();
        ASSERT_NE(pinned, nullptr);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(pinned->isVisible());
        ASSERT_TRUE(bar->isVisible());
        ASSERT_GT(bar->width(), 0);
        // The bar runs the list's height at its right edge and moves with it.
        EXPECT_DOUBLE_EQ(bar->height(), view->height());
        EXPECT_DOUBLE_EQ(bar->mapToItem(view, QPointF(bar->width(), 0)).x(), view->width());
        EXPECT_GT(bar->property("position").toDouble(), 0);
        // A press goes to the topmost item, as drawing does: level with the
        // header, on the bar, it is the bar's.
        const double levelY = bar->mapFromItem(pinned, QPointF(0, pinned->height() / 2)).y();
        rig.harness.click(bar, QPointF(bar->width() / 2, levelY));
        rig.sync();
        EXPECT_TRUE(rig.list()->property("collapsed").toStringList().isEmpty());
    }
}

TEST(MeetingsScreenQml, ADropOnAGroupHeaderMovesTheMeetingWithItsToast) {
    ScreenRig rig;
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* design = rig.group("f2");
    ASSERT_NE(design, nullptr);
    const auto data = App::meetingDragData("m1");
    const QPoint at =
        design->mapToScene(QPointF(design->width() / 2, design->height() / 2)).toPoint();
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.harness.window(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.harness.window(), &move);
    EXPECT_TRUE(design->property("targeted").toBool());
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.harness.window(), &drop);
    rig.sync();
    EXPECT_EQ(storeOf(*rig.testing).meeting("m1")->folderID, "f2");
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), "Moved to \u201CDesign\u201D");
    EXPECT_EQ(accessibleText(rig.group("f2"), QAccessible::Name), "Design, 2 meetings");
    EXPECT_EQ(accessibleText(rig.group("f1"), QAccessible::Name), "Sales, 1 meeting");
    EXPECT_FALSE(rig.group("f2")->property("targeted").toBool());
}

TEST(MeetingsScreenQml, TheKeyboardReachesEveryAction) {
    ScreenRig rig;
    ASSERT_NE(rig.page, nullptr);
    QQuickItem* view = rig.view();
    ASSERT_NE(view, nullptr);
    view->forceActiveFocus();
    rig.sync();
    QQuickWindow* window = rig.harness.window();
    EXPECT_EQ(window->activeFocusItem(), rig.group("f1"));
    rig.key(Qt::Key_Down);
    EXPECT_EQ(window->activeFocusItem(), rig.row("m1"));
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Down);
    EXPECT_EQ(window->activeFocusItem(), rig.group("f2"));
    // Return toggles a header.
    rig.key(Qt::Key_Return);
    EXPECT_EQ(rig.list()->property("collapsed").toStringList(), QStringList{"f2"});
    EXPECT_EQ(rig.row("m2"), nullptr);
    rig.key(Qt::Key_Up);
    EXPECT_EQ(window->activeFocusItem(), rig.row("m3"));
    // Shift+F10 opens the row's menu; Escape closes it.
    rig.key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_NE(rig.harness.find("meetings.menu"), nullptr);
    rig.key(Qt::Key_Escape);
    rig.row("m3")->forceActiveFocus();
    rig.sync();
    // Return opens the row.
    rig.key(Qt::Key_Return);
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().kind, Model::Screen::Kind::detail);

    // Tab leaves the list for the toolbar, past every row's star, which is no
    // stop of its own; Shift+Tab goes back to the toolbar's last control.
    navigationOf(*rig.testing.model).go(Model::Screen{Model::Screen::Kind::meetings});
    QQuickItem* toolbar = rig.screen()->property("toolbar").value<QQuickItem*>();
    for (const auto modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        rig.view()->forceActiveFocus();
        rig.sync();
        int presses = 0;
        while (presses < 20 && !toolbar->isAncestorOf(window->activeFocusItem())) {
            rig.key(Qt::Key_Tab, modifiers);
            ++presses;
        }
        EXPECT_TRUE(toolbar->isAncestorOf(window->activeFocusItem()));
        EXPECT_LE(presses, 2);
        if (modifiers == Qt::ShiftModifier) {
            EXPECT_EQ(window->activeFocusItem(), rig.find("toolbar.search"));
        }
    }
}

// Wherever the keys are in the list, its item shows the ring: the header Tab
// reaches, each item the arrows move to, the row the list hands the focus
// back to, and the first row of the flat list rather than the column titles
// over it. Return then opens the row that shows the ring; no star takes the
// keys on the way.
TEST(MeetingsScreenQml, TheItemWithTheKeysShowsItsRingAndReturnOpensTheRow) {
    ScreenRig rig;
    ASSERT_NE(rig.page, nullptr);
    QQuickWindow* window = rig.harness.window();
    const auto ringed = [](QQuickItem* row) {
        auto* ring = row ? row->property("focusRing").value<QQuickItem*>() : nullptr;
        return ring != nullptr && ring->isVisible();
    };
    const auto headerRinged = [&rig](const char* key) {
        QQuickItem* header = rig.group(key);
        return header != nullptr && header->property("showsFocus").toBool();
    };
    QQuickItem* search = rig.find("toolbar.search");
    ASSERT_NE(search, nullptr);
    search->forceActiveFocus(Qt::TabFocusReason);
    rig.sync();
    rig.key(Qt::Key_Tab);
    ASSERT_EQ(window->activeFocusItem(), rig.group("f1"));
    EXPECT_TRUE(headerRinged("f1"));
    rig.key(Qt::Key_Down);
    ASSERT_EQ(window->activeFocusItem(), rig.row("m1"));
    EXPECT_TRUE(ringed(rig.row("m1")));
    EXPECT_FALSE(headerRinged("f1"));
    rig.key(Qt::Key_Up);
    EXPECT_TRUE(headerRinged("f1"));
    EXPECT_FALSE(ringed(rig.row("m1")));
    rig.key(Qt::Key_Down);

    // Tab from a row leaves the list rather than stopping on its star; back
    // in the list the keys are on the row again, with its ring.
    rig.key(Qt::Key_Tab);
    EXPECT_FALSE(rig.view()->isAncestorOf(window->activeFocusItem()));
    rig.view()->forceActiveFocus();
    rig.sync();
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Up);
    ASSERT_EQ(window->activeFocusItem(), rig.row("m1"));
    EXPECT_TRUE(ringed(rig.row("m1")));
    rig.key(Qt::Key_Return);
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().kind, Model::Screen::Kind::detail);
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().meetingID, "m1");
    EXPECT_FALSE(storeOf(*rig.testing.model).meeting("m1")->starred);

    // The flat list's column titles are no stop: the keys go to the row under
    // them, and Up stays there.
    navigationOf(*rig.testing.model).go(Model::Screen{Model::Screen::Kind::meetings});
    workspacesOf(*rig.testing.model).selectLibraryFolder(Model::FolderScope::folder("f1"));
    rig.sync();
    rig.view()->setProperty("currentIndex", 0);
    rig.view()->forceActiveFocus();
    rig.sync();
    EXPECT_EQ(window->activeFocusItem(), rig.row("m1"));
    EXPECT_TRUE(ringed(rig.row("m1")));
    rig.key(Qt::Key_Up);
    EXPECT_EQ(window->activeFocusItem(), rig.row("m1"));
    EXPECT_TRUE(ringed(rig.row("m1")));
}

// The ring of the item with the keys is drawn: along each of its four
// sides, within the item (the list clips its sides and the next item covers
// its foot) and clear of the scroll bar over the items' trailing end, the
// pixels differ from those drawn while the keys are elsewhere. Tab into the
// list rings the group header first, Down the row under it.
TEST(MeetingsScreenQml, TheRingOfTheItemWithTheKeysShowsOnEverySide) {
    // How much of each side of `box` (scene points) changed between the
    // two pictures, looking 3 points in from the side: the least of the
    // four shares.
    const auto leastSideChanged = [](const QImage& before, const QImage& after, const QRectF& box) {
        const QRect in = box.toAlignedRect();
        const auto changed = [&](int x, int y) { return before.pixel(x, y) != after.pixel(x, y); };
        const auto share = [&](bool across, int from, int to, int edge, int inward) {
            int hit = 0;
            for (int along = from; along < to; ++along) {
                bool any = false;
                for (int depth = 0; depth < 3 && !any; ++depth) {
                    const int line = edge + inward * depth;
                    any = across ? changed(along, line) : changed(line, along);
                }
                hit += any ? 1 : 0;
            }
            return to > from ? static_cast<double>(hit) / (to - from) : 0.0;
        };
        // The corners left out: a rounded ring turns there.
        const int l = in.left(), r = in.right(), t = in.top(), b = in.bottom();
        return std::min({share(true, l + 6, r - 6, t, 1), share(true, l + 6, r - 6, b, -1),
                         share(false, t + 6, b - 6, l, 1), share(false, t + 6, b - 6, r, -1)});
    };
    for (const auto layout : {Model::MeetingsLayout::list, Model::MeetingsLayout::compact}) {
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(layout)) +
                         (scheme == DesignSystem::ColorScheme::dark ? " dark" : " light"));
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            ScreenRig rig(1300, 0, environment);
            ASSERT_NE(rig.page, nullptr);
            Staging::set(navigationOf(*rig.testing.model).meetingsLayout, layout);
            rig.sync();
            QQuickItem* search = rig.find("toolbar.search");
            ASSERT_NE(search, nullptr);
            search->forceActiveFocus(Qt::TabFocusReason);
            rig.sync();
            const QImage elsewhere = rig.harness.grab();
            QQuickItem* view = rig.view();
            QQuickItem* bar = rig.scroller()->property("bar").value<QQuickItem*>();
            ASSERT_TRUE(view && bar);
            // Where items show: the list's viewport less the scroll bar.
            const QRectF shown =
                view->mapRectToScene(QRectF(0, 0, view->width() - bar->width(), view->height()));
            const auto ringShown = [&](QQuickItem* item) {
                const QImage now = rig.harness.grab();
                const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                                       .intersected(shown);
                return leastSideChanged(elsewhere, now, box);
            };

            rig.key(Qt::Key_Tab);
            ASSERT_EQ(rig.harness.window()->activeFocusItem(), rig.group("f1"));
            EXPECT_GT(ringShown(rig.group("f1")), 0.9) << "the header Tab reached";
            rig.key(Qt::Key_Down);
            ASSERT_EQ(rig.harness.window()->activeFocusItem(), rig.row("m1"));
            EXPECT_GT(ringShown(rig.row("m1")), 0.9) << "the row under it";
        }
    }
}

// The row the keys move to shows whole below the pinned header drawn over
// the list's top, in both row layouts, by the page keys and by an arrow
// after a scroll that left the next row under the header.
TEST(MeetingsScreenQml, TheKeysRowIsNeverUnderThePinnedHeader) {
    struct Case {
        const char* name;
        double scrollTo;  // before the keys, when not negative
        std::vector<Qt::Key> keys;
    };
    const Case cases[] = {
        {"page down twice", -1, {Qt::Key_PageDown, Qt::Key_PageDown}},
        {"page down, page up", -1, {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp}},
        {"scrolled, then down", 32 + 52 * 6, {Qt::Key_Down}},
        {"scrolled, then up", 32 + 52 * 6 + 20, {Qt::Key_Up}},
    };
    for (const auto layout : {Model::MeetingsLayout::list, Model::MeetingsLayout::compact}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(
                std::string(layout == Model::MeetingsLayout::list ? "list, " : "compact, ") +
                c.name);
            ScreenRig rig(1300, 40);
            ASSERT_NE(rig.page, nullptr);
            Staging::set(navigationOf(*rig.testing.model).meetingsLayout, layout);
            rig.sync();
            rig.find("toolbar.search")->forceActiveFocus(Qt::TabFocusReason);
            rig.key(Qt::Key_Tab);
            ASSERT_EQ(rig.harness.window()->activeFocusItem(), rig.group("f1"));
            rig.key(Qt::Key_Down);
            QQuickItem* view = rig.view();
            if (c.scrollTo >= 0) {
                // Six rows down, then a wheel puts the current row under
                // the header.
                for (int row = 0; row < 6; ++row) rig.key(Qt::Key_Down);
                view->setProperty("contentY", c.scrollTo);
                rig.sync();
            }
            for (const Qt::Key key : c.keys) rig.key(key);
            QQuickItem* focused = rig.harness.window()->activeFocusItem();
            ASSERT_NE(focused, nullptr);
            QQuickItem* pinned = rig.find("meetings.pinnedHeader");
            ASSERT_NE(pinned, nullptr);
            ASSERT_TRUE(rig.scroller()->property("pinnedShown").toBool());
            const double below = pinned->mapToItem(view, QPointF(0, pinned->height())).y();
            const QRectF box =
                focused->mapRectToItem(view, QRectF(0, 0, focused->width(), focused->height()));
            EXPECT_GE(box.top(), below - 0.5) << focused->objectName().toStdString();
            EXPECT_LE(box.bottom(), view->height() + 0.5);
        }
    }
}

// The list's items on show lie one under the other within the list's
// length: none it let go of as it scrolled or filtered is left drawn over
// the rest or past the end.
void expectItemsApart(ScreenRig& rig, const char* when) {
    SCOPED_TRACE(when);
    QQuickItem* view = rig.view();
    ASSERT_NE(view, nullptr);
    auto* content = view->property("contentItem").value<QQuickItem*>();
    const double top = view->property("contentY").toDouble();
    const double length = view->property("contentHeight").toDouble();
    std::vector<QRectF> shown;
    for (QQuickItem* item : content->childItems()) {
        const QRectF box(item->x(), item->y(), item->width(), item->height());
        if (item->isVisible() && box.bottom() > top && box.top() < top + view->height())
            shown.push_back(box);
    }
    ASSERT_FALSE(shown.empty());
    std::sort(shown.begin(), shown.end(),
              [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_LE(shown[i].bottom(), length + 0.5) << "item " << i;
        if (i > 0) {
            EXPECT_GE(shown[i].top(), shown[i - 1].bottom() - 0.5) << "item " << i;
        }
    }
}

TEST(MeetingsScreenQml, TheItemsOnShowNeverOverlapAsTheListScrollsAndFilters) {
    ScreenRig rig(1300, 20);
    ASSERT_NE(rig.page, nullptr);
    rig.view()->setProperty("contentY", 200);
    rig.sync();
    expectItemsApart(rig, "scrolled");
    rig.view()->setProperty("contentY", 32 + 22 * 52 + 100);
    rig.sync();
    expectItemsApart(rig, "into the second group");

    ScreenRig few(1300, 3);
    ASSERT_NE(few.page, nullptr);
    workspacesOf(*few.testing.model).selectLibraryFolder(Model::FolderScope::folder("f1"));
    few.sync();
    expectItemsApart(few, "one workspace");
    workspacesOf(*few.testing.model).selectLibraryFolder(std::nullopt);
    few.sync();
    ASSERT_NE(few.group("f1"), nullptr);
    few.click(few.group("f1"));
    expectItemsApart(few, "every workspace, one collapsed");
}

// A group shut and opened again after a switch of layout: the items the
// list hands to the group's rows were made for the layout on show, so none
// comes back with another kind's view (a warning) or height, over the next
// header or apart from the rows.
TEST(MeetingsScreenQml, AGroupShutAndOpenedAfterASwitchKeepsItsItemsApart) {
    ScreenRig rig;
    ASSERT_NE(rig.page, nullptr);
    for (const char* layout : {"cards", "list", "cards"}) {
        SCOPED_TRACE(layout);
        rig.click(rig.find(QStringLiteral("meetings.layout.") + layout));
        ASSERT_NE(rig.group("f1"), nullptr);
        rig.click(rig.group("f1"));
        ASSERT_EQ(rig.row("m1"), nullptr);
        rig.click(rig.group("f1"));
        EXPECT_NE(rig.row("m1"), nullptr);
        for (const char* key : {"f1", "f2", "unfiled"}) {
            QQuickItem* header = rig.group(key);
            ASSERT_NE(header, nullptr) << key;
            EXPECT_TRUE(header->isVisible()) << key;
        }
        expectItemsApart(rig, layout);
    }
}

// A screen shows its rows as soon as it can: the list makes the items in
// view (and keeps its current one) and none ahead of them (the arrows walk
// on past them, as the test below shows).
TEST(MeetingsScreenQml, TheListMakesOnlyTheItemsInView) {
    ScreenRig rig(1300, 20);
    ASSERT_NE(rig.page, nullptr);
    const auto madeOutOfView = [&rig] {
        QQuickItem* view = rig.view();
        const double top = view->property("contentY").toDouble();
        const double bottom = top + view->height();
        std::vector<std::string> out;
        QQuickItem* content = view->property("contentItem").value<QQuickItem*>();
        QQuickItem* current = view->property("currentItem").value<QQuickItem*>();
        for (QQuickItem* item : content->childItems()) {
            if (!item->isVisible() || item->height() <= 0 || item == current) continue;
            if (item->y() + item->height() <= top || item->y() >= bottom)
                out.push_back(item->property("name").toString().toStdString() + " at " +
                              std::to_string(item->y()));
        }
        return out;
    };
    EXPECT_EQ(madeOutOfView(), std::vector<std::string>{});
    EXPECT_GE(rig.harness.countOfType("MeetingRow"), 10);
    rig.view()->setProperty("contentY", 600);
    rig.sync();
    EXPECT_EQ(madeOutOfView(), std::vector<std::string>{});
}

// Down the rows of a group longer than the list: the items scrolled out are
// handed to the rows scrolled in, and the focus stays on the row it reached.
TEST(MeetingsScreenQml, TheArrowsWalkAGroupLongerThanTheListAsItsItemsAreReused) {
    ScreenRig rig(1300, 20);
    ASSERT_NE(rig.page, nullptr);
    rig.view()->forceActiveFocus();
    rig.sync();
    QQuickWindow* window = rig.harness.window();
    ASSERT_EQ(window->activeFocusItem(), rig.group("f1"));
    std::vector<std::string> sales = {"m1", "m3"};
    for (int n = 0; n < 20; ++n) sales.push_back("f1-" + std::to_string(n));
    for (const std::string& id : sales) {
        rig.key(Qt::Key_Down);
        QQuickItem* row = rig.row(id.c_str());
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(window->activeFocusItem(), row) << id;
        EXPECT_TRUE(row->isVisible()) << id;
    }
    // The list moved on under the focus.
    EXPECT_GT(rig.view()->property("contentY").toDouble(), 300);
    rig.key(Qt::Key_Down);
    EXPECT_EQ(window->activeFocusItem(), rig.group("f2"));
    rig.key(Qt::Key_Up);
    EXPECT_EQ(window->activeFocusItem(), rig.row("f1-19"));
    rig.key(Qt::Key_Return);
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().kind, Model::Screen::Kind::detail);
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().meetingID, "f1-19");
}

// Home, End and the page keys move through a workspace of many meetings in
// each layout: the rows of the list and of the compact list, the card rows.
TEST(MeetingsScreenQml, HomeEndAndThePageKeysMoveThroughALongListInEachLayout) {
    ScreenRig rig(1300, 150);
    ASSERT_NE(rig.page, nullptr);
    workspacesOf(*rig.testing.model).selectLibraryFolder(Model::FolderScope::folder("f1"));
    rig.sync();
    for (const auto layout : {Model::MeetingsLayout::list, Model::MeetingsLayout::cards,
                              Model::MeetingsLayout::compact}) {
        SCOPED_TRACE(static_cast<int>(layout));
        Staging::set(navigationOf(*rig.testing.model).meetingsLayout, layout);
        rig.sync();
        QQuickItem* view = rig.view();
        ASSERT_NE(view, nullptr);
        // The list layout's column titles are no stop.
        QQuickItem* top = ListKeysTable::itemAt(view, 0);
        ASSERT_NE(top, nullptr);
        ListKeysTable::expectListKeys(
            {view, top->property("kind").toString() == "columns" ? 1 : 0,
             [&rig](Qt::Key key, Qt::KeyboardModifiers modifiers) { rig.key(key, modifiers); },
             [&rig] { rig.sync(); }});
    }
}

// The visible text item under `root` that reads `text`, if any.
QQuickItem* shownText(QQuickItem* root, const QString& text) {
    for (QQuickItem* child : root->childItems()) {
        if (!child->isVisible()) continue;
        if (child->inherits("QQuickText") && child->property("text").toString() == text)
            return child;
        if (QQuickItem* found = shownText(child, text)) return found;
    }
    return nullptr;
}

// The list's date and duration columns grow with the UI scale as their
// texts do: the longest dates and durations read whole, a gap before the
// next column, at every scale; the column titles stay over their columns,
// and a long title gives way instead.
TEST(MeetingsScreenQml, DatesAndDurationsKeepAGapAtEveryUIScale) {
    struct Shown {
        const char* id;
        const char* when;
        const char* duration;
    };
    const std::vector<Shown> shown{{"w1", "Yesterday, 15:30", "38 min"},
                                   {"w2", "Thu 1 Oct, 14:00", "1 h 05 min"},
                                   {"w3", "Mon 5 Oct, 13:00", "3 h 12 min"}};
    for (const double scale : {0.8, 1.0, 1.2, 1.3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        DesignSystem::EnvironmentOverrides environment;
        environment.uiScale = scale;
        // The medium width class, where the date and the duration stand side
        // by side.
        ScreenRig rig(1100, 0, environment);
        ASSERT_NE(rig.page, nullptr);
        for (const Shown& s : shown) {
            Model::Meeting m = libraryMeeting(s.id, 5000, "f1");
            m.title =
                "Architecture review of the payment gateway with every team that owns a "
                "part of it, the partners and the auditors";
            m.when = s.when;
            m.duration = s.duration;
            rig.testing.store->recordMeeting(m);
        }
        rig.sync();
        QQuickItem* dateTitle = shownText(rig.screen(), "Date");
        QQuickItem* durationTitle = shownText(rig.screen(), "Duration");
        ASSERT_NE(dateTitle, nullptr);
        ASSERT_NE(durationTitle, nullptr);
        for (const Shown& s : shown) {
            SCOPED_TRACE(s.when);
            QQuickItem* row = rig.row(s.id);
            ASSERT_NE(row, nullptr);
            QQuickItem* when = shownText(row, s.when);
            QQuickItem* duration = shownText(row, s.duration);
            ASSERT_NE(when, nullptr);
            ASSERT_NE(duration, nullptr);
            EXPECT_FALSE(when->property("truncated").toBool());
            EXPECT_FALSE(duration->property("truncated").toBool());
            EXPECT_TRUE(
                row->property("titleText").value<QQuickItem*>()->property("truncated").toBool());
            // Both start at their column's left edge; what the date paints
            // ends well before the duration starts.
            const double whenEnd =
                when->mapToScene(QPointF(when->property("contentWidth").toReal(), 0)).x();
            const double durationStart = duration->mapToScene(QPointF(0, 0)).x();
            EXPECT_GE(durationStart - whenEnd, 8 * scale);
            EXPECT_DOUBLE_EQ(when->mapToScene(QPointF(0, 0)).x(),
                             dateTitle->mapToScene(QPointF(0, 0)).x());
            EXPECT_DOUBLE_EQ(durationStart, durationTitle->mapToScene(QPointF(0, 0)).x());
        }
    }
}

TEST(MeetingsScreenQml, RendersEveryFormLightAndDark) {
    const QString folder = QDir::tempPath() + "/orvo-meetings-screen";
    QDir().mkpath(folder);
    struct Form {
        const char* name;
        Model::MeetingsLayout layout;
        std::optional<Model::FolderScope> scope;
        bool collapseSales;
    };
    const std::vector<Form> forms = {
        {"list", Model::MeetingsLayout::list, std::nullopt, false},
        {"cards", Model::MeetingsLayout::cards, std::nullopt, false},
        {"compact", Model::MeetingsLayout::compact, std::nullopt, false},
        {"collapsed", Model::MeetingsLayout::list, std::nullopt, true},
        {"flat", Model::MeetingsLayout::list, Model::FolderScope::folder("f1"), false},
        {"flat-cards", Model::MeetingsLayout::cards, Model::FolderScope::folder("f1"), false},
        {"empty", Model::MeetingsLayout::list, Model::FolderScope::unfiled(), false},
    };
    for (const double width : {600.0, 1300.0}) {
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            for (const Form& form : forms) {
                SCOPED_TRACE(std::string(form.name) + " " + std::to_string(width));
                ScreenRig rig(width, 3, environment);
                ASSERT_NE(rig.page, nullptr);
                if (std::string_view(form.name) == "empty") {
                    rig.testing.store->moveMeeting("m4", "f2");
                }
                Staging::set(navigationOf(*rig.testing.model).meetingsLayout, form.layout);
                workspacesOf(*rig.testing.model).selectLibraryFolder(form.scope);
                rig.sync();
                if (form.collapseSales) rig.click(rig.group("f1"));
                const QImage image = rig.harness.grab();
                EXPECT_EQ(image.width(), static_cast<int>(width));
                image.save(folder +
                           QStringLiteral("/%1-%2-%3.png")
                               .arg(form.name)
                               .arg(width)
                               .arg(scheme == DesignSystem::ColorScheme::dark ? "dark" : "light"));
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
