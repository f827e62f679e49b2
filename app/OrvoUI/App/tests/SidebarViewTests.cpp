// The sidebar on the bridge: the rail and full layouts by width class, the
// way back to the recording, the badge, the library rows, the smart
// workspaces from the model, row selection by the screen's section, the
// divider, the status card's meter, and the folder row's texts and fills;
// driven by clicks, keys and a screen reader's press. Renders are written for looking at when
// ORVO_SIDEBAR_RENDERS names a folder.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::AccountState;
using Model::Screen;
using Model::SizeClass;
using Model::ContractKit::AppModelTesting;

// Builds the QML text that each sidebar test loads. The sidebar gets a height but no width from
// the scene, so the widths the tests read (64, 220, 240) are the view's own choice. The 300 pixel
// parent leaves room for the widest of them.
QByteArray sidebarScene(bool withWidth) {
    return QByteArray(R"(
        import QtQuick
        import Orvo.App
        Rectangle {
            width: 300; height: 760
            color: "white"
            RootPresenter {
                id: windowPresenter
                bridge: AppBridge
            }
            SidebarView {
                presenter: windowPresenter.sidebar
                height: parent.height
                userWidth: )") +
           (withWidth ? "240" : "NaN") + R"(
            }
        })";
}

// Passed to the harness while a scene is already loaded, so the switch to dark also runs through
// live bindings and not just through a fresh load.
DesignSystem::EnvironmentOverrides dark() {
    DesignSystem::EnvironmentOverrides overrides;
    overrides.colorScheme = DesignSystem::ColorScheme::dark;
    return overrides;
}

// One sidebar over a fake model. Members are built in the order they are declared: `bridge` takes
// `testing.model`, so `testing` must stay above it, and both exist before the constructor's body
// installs the bridge in the engine.
struct SidebarScene {
    // The model is prepared first and the QML loaded last, so the first layout already sees the
    // size class and the seeded data. A test that wants a later change makes it itself and then
    // calls `settle()`.
    explicit SidebarScene(SizeClass sizeClass = SizeClass::l, bool sampleStore = false,
                          bool withWidth = false,
                          const std::function<void(AppModelTesting&)>& seed = {})
        : testing(options(sampleStore)) {
        // Set before loading, so the column is created once in the wanted form. Setting it
        // afterwards would build one form and swap it for the other, which would blur the tests
        // that check what is never made.
        Staging::set(layoutOf(*testing).sizeClass, sizeClass);
        if (seed) seed(testing);
        AppBridge::install(harness.engine(), bridge);
        // EXPECT and not ASSERT: a fatal assertion returns from its function with a value-less
        // return that googletest does not allow in a constructor. A scene that fails to load is
        // reported here, and later lookups in it then find nothing.
        EXPECT_NE(harness.loadInline(sidebarScene(withWidth)), nullptr);
        settle();
    }

    // Static because it runs in the constructor's initializer list, before any member of the scene
    // exists.
    static AppModelTesting::Options options(bool sampleStore) {
        AppModelTesting::Options options;
        options.sampleStore = sampleStore;
        return options;
    }

    // Model work comes first, then the QML side: draining the executor can change properties, and
    // the harness must settle after that for bindings and layout to show them. Tests call this
    // after each change and before reading items.
    void settle() {
        testing.executor.drain();
        harness.settle();
    }

    QQuickItem* item(const QString& name) { return harness.findItem(name); }
    // Found and visible, with every visual parent visible.
    bool shows(const QString& name) {
        QQuickItem* found = item(name);
        // An item that was never made and one that is hidden both give false. Tests that need to
        // tell the two apart look the name up and compare with nullptr.
        return found && found->isVisible();
    }
    QAccessibleInterface* accessible(const QString& name) {
        // Qt gives null for a null object, and most callers use the result at once, so the name
        // has to belong to an item that exists at that moment.
        return QAccessible::queryAccessibleInterface(item(name));
    }
    QQuickItem* sidebar() { return item(QStringLiteral("sidebar")); }

    // Does nothing unless the environment variable is set, so ordinary runs write no files. The
    // name becomes the file name: "rail-light" is saved as rail-light.png, over an earlier picture
    // of that name.
    void render(const std::string& name) {
        const char* folder = std::getenv("ORVO_SIDEBAR_RENDERS");
        if (!folder) return;
        // Creates missing parent folders too, and is content with a folder that is already there.
        QDir().mkpath(QString::fromLocal8Bit(folder));
        harness.grab().save(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) +
                            ".png");
    }

    AppModelTesting testing;
    Testing::QmlHarness harness;
    AppBridge bridge{testing.model};
};

// The rail stands in its own block so that its window and engine are gone before the full column's
// scene is built.
TEST(SidebarView, ClassMShowsTheRailAndClassLTheFullColumn) {
    {
        SidebarScene rail(SizeClass::m);
        EXPECT_EQ(rail.sidebar()->width(), 64);
        EXPECT_TRUE(rail.shows("sidebar.expand"));
        // This would also pass for a hidden item; the lookup that follows is the stricter check.
        EXPECT_FALSE(rail.shows("sidebar.workspace"));
        // The full column's header is not even made for the rail.
        EXPECT_EQ(rail.harness.findItem(QStringLiteral("sidebar.workspace")), nullptr);
        EXPECT_FALSE(rail.shows("sidebar.modelStatus"));
        EXPECT_TRUE(rail.shows("sidebar.settings"));
        EXPECT_TRUE(rail.shows("sidebar.readiness"));
        // The dot is read as the text it stands for, not as an unknown thing.
        EXPECT_EQ(rail.accessible("sidebar.readiness")->role(), QAccessible::StaticText);
        EXPECT_FALSE(rail.accessible("sidebar.readiness")->text(QAccessible::Name).isEmpty());
        // Every row, the library's included, is an icon: no title shows.
        for (const char* row :
             {"sidebar.home", "sidebar.meetings", "sidebar.ask", "sidebar.actions",
              "sidebar.people", "sidebar.templates", "sidebar.glossary"}) {
            SCOPED_TRACE(row);
            ASSERT_TRUE(rail.shows(row));
            for (QQuickItem* child : rail.item(row)->findChildren<QQuickItem*>()) {
                // Compared by class name because the C++ type of a QML Text is private to Qt
                // Quick. The search goes through all descendants, so a title nested deep in a row
                // is found as well.
                if (child->inherits("QQuickText")) {
                    EXPECT_FALSE(child->isVisible());
                }
            }
        }
        // With the title gone the icon still has to be announced, so the name must not depend on a
        // visible text.
        EXPECT_EQ(rail.accessible("sidebar.home")->text(QAccessible::Name), "Home");
        EXPECT_EQ(rail.item("sidebar.home")->height(), 28);
        rail.render("rail-light");
        // The recording starts after the rail is up, so its row has to appear in a column that
        // already exists.
        rail.testing.live->start();
        rail.harness.setEnvironment(dark());
        rail.settle();
        EXPECT_TRUE(rail.shows("sidebar.live"));
        rail.render("rail-live-dark");
    }

    SidebarScene full(SizeClass::l);
    // The column's own width when the scene passes NaN; compare the 240 of the divider test.
    EXPECT_EQ(full.sidebar()->width(), 220);
    EXPECT_FALSE(full.shows("sidebar.expand"));
    EXPECT_TRUE(full.shows("sidebar.workspace"));
    EXPECT_TRUE(full.shows("sidebar.modelStatus"));
    EXPECT_FALSE(full.harness.find("divider.sidebar")) << "no width, no divider";
    full.render("full-light");
}

// Drives the button with the keyboard alone: it takes focus as if by Tab, then Return presses it.
TEST(SidebarView, TheExpandButtonSwitchesTheRailToTheFullColumnByKeyboard) {
    SidebarScene scene(SizeClass::m);
    QQuickItem* expand = scene.item("sidebar.expand");
    expand->forceActiveFocus(Qt::TabFocusReason);
    scene.harness.key(Qt::Key_Return);
    scene.settle();
    // The mode is asked for class m, the class the scene runs in: the button changes how that
    // class is shown, not the class itself.
    EXPECT_EQ(layoutOf(*scene.testing).sidebarMode(SizeClass::m), Model::SidebarMode::full);
    EXPECT_EQ(scene.sidebar()->width(), 220);
}

// The column turned between rail and full under the keys gives them to
// the control of the same name in the new column, else to its first stop,
// with the ring the keys show; never to a control that hid or went.
TEST(SidebarView, TogglingTheColumnKeepsTheKeysOnAShownControl) {
    // `focused` holds the keys before the switch and `after` is the object name expected to hold
    // them afterwards. The size class decides the direction: m starts as the rail, l as the full
    // column.
    struct Case {
        const char* name;
        SizeClass sizeClass;
        const char* focused;
        const char* after;
    };
    // Covers both rules in both directions. "sidebar.ask" exists in both columns and keeps the
    // keys; "sidebar.expand" has no twin in the full column, so they go to its first stop,
    // "sidebar.home", and from "sidebar.workspace" they go to the rail's first stop,
    // "sidebar.expand".
    const Case cases[] = {
        {"the rail's expand button, which the full column has not", SizeClass::m, "sidebar.expand",
         "sidebar.home"},
        {"a row both columns have", SizeClass::m, "sidebar.ask", "sidebar.ask"},
        {"Settings, from the card to the rail's foot", SizeClass::l, "sidebar.settings",
         "sidebar.settings"},
        {"the library header, which the rail has not", SizeClass::l, "sidebar.workspace",
         "sidebar.expand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidebarScene scene(c.sizeClass);
        // An item has active focus only while its window is active, so without this the check
        // below could fail before anything was toggled.
        scene.harness.window()->requestActivate();
        QQuickItem* before = scene.item(c.focused);
        ASSERT_NE(before, nullptr);
        ASSERT_TRUE(before->isVisible());
        before->forceActiveFocus(Qt::TabFocusReason);
        scene.settle();
        ASSERT_TRUE(before->hasActiveFocus());

        // Toggled through the model and not by a click or key, so no input event moves the focus
        // and what is seen afterwards is the sidebar's own doing.
        layoutOf(*scene.testing).toggleSidebar(c.sizeClass);
        scene.settle();
        // Asked from the window again, since `before` may have been destroyed with its column and
        // must not be touched after the toggle.
        QQuickItem* now = scene.harness.window()->activeFocusItem();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->objectName().toStdString(), c.after);
        EXPECT_TRUE(now->isVisible());
        // The keys arrived by Tab, so the ring must come along; focus without a ring would leave a
        // keyboard user lost.
        EXPECT_TRUE(Testing::showsFocusRing(now));
    }
}

TEST(SidebarView, TheWayBackToTheRecordingShowsOnlyWhileOneRuns) {
    SidebarScene scene;
    EXPECT_FALSE(scene.shows("sidebar.live"));
    scene.testing.live->start();
    // 75 seconds are one minute and 15 seconds, read as "01:15"; the next second gives "01:16".
    scene.testing.live->setElapsedSeconds(75);
    scene.settle();
    ASSERT_TRUE(scene.shows("sidebar.live"));
    // The interface is kept while the clock moves on, so the new description must come from the
    // same row and not from a rebuilt one.
    QAccessibleInterface* live = scene.accessible("sidebar.live");
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->text(QAccessible::Name), "Live, recording");
    EXPECT_EQ(live->text(QAccessible::Description), "01:15");
    // Recording alone does not select the row; it becomes selected once the live screen is open,
    // as checked further down.
    EXPECT_FALSE(live->state().selected);
    // The clock moves on in the description; the name stays.
    scene.testing.live->setElapsedSeconds(76);
    scene.settle();
    EXPECT_EQ(live->text(QAccessible::Name), "Live, recording");
    EXPECT_EQ(live->text(QAccessible::Description), "01:16");

    scene.item("sidebar.live")->forceActiveFocus(Qt::TabFocusReason);
    scene.harness.key(Qt::Key_Return);
    scene.settle();
    EXPECT_EQ(navigationOf(*scene.testing).screen.get().kind, Screen::Kind::live);
    EXPECT_TRUE(scene.accessible("sidebar.live")->state().selected);
    scene.render("full-live-light");

    // Pausing keeps the row, its name and the time reached, 76 seconds.
    scene.testing.live->pause();
    scene.settle();
    EXPECT_TRUE(scene.shows("sidebar.live")) << "a paused recording keeps its way back";
    EXPECT_EQ(scene.accessible("sidebar.live")->text(QAccessible::Name), "Live, recording");
    EXPECT_EQ(scene.accessible("sidebar.live")->text(QAccessible::Description), "01:16");
}

// Compares three cases: no items, one item in the full column, and the same item in the rail.
TEST(SidebarView, TheActionCountShowsOpenItemsOnlyInTheFullColumn) {
    {
        SidebarScene none;
        EXPECT_FALSE(none.shows("sidebar.actionCount"));
    }

    // Runs as the scene's seed, before the QML is loaded. The item's remaining fields keep their
    // defaults, which count as open, so the badge reads "1".
    const auto openItem = [](AppModelTesting& testing) {
        Model::ActionItem item;
        item.id = "a1";
        item.task = "Send the minutes";
        testing.store->addActionItem(item);
        // Seeding announces nothing: the store tells the lists once.
        emit testing.store->changed(Model::MeetingStore::Topic::actionItems);
    };
    {
        // The two false values are the sample store and the width; they are spelled out to reach
        // the seed. An empty store keeps the count at exactly one.
        SidebarScene full(SizeClass::l, false, false, openItem);
        ASSERT_TRUE(full.shows("sidebar.actionCount"));
        EXPECT_EQ(full.item("sidebar.actionCount")->property("text").toString(), "1");
    }

    SidebarScene rail(SizeClass::m, false, false, openItem);
    EXPECT_FALSE(rail.shows("sidebar.actionCount"));
    // Nor is it made there, as the rows' titles are not.
    EXPECT_EQ(rail.harness.findItem(QStringLiteral("sidebar.actionCount")), nullptr);
}

TEST(SidebarView, CollapsingTheLibraryHidesOnlyPeopleTemplatesAndGlossary) {
    SidebarScene scene;
    for (const char* row : {"sidebar.people", "sidebar.templates", "sidebar.glossary"})
        EXPECT_TRUE(scene.shows(row)) << row;
    EXPECT_EQ(scene.accessible("sidebar.workspace")->text(QAccessible::Description), "Expanded");

    // The header itself is the fold control, and its description tells a screen reader the state:
    // "Expanded" before Return, "Collapsed" after.
    scene.item("sidebar.workspace")->forceActiveFocus(Qt::TabFocusReason);
    scene.harness.key(Qt::Key_Return);
    scene.settle();
    EXPECT_FALSE(navigationOf(*scene.testing).workspaceExpanded.get());
    for (const char* row : {"sidebar.people", "sidebar.templates", "sidebar.glossary"})
        EXPECT_FALSE(scene.shows(row)) << row;
    // These rows stand outside the fold, so hiding them along with the library would cut off the
    // main screens.
    for (const char* row : {"sidebar.home", "sidebar.meetings", "sidebar.ask", "sidebar.actions"})
        EXPECT_TRUE(scene.shows(row)) << row;
    EXPECT_EQ(scene.accessible("sidebar.workspace")->text(QAccessible::Description), "Collapsed");
}

TEST(SidebarView, SmartWorkspacesComeFromTheModelInOrderAndFollowTheChosenFolder) {
    {
        SidebarScene empty;
        EXPECT_EQ(empty.harness.find("sidebar.folder.today"), nullptr);
        // The heading stands without meetings.
        bool heading = false;
        // The heading is searched by its text. Items without a `text` property give an invalid
        // value that turns into an empty string, so they pass through harmlessly.
        for (QQuickItem* child : empty.sidebar()->findChildren<QQuickItem*>()) {
            if (child->property("text").toString() == "Smart Workspaces" && child->isVisible())
                heading = true;
        }
        EXPECT_TRUE(heading);
    }

    SidebarScene sample(SizeClass::l, true);
    // An object name is "sidebar.folder." plus the folder's id, taken as it is: ids may hold a
    // colon and spaces, as "template:Requirement workshop" does. The label can differ from the id,
    // here "Workshops".
    const std::vector<std::pair<QString, QString>> rows = {
        {"sidebar.folder.today", "Today, 2 meetings"},
        {"sidebar.folder.week", "This Week, 5 meetings"},
        {"sidebar.folder.starred", "Starred, 2 meetings"},
        {"sidebar.folder.template:Requirement workshop", "Workshops, 3 meetings"},
        {"sidebar.folder.tag:loan-app", "#loan-app, 2 meetings"},
    };
    // Starts below zero so that a first row at y 0 would still count as lower. Each row must then
    // be strictly below the one before, which proves the order on screen and not just in the list.
    double lastY = -1;
    for (const auto& [id, name] : rows) {
        SCOPED_TRACE(id.toStdString());
        QQuickItem* row = sample.item(id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(sample.accessible(id)->text(QAccessible::Name), name);
        // Measured in the scene, since y alone is relative to a parent and rows need not share
        // one.
        const double y = row->mapToScene(QPointF()).y();
        EXPECT_GT(y, lastY);
        lastY = y;
        EXPECT_FALSE(sample.accessible(id)->state().selected);
    }
    sample.render("full-sample-light");

    // Chosen by keyboard: the meetings screen with the folder, all workspaces.
    sample.item("sidebar.folder.starred")->forceActiveFocus(Qt::TabFocusReason);
    sample.harness.key(Qt::Key_Return);
    sample.settle();
    EXPECT_EQ(navigationOf(*sample.testing).screen.get().kind, Screen::Kind::meetings);
    // Fatal, because the next line reads through the optional and must not do so when no folder is
    // set.
    ASSERT_TRUE(libraryOf(*sample.testing).meetingsFolder.get().has_value());
    EXPECT_EQ(libraryOf(*sample.testing).meetingsFolder.get()->id(), "starred");
    EXPECT_TRUE(sample.accessible("sidebar.folder.starred")->state().selected);
    EXPECT_FALSE(sample.accessible("sidebar.folder.today")->state().selected);

    // Meetings clears the folder; off the meetings screen none is chosen.
    sample.harness.click(sample.item("sidebar.meetings"));
    sample.settle();
    EXPECT_FALSE(libraryOf(*sample.testing).meetingsFolder.get().has_value());
    EXPECT_FALSE(sample.accessible("sidebar.folder.starred")->state().selected);
}

TEST(SidebarView, RowSelectionFollowsTheScreensSection) {
    SidebarScene scene;
    // A screen and the one row that should be lit for it. Several of these screens have no row of
    // their own: a meeting's detail lights Meetings, the template editor lights Templates.
    struct Case {
        Screen screen;
        const char* selected;  // nullptr: none
    };
    const Case cases[] = {
        {Screen::detail("m1", Model::DetailTab::summary), "sidebar.meetings"},
        {Screen{.kind = Screen::Kind::templateEditor}, "sidebar.templates"},
        {Screen{.kind = Screen::Kind::onboarding}, "sidebar.home"},
        {Screen::people("me"), "sidebar.people"},
        {Screen{.kind = Screen::Kind::settings}, nullptr},
    };
    const char* rows[] = {"sidebar.home",    "sidebar.meetings", "sidebar.ask",
                          "sidebar.actions", "sidebar.people",   "sidebar.templates",
                          "sidebar.glossary"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected ? c.selected : "none");
        // One scene walks through all the screens in turn, so a row lit for one screen must also
        // go dark for the next.
        navigationOf(*scene.testing).go(c.screen);
        scene.settle();
        for (const char* row : rows) {
            // The null test comes first, since a std::string cannot be compared with a null
            // pointer. Comparing as strings checks the letters and not the addresses of the
            // literals.
            const bool expected = c.selected && std::string(row) == c.selected;
            EXPECT_EQ(scene.accessible(row)->state().selected, expected) << row;
        }
    }
}

// Qt 6.4 runs no press action of a button by itself: through the
// accessible interface each row takes its click's path, once.
TEST(SidebarView, AScreenReadersPressRunsARowsClickOnce) {
    SidebarScene scene(SizeClass::l, true);
    // Presses a row through accessibility and counts its clicks. A fatal failure inside leaves
    // just this lambda, and the checks after the call still run.
    const auto press = [&scene](const QString& name) {
        // The string form of the signal is used because the row is held as a plain QQuickItem,
        // whose C++ type declares no `clicked`. The spy must exist before the press, or the click
        // would go uncounted.
        QSignalSpy clicks(scene.item(name), SIGNAL(clicked()));
        ASSERT_TRUE(Testing::pressAccessibly(scene.item(name))) << name.toStdString();
        scene.settle();
        EXPECT_EQ(clicks.count(), 1) << name.toStdString();
    };
    const auto& navigation = navigationOf(*scene.testing);
    const auto& library = libraryOf(*scene.testing);

    press(QStringLiteral("sidebar.folder.starred"));
    EXPECT_EQ(navigation.screen.get().kind, Screen::Kind::meetings);
    ASSERT_TRUE(library.meetingsFolder.get().has_value());
    EXPECT_EQ(library.meetingsFolder.get()->id(), "starred");
    press(QStringLiteral("sidebar.ask"));
    EXPECT_EQ(navigation.screen.get().kind, Screen::Kind::ask);
    // Meetings opens the whole library, the workspace let go.
    press(QStringLiteral("sidebar.meetings"));
    EXPECT_EQ(navigation.screen.get().kind, Screen::Kind::meetings);
    EXPECT_FALSE(library.meetingsFolder.get().has_value());
    // The library's header folds: a second run would unfold it.
    press(QStringLiteral("sidebar.workspace"));
    EXPECT_FALSE(navigation.workspaceExpanded.get());
    EXPECT_FALSE(scene.shows("sidebar.people"));
}

TEST(SidebarView, TheDividerExistsOnlyWithAWidth) {
    // The third argument gives the column a width of 240, which it must take exactly. The first
    // test holds the other half of the rule: with NaN there is no divider.
    SidebarScene sized(SizeClass::l, false, true);
    EXPECT_EQ(sized.sidebar()->width(), 240);
    EXPECT_NE(sized.harness.find("divider.sidebar"), nullptr);
}

TEST(SidebarView, TheCardShowsTheMeterOnlySignedInWithFigures) {
    SidebarScene scene;
    // The figures come before the sign-in to show that they do not bring up the meter by
    // themselves. Of 20,000 tokens, less 7,500, 12,500 remain. The reset is counted from the kit's
    // own clock, so "2d 5h" does not drift while the test runs.
    scene.testing.account->setUsage(
        Model::AccountUsage::make("Pro", std::nullopt, 20'000, 7'500,
                                  scene.testing.wallTime + 2 * 86'400 + 5 * 3'600, 12'500, 0));
    scene.settle();
    EXPECT_FALSE(scene.shows("sidebar.tokenUsage")) << "signed out";

    scene.testing.account->setAccountState(AccountState::signedIn("Ana", "ana@example.com"));
    scene.settle();
    ASSERT_TRUE(scene.shows("sidebar.tokenUsage"));
    EXPECT_EQ(scene.item("sidebar.tokensLeft")->property("text").toString(), "12.5k left");
    EXPECT_EQ(scene.item("sidebar.tokenReset")->property("text").toString(),
              "Weekly tokens reset in 2d 5h");
    QQuickItem* fill = scene.item("sidebar.tokenFill");
    QQuickItem* track = fill->parentItem();
    // 12,500 of 20,000 is 0.625. The fill is measured against its parent, so the check holds for
    // whatever width the card gives the track.
    EXPECT_DOUBLE_EQ(fill->width(), track->width() * 0.625);
    QAccessibleInterface* meter = scene.accessible("sidebar.tokenUsage");
    EXPECT_EQ(meter->text(QAccessible::Name), "Tokens left");
    // The visible text shortens the number to "12.5k", while a screen reader gets it in full along
    // with the week's total and the reset.
    EXPECT_EQ(meter->text(QAccessible::Description),
              "12500 tokens, 12500 of 20000 this week, resets in 2d 5h");
    scene.render("full-signed-in-light");
    scene.harness.setEnvironment(dark());
    scene.settle();
    scene.render("full-signed-in-dark");

    scene.testing.account->setAccountState(AccountState::signedOut());
    scene.settle();
    EXPECT_FALSE(scene.shows("sidebar.tokenUsage"));
}

TEST(SidebarView, TheCardOffersAnUpdateOnlyWhenThisCopyCanInstallIt) {
    SidebarScene scene;
    EXPECT_FALSE(scene.shows("sidebar.update"));
    scene.testing.updater->setStatus(Model::AppUpdateStatus::available("2.1", 60));
    scene.settle();
    EXPECT_TRUE(scene.shows("sidebar.update"));
    scene.render("full-update-light");
    // The update is still available here; the reason against installing is enough to take the
    // offer away.
    scene.testing.updater->setInstallBlockedReason("Installed by the package manager");
    scene.settle();
    EXPECT_FALSE(scene.shows("sidebar.update"));

    // Settings has to stay usable from the card after the update row has gone.
    scene.harness.click(scene.item("sidebar.settings"));
    scene.settle();
    EXPECT_EQ(navigationOf(*scene.testing).screen.get().kind, Screen::Kind::settings);
}

// The rows read a context property that has the same name as this constant; it must be in place
// before the scene loads.
constexpr const char* folderRows = R"(
    import QtQuick
    import Orvo.App
    Column {
        width: 200
        height: 220
        FolderRow { objectName: "one"; width: 200; folder: folderRows[0] }
        FolderRow { objectName: "none"; width: 200; folder: folderRows[1] }
        FolderRow { objectName: "chosen"; width: 200; selected: true; folder: folderRows[2] }
    })";

// Picked for the edge cases: a count of 1 takes the singular, 0 the plural, and the third has a
// large count beside a label too long for a 200 pixel row.
const QList<SmartFolderFace> folderRowFaces{
    {"starred", "Starred", 1, "star"},
    {"today", "Today", 0, "today"},
    {"tag:x", "#a-very-long-tag-that-cannot-fit-the-row", 12345, "sell"},
};

// Takes the colour of the background's first child item, so that child must stay the one that
// paints the fill. Nothing is checked on the way: a row without a background or without children
// would crash here.
QColor fillOf(QQuickItem* row) {
    return row->property("background")
        .value<QQuickItem*>()
        ->childItems()
        .front()
        ->property("color")
        .value<QColor>();
}

TEST(FolderRow, ItReadsTheCountInWordsKeepsTheChosenFillAndElidesALongLabel) {
    Testing::QmlHarness harness;
    // Set before loading, because the rows index into the list as they are created.
    harness.engine().rootContext()->setContextProperty("folderRows",
                                                       QVariant::fromValue(folderRowFaces));
    ASSERT_NE(harness.loadInline(folderRows), nullptr);
    auto name = [&](const char* row) {
        return QAccessible::queryAccessibleInterface(harness.findItem(row))
            ->text(QAccessible::Name);
    };
    EXPECT_EQ(name("one"), "Starred, 1 meeting");
    EXPECT_EQ(name("none"), "Today, 0 meetings");
    EXPECT_EQ(name("chosen"), "#a-very-long-tag-that-cannot-fit-the-row, 12345 meetings");

    QQuickItem* chosen = harness.findItem("chosen");
    QQuickItem* plain = harness.findItem("none");
    // Hands the window a mouse move at a scene position, with no button held, then settles so that
    // the hover state and the colours have caught up. The real pointer is not moved.
    auto moveTo = [&](QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, harness.window()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QGuiApplication::sendEvent(harness.window(), &move);
        harness.settle();
    };
    moveTo(QPointF(199, 200));  // below every row
    // Taken with the pointer away from the rows, so it is the selected fill alone and can serve as
    // the measure for the hover checks.
    const QColor chosenFill = fillOf(chosen);
    EXPECT_GT(chosenFill.alphaF(), 0);
    EXPECT_EQ(fillOf(plain).alpha(), 0);

    // Hovering the chosen row keeps its fill; hovering another washes it lighter.
    auto hover = [&](QQuickItem* row) {
        moveTo(row->mapToScene(QPointF(row->width() / 2, row->height() / 2)));
    };
    hover(chosen);
    // Compared as a whole colour: any hover wash added on top of the selection would show up here.
    EXPECT_EQ(fillOf(chosen), chosenFill);
    hover(plain);
    EXPECT_GT(fillOf(plain).alphaF(), 0);
    // Strictly between clear and the chosen fill, so a hovered row is never mistaken for the
    // selected one.
    EXPECT_LT(fillOf(plain).alphaF(), chosenFill.alphaF());

    auto* label = chosen->property("labelText").value<QQuickItem*>();
    EXPECT_TRUE(label->property("truncated").toBool());
    // The label's right edge, put into the row's coordinates. Being truncated is not enough, as a
    // shortened label could still run past the row.
    EXPECT_LE(label->mapToItem(chosen, QPointF(label->width(), 0)).x(), chosen->width());
}

}  // namespace
}  // namespace OrvoUI::App
