// The root view on the bridge with stand-in screens, sheets and consent
// card: what fills the window first, the width class it writes, the toast
// over every content but the end-of-meeting sheet, one sheet per kind at its
// padding with its payload and the scrim that closes it, one screen view
// per case kept across payload changes, the hidden sidebar's control group
// and floating sidebar, the consent card over an inert window, and the
// window manager's edges and buttons left to it (the app's own routes are in
// RootViewRoutesTests.cpp). Renders are written for looking at when
// ORVO_ROOT_RENDERS names a folder.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/App/Window/RootLayout.h"
#include "OrvoUI/DesignSystem/Components/TooltipGate.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "OrvoUI/Testing/WindowActionsLog.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::AccountState;
using Model::Screen;
using Model::SheetKind;
using Model::SizeClass;
using Model::ContractKit::AppModelTesting;
using Model::ContractKit::ChangeCounter;

const char* const screenNames[] = {
    "home",   "live",      "meetings",       "detail",   "search",     "ask",     "actions",
    "people", "templates", "templateEditor", "glossary", "onboarding", "settings"};
const char* const sheetNames[] = {"endOfMeeting",       "newFolder",     "renameFolder",
                                  "deleteFolder",       "glossaryTerm",  "export",
                                  "deleteAudio",        "deleteMeeting", "palette",
                                  "newRecordingFolder", "signIn",        "glossaryImport"};

// The scene: the root view filling an item of the given size, every screen
// and sheet a stand-in that counts its builds, the consent card a stand-in
// over the whole window. The home stand-in holds a button that counts
// clicks, and a button with a menu whose second entry opens the export
// sheet; every screen stand-in reports the toolbar inset it is given. In
// `in_window`, the item is the content of an ApplicationWindow of its size,
// as in the app: a popup that closes gives the focus back to such a
// window's content, which the root item of a bare view cannot take back.
QByteArray rootScene(int width, int height, bool stand_ins, bool in_window = false) {
    QByteArray screens;
    QByteArray sheets;
    QByteArray components;
    for (const char* name : screenNames) {
        screens += QByteArray("\"") + name + "\": scene.screen_" + name + ", ";
        components += QByteArray("property Component screen_") + name +
                      ": Component { StandInScreen { name: \"" + name + "\" } }\n";
    }
    for (const char* name : sheetNames) {
        sheets += QByteArray("\"") + name + "\": scene.sheet_" + name + ", ";
        components += QByteArray("property Component sheet_") + name +
                      ": Component { StandInSheet { name: \"" + name + "\" } }\n";
    }
    QByteArray qml = R"(
        import QtQuick
        import QtQuick.Controls.Basic
        import Orvo.App
        import Orvo.DesignSystem
        Item {
            id: scene
            width: WIDTH; height: HEIGHT
            property var builds: ({})
            property int underClicks: 0
            readonly property alias view: view
            function built(name) {
                const counts = scene.builds;
                counts[name] = (counts[name] ?? 0) + 1;
                scene.builds = counts;
            }
            component StandInScreen: Rectangle {
                id: standInScreen
                required property string name
                property screen screen
                // What a view that shows its own title gives its panel.
                property string screenTitle
                readonly property real inset: Chrome.toolbarLeadingInset
                objectName: "standIn." + standInScreen.name
                color: Tok.win
                Component.onCompleted: scene.built(standInScreen.name)
                Button {
                    objectName: "standIn.under." + standInScreen.name
                    anchors.centerIn: parent
                    text: "Under"
                    Accessible.name: "Under"
                    onClicked: scene.underClicks++
                }
                Button {
                    id: menuButton
                    objectName: "standIn.menuButton." + standInScreen.name
                    x: 40; y: 40
                    text: "Menu"
                    Accessible.name: "Menu"
                    onClicked: standInMenu.popup(menuButton, 0, menuButton.height)
                }
                Menu {
                    id: standInMenu
                    objectName: "standIn.menu." + standInScreen.name
                    MenuItem { text: "Nothing" }
                    MenuItem {
                        text: "Export…"
                        onTriggered: AppBridge.navigation.openSheet(AppEnums.Sheet.Export)
                    }
                }
            }
            component StandInSheet: Rectangle {
                id: standInSheet
                required property string name
                required property sheetKind sheet
                objectName: "standIn.sheet." + standInSheet.name
                width: 360; height: 180; radius: 12
                color: Tok.pop
                border.color: Tok.border
                Component.onCompleted: scene.built("sheet." + standInSheet.name)
                Text {
                    anchors.centerIn: parent
                    text: standInSheet.name
                    textFormat: Text.PlainText
                    color: Tok.t1
                }
            }
            COMPONENTS
            property Component card: Component {
                Rectangle {
                    id: card
                    required property aiAccessRequest request
                    objectName: "standIn.card"
                    color: "transparent"
                    Accessible.role: Accessible.Dialog
                    Accessible.name: "Consent " + card.request.id
                    Component.onCompleted: scene.built("card")
                    Rectangle {
                        anchors.centerIn: parent
                        width: 200; height: 120
                        color: Tok.pop
                    }
                }
            }
            RootView {
                id: view
                anchors.fill: parent
                ROUTES
            }
        })";
    if (in_window) {
        qml.insert(qml.indexOf("Item {"),
                   "ApplicationWindow {\n visible: true; width: WIDTH; height: HEIGHT\n"
                   " readonly property Item scene: scene\n");
        qml.append("\n}");
    }
    qml.replace("WIDTH", QByteArray::number(width));
    qml.replace("HEIGHT", QByteArray::number(height));
    qml.replace("COMPONENTS", stand_ins ? components : QByteArray());
    qml.replace("ROUTES", stand_ins
                              ? "routes: RootRoutes { screens: ({" + screens + "}); sheets: ({" +
                                    sheets + "}); consentCard: scene.card }"
                              : QByteArray());
    return qml;
}

struct RootScene {
    explicit RootScene(int width = 1440, int height = 880, bool standIns = true,
                       const std::function<void(AppModelTesting&)>& seed = {},
                       const DesignSystem::EnvironmentOverrides& environment = still(),
                       bool launching = false, bool inWindow = false)
        : testing(AppModelTesting::Options{}) {
        if (seed) seed(testing);
        bridge.setLaunching(launching);
        harness.setEnvironment(environment);
        AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(rootScene(width, height, standIns, inWindow));
        if (inWindow && root) root = root->property("scene").value<QObject*>();
        EXPECT_NE(root, nullptr);
        settle();
    }

    static DesignSystem::EnvironmentOverrides still() {
        DesignSystem::EnvironmentOverrides overrides = Testing::QmlHarness::fixedEnvironment();
        overrides.staticMotion = true;
        return overrides;
    }

    // As the event loop would: layers taken away are deleted, too.
    void settle() {
        testing.executor.drain();
        harness.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testing.executor.drain();
        harness.settle();
    }

    // The shown item of that name: a view being replaced lingers until it
    // is deleted, hidden.
    QQuickItem* item(const QString& name) const {
        QQuickItem* found = nullptr;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (found || !at->isVisible()) return;
            if (at->objectName() == name) {
                found = at;
                return;
            }
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(harness.window()->contentItem());
        return found;
    }
    bool shows(const QString& name) const {
        QQuickItem* found = item(name);
        if (!found) return false;
        for (QQuickItem* at = found; at; at = at->parentItem())
            if (!at->isVisible() || at->opacity() == 0) return false;
        return true;
    }
    // The items of that name now shown in the window.
    int count(const QString& name) const {
        int found = 0;
        QQuickItem* top = harness.window()->contentItem();
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (!at->isVisible()) return;
            if (at->objectName() == name) ++found;
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(top);
        return found;
    }
    int builds(const QString& name) const {
        return root->property("builds").toMap().value(name).toInt();
    }
    QQuickItem* view() const { return root->property("view").value<QQuickItem*>(); }
    void resize(double width, double height) {
        auto* item = qobject_cast<QQuickItem*>(root);
        item->setSize({width, height});
        harness.window()->resize(static_cast<int>(width), static_cast<int>(height));
        settle();
    }
    // A consent request opens its card, and a frame is drawn under it.
    void openConsent(const std::string& id) {
        Model::AIAccessRequest request;
        request.id = id;
        Staging::set(aiAccessOf(*testing).aiAccessRequest, request);
        settle();
        harness.grab();
        settle();
    }
    void render(const std::string& name) {
        const char* folder = std::getenv("ORVO_ROOT_RENDERS");
        if (!folder) return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        harness.grab().save(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) +
                            ".png");
    }

    AppModelTesting testing;
    Testing::QmlHarness harness;
    AppBridge bridge{testing.model};
    QObject* root = nullptr;
};

void gateWithSignIn(AppModelTesting& testing) {
    Staging::set(serviceOf(*testing).requiresAccount, true);
    testing.account->setAccountState(AccountState::signedOut());
}

TEST(RootView, GateWinsOverSettingsOverOnboardingOverTheFrame) {
    struct Case {
        bool gated;
        Screen::Kind screen;
        const char* shown;
    };
    const Case cases[] = {
        {true, Screen::Kind::settings, "screen.accountGate"},
        {true, Screen::Kind::home, "screen.accountGate"},
        {false, Screen::Kind::settings, "screen.settings"},
        {false, Screen::Kind::onboarding, "screen.onboarding"},
        {false, Screen::Kind::meetings, "screen.meetings"},
    };
    const std::vector<QString> all = {"screen.accountGate", "screen.settings", "screen.onboarding",
                                      "screen.meetings"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        RootScene scene(1440, 880, true, [&](AppModelTesting& testing) {
            if (c.gated) gateWithSignIn(testing);
            Staging::set(navigationOf(*testing).screen, Screen{c.screen});
        });
        for (const QString& name : all)
            EXPECT_EQ(scene.count(name), name == c.shown ? 1 : 0) << name.toStdString();
        // Only the frame has a sidebar and a title strip.
        const bool frame = std::string(c.shown) == "screen.meetings";
        EXPECT_EQ(scene.shows("sidebar"), frame);
        EXPECT_EQ(scene.shows("root.titleStrip"), frame);
    }
}

TEST(RootView, WritesTheWidthClassOnlyWhenItChangesAndDropsTheOverlayPastS) {
    RootScene scene(760, 820);
    EXPECT_EQ(layoutOf(*scene.testing).sizeClass.get(), SizeClass::s);
    Staging::set(layoutOf(*scene.testing).sidebarOverlay, true);
    scene.settle();
    EXPECT_TRUE(scene.shows("root.floatingSidebar"));

    ChangeCounter<Model::AppModel> changes(*scene.testing.model);
    scene.resize(800, 820);
    scene.resize(959, 700);
    EXPECT_EQ(changes.of(Model::AppModelLayoutTopic::sizeClass), 0u);
    EXPECT_TRUE(layoutOf(*scene.testing).sidebarOverlay.get());

    scene.resize(960, 700);
    EXPECT_EQ(changes.of(Model::AppModelLayoutTopic::sizeClass), 1u);
    EXPECT_EQ(layoutOf(*scene.testing).sizeClass.get(), SizeClass::m);
    EXPECT_FALSE(layoutOf(*scene.testing).sidebarOverlay.get());
    EXPECT_FALSE(scene.shows("root.floatingSidebar"));
    // Narrowing again does not bring the floating sidebar back.
    scene.resize(900, 700);
    EXPECT_EQ(changes.of(Model::AppModelLayoutTopic::sizeClass), 2u);
    EXPECT_FALSE(scene.shows("root.floatingSidebar"));
    EXPECT_FALSE(scene.shows("root.sidebarScrim"));
}

TEST(RootView, ToastShowsOverSettingsAndTheGateButNotUnderTheEndOfMeetingSheet) {
    {
        RootScene settings(1440, 880, true, [](AppModelTesting& testing) {
            Staging::set(navigationOf(*testing).screen, Screen{Screen::Kind::settings});
            Staging::set(navigationOf(*testing).sheet, SheetKind::of(SheetKind::Kind::palette));
        });
        toastsOf(*settings.testing).showToast("Saved");
        settings.settle();
        EXPECT_TRUE(settings.shows("toast"));
        // No sheet over settings.
        EXPECT_EQ(settings.count("standIn.sheet.palette"), 0);
        EXPECT_FALSE(settings.shows("root.sheetScrim"));
    }
    {
        RootScene gate(1440, 880, true, gateWithSignIn);
        toastsOf(*gate.testing).showToast("Deleted", [] {});
        gate.settle();
        EXPECT_TRUE(gate.shows("screen.accountGate"));
        EXPECT_TRUE(gate.shows("toast"));
        EXPECT_TRUE(gate.shows("toast.undo"));
    }
    RootScene frame;
    toastsOf(*frame.testing).showToast("Moved to “Work”");
    frame.settle();
    EXPECT_TRUE(frame.shows("toast"));
    EXPECT_FALSE(frame.shows("toast.undo"));
    Staging::set(navigationOf(*frame.testing).sheet, SheetKind::endOfMeeting(0));
    frame.settle();
    EXPECT_FALSE(frame.shows("toast"));
    Staging::set(navigationOf(*frame.testing).sheet, std::nullopt);
    frame.settle();
    EXPECT_TRUE(frame.shows("toast"));
    // Under any other sheet the toast stays.
    Staging::set(navigationOf(*frame.testing).sheet, SheetKind::of(SheetKind::Kind::palette));
    frame.settle();
    EXPECT_TRUE(frame.shows("toast"));
}

TEST(RootView, EverySheetKindGivesOneViewAtItsPaddingOverTheContent) {
    struct Case {
        SheetKind sheet;
        const char* name;
        double top;  // the stand-in's top in the window
    };
    const Case cases[] = {
        {SheetKind::endOfMeeting(1), "endOfMeeting", 0},
        {SheetKind::newFolder("m1"), "newFolder", 130},
        {SheetKind::renameFolder("f1"), "renameFolder", 130},
        {SheetKind::deleteFolder("f1"), "deleteFolder", 150},
        {SheetKind::glossaryTerm("API"), "glossaryTerm", 110},
        {SheetKind::exportMeeting("m1"), "export", 0},
        {SheetKind::deleteAudio("m2"), "deleteAudio", 150},
        {SheetKind::deleteMeeting("m3"), "deleteMeeting", 150},
        {SheetKind::of(SheetKind::Kind::palette), "palette", 70},
        {SheetKind::of(SheetKind::Kind::newRecordingFolder), "newRecordingFolder", 130},
        {SheetKind::of(SheetKind::Kind::signIn), "signIn", 110},
        {SheetKind::of(SheetKind::Kind::glossaryImport), "glossaryImport", 60},
    };
    // Class l: the docked sidebar is 220 wide, so the card centres over the
    // 1220 points right of it.
    RootScene scene(1440, 880);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Staging::set(navigationOf(*scene.testing).sheet, c.sheet);
        scene.settle();
        const QString name = QStringLiteral("standIn.sheet.") + c.name;
        int shownSheets = 0;
        for (const char* other : sheetNames)
            shownSheets += scene.count(QStringLiteral("standIn.sheet.") + other);
        EXPECT_EQ(shownSheets, 1);
        QQuickItem* view = scene.item(name);
        ASSERT_NE(view, nullptr);
        const QPointF at = view->mapToScene({0, 0});
        EXPECT_EQ(at.y(), c.top);
        EXPECT_EQ(at.x(), 220 + (1220 - 360) / 2);
        const auto payload = view->property("sheet").value<App::SheetKind>();
        EXPECT_EQ(payload.value(), c.sheet);
        EXPECT_TRUE(scene.shows("root.sheetScrim"));
    }
    // A confirmation carries the meeting it was opened for.
    Staging::set(navigationOf(*scene.testing).sheet, SheetKind::deleteMeeting("m3"));
    scene.settle();
    EXPECT_EQ(
        scene.item("standIn.sheet.deleteMeeting")->property("sheet").value<App::SheetKind>().id(),
        "m3");
}

TEST(RootView, ScrimClickClosesEverySheetButTheEndOfMeetingOne) {
    RootScene scene(1440, 880);
    QQuickWindow* window = scene.harness.window();
    const QPoint outside(1400, 800);
    for (const SheetKind& sheet :
         {SheetKind::of(SheetKind::Kind::palette), SheetKind::deleteMeeting("m1"),
          SheetKind::newFolder(std::nullopt), SheetKind::endOfMeeting(0)}) {
        SCOPED_TRACE(std::string(sheetName(sheet.kind)));
        Staging::set(navigationOf(*scene.testing).sheet, sheet);
        scene.settle();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, outside);
        scene.settle();
        if (sheet.kind == SheetKind::Kind::endOfMeeting) {
            EXPECT_EQ(navigationOf(*scene.testing).sheet.get(), sheet);
        } else {
            EXPECT_EQ(navigationOf(*scene.testing).sheet.get(), std::nullopt);
        }
    }
    EXPECT_EQ(scene.root->property("underClicks").toInt(), 0);
}

// A sheet's view that has the focus when its layer is taken away leaves
// the window's focus on what the window still holds, not on the view that is
// deleted with the layer (and that the next sheet's focus would then read).
TEST(RootView, ClosingASheetTakesItsFocusAwayWithIt) {
    RootScene scene(1440, 880);
    QQuickWindow* window = scene.harness.window();
    for (const SheetKind& sheet :
         {SheetKind::deleteMeeting("m1"), SheetKind::of(SheetKind::Kind::palette)}) {
        SCOPED_TRACE(std::string(sheetName(sheet.kind)));
        Staging::set(navigationOf(*scene.testing).sheet, sheet);
        scene.settle();
        QQuickItem* view = scene.item(QStringLiteral("standIn.sheet.") +
                                      QString::fromStdString(std::string(sheetName(sheet.kind))));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->hasActiveFocus());
        Staging::set(navigationOf(*scene.testing).sheet, std::nullopt);
        // The layer is released but not yet deleted.
        EXPECT_FALSE(view->hasActiveFocus());
        QQuickItem* focused = window->activeFocusItem();
        if (focused) {
            EXPECT_EQ(focused->window(), window);
        }
        scene.settle();
    }
}

// Closing a sheet gives the focus back, ring shown, to what had it when the
// sheet opened, so that the next Tab goes on from there rather than from the
// window's first stop; an opener hidden meanwhile is not given it.
TEST(RootView, ClosingASheetGivesTheFocusBackToItsOpener) {
    RootScene scene(1440, 880);
    QQuickItem* opener = scene.item("standIn.under.home");
    ASSERT_NE(opener, nullptr);
    struct Case {
        SheetKind sheet;
        bool hidden;
    };
    const Case cases[] = {
        {SheetKind::exportMeeting("m1"), false},
        {SheetKind::glossaryTerm("API"), false},
        {SheetKind::renameFolder("f1"), false},
        {SheetKind::deleteMeeting("m1"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sheetName(c.sheet.kind)));
        opener->setVisible(true);
        opener->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(opener->hasActiveFocus());
        Staging::set(navigationOf(*scene.testing).sheet, c.sheet);
        scene.settle();
        ASSERT_FALSE(opener->hasActiveFocus());
        if (c.hidden) opener->setVisible(false);
        Staging::set(navigationOf(*scene.testing).sheet, std::nullopt);
        scene.settle();
        EXPECT_EQ(opener->hasActiveFocus(), !c.hidden);
        if (!c.hidden) {
            EXPECT_TRUE(opener->property("visualFocus").toBool());
        }
    }
}

// A menu opened from the keys gives the focus back to its button with the
// ring shown when the keys close it, Escape or an entry run by Return, as
// they would after Tab (Qt gives it back with no key reason); a click that
// closes it leaves no ring. A sheet opened from its entry, which had the
// focus then and is gone with the menu, gives the focus back to the button.
TEST(RootView, KeysThatCloseAMenuShowTheRingOnItsButtonAndItsSheetsGiveItBack) {
    RootScene scene(1440, 880, true, {}, RootScene::still(), false, true);
    QQuickWindow* window = scene.harness.window();
    QQuickItem* button = scene.item("standIn.menuButton.home");
    ASSERT_NE(button, nullptr);
    QObject* menu = scene.harness.find("standIn.menu.home");
    ASSERT_NE(menu, nullptr);
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;  // after Space has opened the menu
        bool click;                 // a click outside closes it after the keys
        bool sheet;                 // the keys opened the export sheet, then closed
        bool ring;
    };
    const Case cases[] = {
        {"Escape", {Qt::Key_Escape}, false, false, true},
        {"an entry run by Return", {Qt::Key_Down, Qt::Key_Return}, false, false, true},
        {"a click outside", {Qt::Key_Down}, true, false, false},
        {"a sheet from an entry", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->property("visualFocus").toBool());
        scene.harness.key(Qt::Key_Space);
        scene.settle();
        ASSERT_TRUE(menu->property("opened").toBool());
        for (const Qt::Key key : c.keys) scene.harness.key(key);
        if (c.click) QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(1400, 850));
        scene.settle();
        EXPECT_FALSE(menu->property("visible").toBool());
        if (c.sheet) {
            ASSERT_TRUE(scene.shows("standIn.sheet.export"));
            EXPECT_FALSE(button->hasActiveFocus());
            Staging::set(navigationOf(*scene.testing).sheet, std::nullopt);
            scene.settle();
        }
        EXPECT_TRUE(button->hasActiveFocus());
        EXPECT_EQ(button->property("visualFocus").toBool(), c.ring);
        button->setFocus(false);
    }
}

TEST(RootView, EveryScreenGivesOneViewAndPayloadChangesKeepIt) {
    RootScene scene;
    const std::pair<Screen, const char*> cases[] = {
        {Screen{Screen::Kind::home}, "home"},
        {Screen{Screen::Kind::live}, "live"},
        {Screen{Screen::Kind::meetings}, "meetings"},
        {Screen::detail("m1", Model::DetailTab::summary), "detail"},
        {Screen{Screen::Kind::search}, "search"},
        {Screen{Screen::Kind::ask}, "ask"},
        {Screen{Screen::Kind::actions}, "actions"},
        {Screen::people("p1"), "people"},
        {Screen{Screen::Kind::templates}, "templates"},
        {Screen{Screen::Kind::templateEditor}, "templateEditor"},
        {Screen{Screen::Kind::glossary}, "glossary"},
        {Screen{Screen::Kind::onboarding}, "onboarding"},
        {Screen{Screen::Kind::settings}, "settings"},
    };
    for (const auto& [screen, name] : cases) {
        SCOPED_TRACE(name);
        Staging::set(navigationOf(*scene.testing).screen, screen);
        scene.settle();
        int identified = 0;
        for (const char* other : screenNames)
            identified += scene.count(QStringLiteral("screen.") + other);
        EXPECT_EQ(identified, 1);
        EXPECT_EQ(scene.count(QStringLiteral("screen.") + name), 1);
    }

    Staging::set(navigationOf(*scene.testing).screen,
                 Screen::detail("m1", Model::DetailTab::summary));
    scene.settle();
    const int detailBuilds = scene.builds("detail");
    QQuickItem* detail = scene.item("standIn.detail");
    ASSERT_NE(detail, nullptr);
    Staging::set(navigationOf(*scene.testing).screen,
                 Screen::detail("m2", Model::DetailTab::summary));
    scene.settle();
    Staging::set(navigationOf(*scene.testing).screen,
                 Screen::detail("m2", Model::DetailTab::transcript));
    scene.settle();
    EXPECT_EQ(scene.builds("detail"), detailBuilds);
    EXPECT_EQ(scene.item("standIn.detail"), detail);
    const auto shown = detail->property("screen").value<App::Screen>();
    EXPECT_EQ(shown.value(), Screen::detail("m2", Model::DetailTab::transcript));

    Staging::set(navigationOf(*scene.testing).screen, Screen::people("p1"));
    scene.settle();
    const int peopleBuilds = scene.builds("people");
    Staging::set(navigationOf(*scene.testing).screen, Screen::people("p2"));
    scene.settle();
    EXPECT_EQ(scene.builds("people"), peopleBuilds);
    EXPECT_EQ(scene.item("standIn.people")->property("screen").value<App::Screen>().personID(),
              "p2");
    // Another case is a fresh view.
    Staging::set(navigationOf(*scene.testing).screen,
                 Screen::detail("m1", Model::DetailTab::summary));
    scene.settle();
    EXPECT_EQ(scene.builds("detail"), detailBuilds + 1);
}

// A screen's panel is announced by the title the screen shows, not by its
// identifier (which stays its objectName); a view that shows a title of its
// own, as a meeting's detail does, names its panel by it.
TEST(RootView, EachScreensPanelIsNamedByItsTitle) {
    RootScene scene;
    struct Case {
        Screen screen;
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {Screen{Screen::Kind::home}, "home", "Home"},
        {Screen{Screen::Kind::live}, "live", "Live recording"},
        {Screen{Screen::Kind::meetings}, "meetings", "Meetings"},
        {Screen::detail("m1", Model::DetailTab::summary), "detail", "Meeting"},
        {Screen{Screen::Kind::search}, "search", "Search"},
        {Screen{Screen::Kind::ask}, "ask", "Ask"},
        {Screen{Screen::Kind::actions}, "actions", "Action Items"},
        {Screen::people("p1"), "people", "People"},
        {Screen{Screen::Kind::templates}, "templates", "Templates"},
        {Screen{Screen::Kind::templateEditor}, "templateEditor", "Template"},
        {Screen{Screen::Kind::glossary}, "glossary", "Glossary"},
        {Screen{Screen::Kind::onboarding}, "onboarding", "Welcome"},
        {Screen{Screen::Kind::settings}, "settings", "Settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Staging::set(navigationOf(*scene.testing).screen, c.screen);
        scene.settle();
        QQuickItem* panel = scene.item(QStringLiteral("screen.") + c.name);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Testing::accessibleName(panel), QString::fromUtf8(c.title));
    }

    Staging::set(navigationOf(*scene.testing).screen,
                 Screen::detail("m1", Model::DetailTab::summary));
    scene.settle();
    QQuickItem* detail = scene.item("standIn.detail");
    ASSERT_NE(detail, nullptr);
    detail->setProperty("screenTitle", QStringLiteral("Weekly sync"));
    EXPECT_EQ(Testing::accessibleName(scene.item("screen.detail")), "Weekly sync");
}

// Drawn in software (as here), each frame of a cross-fade costs as much as
// the switch itself and the fade cannot run smoothly: the next screen
// stands at once, motion on or not.
TEST(RootView, ASoftwareDrawnWindowSwitchesScreensWithoutAFade) {
    RootScene scene(1440, 880, true, {}, Testing::QmlHarness::fixedEnvironment());
    ASSERT_EQ(scene.harness.window()->rendererInterface()->graphicsApi(),
              QSGRendererInterface::Software);
    for (const Screen::Kind kind : {Screen::Kind::meetings, Screen::Kind::actions}) {
        Staging::set(navigationOf(*scene.testing).screen, Screen{kind});
        scene.testing.executor.drain();
        QCoreApplication::processEvents();
        QQuickItem* shown = scene.item(QStringLiteral("screen.") +
                                       (kind == Screen::Kind::meetings ? "meetings" : "actions"));
        ASSERT_NE(shown, nullptr);
        EXPECT_DOUBLE_EQ(shown->opacity(), 1.0);
    }
}

TEST(RootView, UnregisteredScreensAreEmptyAreasWithTheirIdentifier) {
    RootScene scene(1440, 880, false);
    for (const Screen& screen :
         {Screen{Screen::Kind::home}, Screen::detail("m1", {}), Screen{Screen::Kind::settings}}) {
        Staging::set(navigationOf(*scene.testing).screen, screen);
        scene.settle();
        const QString name =
            QStringLiteral("screen.") + QString::fromUtf8(accessibilityName(screen.kind).data());
        EXPECT_TRUE(scene.shows(name)) << name.toStdString();
    }
    Staging::set(navigationOf(*scene.testing).sheet, SheetKind::of(SheetKind::Kind::palette));
    Staging::set(navigationOf(*scene.testing).screen, Screen{Screen::Kind::home});
    scene.settle();
    EXPECT_TRUE(scene.shows("root.sheetScrim"));
}

TEST(RootView, NarrowWindowHidesTheSidebarBehindTheControlGroup) {
    RootScene scene(560, 720);
    EXPECT_FALSE(scene.shows("sidebar"));
    EXPECT_TRUE(scene.shows("root.windowControls"));
    QQuickItem* controls = scene.item("root.windowControls");
    EXPECT_EQ(controls->height(), 52);
    EXPECT_EQ(controls->width(), 48);
    QQuickItem* home = scene.item("standIn.home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->property("inset").toDouble(), 50);
    EXPECT_EQ(home->width(), 560);
    EXPECT_EQ(scene.item("root.titleStrip")->x(), 0);
    EXPECT_EQ(scene.item("root.titleStrip")->width(), 560);
    QQuickItem* show = scene.item("root.showSidebar");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(show)->text(QAccessible::Name), "Show sidebar");
    EXPECT_EQ(show->property("help").toString(), "Show sidebar  Ctrl+Meta+S");

    scene.harness.click(show);
    scene.settle();
    EXPECT_TRUE(layoutOf(*scene.testing).sidebarOverlay.get());
    EXPECT_TRUE(scene.shows("root.sidebarScrim"));
    EXPECT_TRUE(scene.shows("root.floatingSidebar"));
    EXPECT_EQ(home->width(), 560);
    scene.harness.key(Qt::Key_Escape);
    scene.settle();
    EXPECT_FALSE(layoutOf(*scene.testing).sidebarOverlay.get());
    EXPECT_FALSE(scene.shows("root.floatingSidebar"));

    // From the keyboard too.
    show->forceActiveFocus(Qt::TabFocusReason);
    scene.harness.key(Qt::Key_Space);
    scene.settle();
    ASSERT_TRUE(scene.shows("root.floatingSidebar"));
    QTest::mouseClick(scene.harness.window(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
    scene.settle();
    EXPECT_FALSE(layoutOf(*scene.testing).sidebarOverlay.get());
    EXPECT_FALSE(scene.shows("root.sidebarScrim"));
    EXPECT_EQ(scene.root->property("underClicks").toInt(), 0);
}

bool within(const QQuickItem* item, const QQuickItem* ancestor) {
    for (const QQuickItem* at = item; at; at = at->parentItem())
        if (at == ancestor) return true;
    return false;
}

// The floating sidebar covers the content, so it holds the keys as a modal
// drawer does: opening it puts the focus on its first row (ring shown when
// opened from the keys), Tab and Shift+Tab go round inside it, and closing
// it gives the focus back to the control that opened it, but for a click
// outside, which leaves it where the screen keeps it. A sheet opened over
// it keeps its own focus.
TEST(RootView, TheFloatingSidebarHoldsTheKeysAndGivesThemBackOnClosing) {
    RootScene scene(560, 720);
    QQuickWindow* window = scene.harness.window();
    QQuickItem* show = scene.item("root.showSidebar");
    ASSERT_NE(show, nullptr);
    struct Case {
        const char* name;
        bool keys;  // opened from the keys, else with the pointer
        std::function<void()> close;
        const char* back;  // what has the focus once the drawer is closed
        bool ring;         // shown there
    };
    const Case cases[] = {
        {"keys, Escape", true, [&] { scene.harness.key(Qt::Key_Escape); }, "root.showSidebar",
         true},
        {"keys, the model", true,
         [&] { Staging::set(layoutOf(*scene.testing).sidebarOverlay, false); }, "root.showSidebar",
         true},
        {"pointer, Escape", false, [&] { scene.harness.key(Qt::Key_Escape); }, "root.showSidebar",
         true},
        {"pointer, scrim", false,
         [&] { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400)); },
         "standIn.under.home", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keys) {
            show->forceActiveFocus(Qt::TabFocusReason);
            scene.harness.key(Qt::Key_Space);
        } else {
            // Elsewhere first, so that the click is what focuses the button.
            scene.item("standIn.under.home")->forceActiveFocus(Qt::OtherFocusReason);
            scene.harness.click(show);
        }
        scene.settle();
        QQuickItem* drawer = scene.item("root.floatingSidebar");
        ASSERT_NE(drawer, nullptr);
        QQuickItem* first = scene.item("sidebar.home");
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(within(first, drawer));
        EXPECT_TRUE(first->hasActiveFocus());
        EXPECT_EQ(first->property("visualFocus").toBool(), c.keys);

        // Round the drawer both ways: every stop is one of its own, and
        // the walk comes back to where it started.
        for (const bool forward : {true, false}) {
            int steps = 0;
            do {
                if (forward)
                    scene.harness.key(Qt::Key_Tab);
                else
                    scene.harness.key(Qt::Key_Backtab, Qt::ShiftModifier);
                QQuickItem* at = window->activeFocusItem();
                ASSERT_TRUE(at && within(at, drawer))
                    << "step " << steps << " reached "
                    << (at ? at->objectName().toStdString() : "nothing");
            } while (!first->hasActiveFocus() && ++steps < 100);
            EXPECT_GT(steps, 1);
            EXPECT_LT(steps, 100);
        }

        c.close();
        scene.settle();
        ASSERT_FALSE(scene.shows("root.floatingSidebar"));
        QQuickItem* back = scene.item(c.back);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->hasActiveFocus());
        EXPECT_EQ(back->property("visualFocus").toBool(), c.ring);
    }
    EXPECT_EQ(scene.root->property("underClicks").toInt(), 0);

    // A sheet over the drawer keeps the focus, which comes back into the
    // drawer when the sheet closes.
    show->forceActiveFocus(Qt::TabFocusReason);
    scene.harness.key(Qt::Key_Space);
    scene.settle();
    QQuickItem* first = scene.item("sidebar.home");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->hasActiveFocus());
    Staging::set(navigationOf(*scene.testing).sheet, SheetKind::of(SheetKind::Kind::palette));
    scene.settle();
    QQuickItem* sheet = scene.item("standIn.sheet.palette");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->hasActiveFocus());
    // Escape is the sheet's, and leaves the drawer under it.
    scene.harness.key(Qt::Key_Escape);
    scene.settle();
    EXPECT_TRUE(scene.shows("root.floatingSidebar"));
    Staging::set(navigationOf(*scene.testing).sheet, std::nullopt);
    scene.settle();
    EXPECT_TRUE(first->hasActiveFocus());
}

// A click outside the floating sidebar closes it and leaves the keys with
// the screen, where the screen keeps them, not on the show button: the
// next Space does what it does on the screen and does not open the
// sidebar again, however it was opened.
TEST(RootView, AClickOutsideTheFloatingSidebarLeavesTheKeysWithTheScreen) {
    struct Case {
        const char* name;
        bool keys;        // opened from the keys, else with the pointer
        bool screenKept;  // the screen had the keys on its button before
    };
    const Case cases[] = {
        {"pointer, kept on a button", false, true},
        {"keys, kept on a button", true, true},
        {"pointer, nothing kept", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RootScene scene(560, 720);
        QQuickWindow* window = scene.harness.window();
        QQuickItem* show = scene.item("root.showSidebar");
        QQuickItem* under = scene.item("standIn.under.home");
        QQuickItem* screen = scene.item("screen.home");
        ASSERT_TRUE(show && under && screen);
        if (c.screenKept) under->forceActiveFocus(Qt::MouseFocusReason);
        if (c.keys) {
            show->forceActiveFocus(Qt::TabFocusReason);
            scene.harness.key(Qt::Key_Space);
        } else {
            scene.harness.click(show);
        }
        scene.settle();
        ASSERT_TRUE(scene.shows("root.floatingSidebar"));

        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
        scene.settle();
        ASSERT_FALSE(scene.shows("root.floatingSidebar"));
        QQuickItem* held = window->activeFocusItem();
        ASSERT_NE(held, nullptr);
        EXPECT_FALSE(show->hasActiveFocus());
        EXPECT_TRUE(within(held, screen)) << held->objectName().toStdString();
        if (c.screenKept) {
            EXPECT_EQ(held, under);
            EXPECT_FALSE(under->property("visualFocus").toBool());
        }

        scene.harness.key(Qt::Key_Space);
        scene.settle();
        EXPECT_FALSE(layoutOf(*scene.testing).sidebarOverlay.get());
        EXPECT_FALSE(scene.shows("root.floatingSidebar"));
        EXPECT_EQ(scene.root->property("underClicks").toInt(), c.screenKept ? 1 : 0);
    }
}

TEST(RootView, DockedSidebarTakesItsStoredWidthAndLeavesNoInset) {
    RootScene scene(1440, 880, true, [](AppModelTesting& testing) {
        layoutOf(*testing).setPanelWidth(Model::Panel::sidebar, SizeClass::l, 300, false);
    });
    EXPECT_TRUE(scene.shows("sidebar"));
    EXPECT_EQ(scene.item("sidebar")->width(), 300);
    EXPECT_FALSE(scene.shows("root.windowControls"));
    QQuickItem* home = scene.item("standIn.home");
    EXPECT_EQ(home->property("inset").toDouble(), 0);
    EXPECT_EQ(home->width(), 1140);
    EXPECT_EQ(home->mapToScene({0, 0}).x(), 300);
    // The title strip lies beside the sidebar: under its translucent tone
    // the strip's hairline would cross the sidebar's rows.
    QQuickItem* strip = scene.item("root.titleStrip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->mapToScene({0, 0}).x(), 300);
    EXPECT_EQ(strip->width(), 1140);
    scene.resize(1100, 780);
    EXPECT_EQ(scene.item("sidebar")->width(), 64);
    EXPECT_EQ(home->width(), 1036);
    EXPECT_EQ(strip->mapToScene({0, 0}).x(), 64);
    EXPECT_EQ(strip->width(), 1036);
}

// Names, roles and whether each is ignored, from the window down, as an
// assistive tool walks it.
void collectAccessibleNames(QObject* root, std::set<QString>& names) {
    for (QAccessibleInterface* at : Testing::accessibleTree(root)) {
        const QString name = at->text(QAccessible::Name);
        if (!name.isEmpty() && !at->state().invisible) names.insert(name);
    }
}

TEST(RootView, ConsentCardBlocksTheWindowAndIsRebuiltForEachRequest) {
    RootScene scene(1100, 780);
    QQuickItem* under = scene.item("standIn.under.home");
    ASSERT_NE(under, nullptr);
    scene.harness.click(under);
    scene.settle();
    ASSERT_EQ(scene.root->property("underClicks").toInt(), 1);

    scene.openConsent("r1");
    EXPECT_TRUE(scene.shows("standIn.card"));
    EXPECT_EQ(scene.builds("card"), 1);
    scene.harness.click(under);
    scene.settle();
    EXPECT_EQ(scene.root->property("underClicks").toInt(), 1);

    std::set<QString> names;
    collectAccessibleNames(scene.harness.window(), names);
    EXPECT_TRUE(names.contains("Consent r1"));
    EXPECT_FALSE(names.contains("Under"));
    EXPECT_FALSE(names.contains("Sidebar"));

    scene.openConsent("r2");
    EXPECT_EQ(scene.builds("card"), 2);
    EXPECT_EQ(scene.count("standIn.card"), 1);

    Staging::set(aiAccessOf(*scene.testing).aiAccessRequest, std::nullopt);
    scene.settle();
    EXPECT_EQ(scene.count("standIn.card"), 0);
    scene.harness.click(under);
    scene.settle();
    EXPECT_EQ(scene.root->property("underClicks").toInt(), 2);
    names.clear();
    collectAccessibleNames(scene.harness.window(), names);
    EXPECT_TRUE(names.contains("Under"));
}

// Under the card the window goes on drawing what changes, as the timer and
// meters of a recording do, yet stays out of assistive tools' reach.
TEST(RootView, UnderTheConsentCardTheWindowIsDrawnAsItIsNow) {
    RootScene scene(1100, 780);
    QQuickItem* home = scene.item("standIn.home");
    ASSERT_NE(home, nullptr);
    // A corner of the screen, clear of the card and of the stand-in's buttons.
    const QPoint corner = home->mapToScene({home->width() - 8, home->height() - 8}).toPoint();
    const QColor before = scene.harness.grab().pixelColor(corner);

    scene.openConsent("r1");
    ASSERT_TRUE(scene.shows("standIn.card"));
    EXPECT_EQ(scene.harness.grab().pixelColor(corner), before) << "the shell is drawn";

    const QColor changed("#d02030");
    ASSERT_NE(changed, before);
    home->setProperty("color", changed);
    // A layer drawn in software takes in its source's change in the frame
    // after it; a still picture never does.
    for (int frame = 0; frame < 2; ++frame) {
        scene.settle();
        scene.harness.grab();
    }
    scene.settle();
    EXPECT_EQ(scene.harness.grab().pixelColor(corner), changed);
    std::set<QString> names;
    collectAccessibleNames(scene.harness.window(), names);
    EXPECT_FALSE(names.contains("Under"));
}

// Reading the shared tooltip makes the style's whole control: a launch
// sets it up once its first frame is shown.
TEST(RootView, SetsTheTooltipUpOnceTheFirstFrameIsShown) {
    RootScene scene(1440, 880, true, {}, RootScene::still(), true);
    auto* tooltips = scene.root->findChild<DesignSystem::TooltipGate*>();
    ASSERT_NE(tooltips, nullptr);
    EXPECT_EQ(tooltips->property("tip").value<QObject*>(), nullptr);
    scene.bridge.setLaunching(false);
    scene.settle();
    auto* tip = tooltips->property("tip").value<QObject*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->property("background").value<QObject*>(),
              tooltips->property("ground").value<QObject*>());
}

TEST(RootView, TheWindowManagerKeepsTheEdgesAndTheWindowButtons) {
    // Rail and full docked sidebar, and the hidden one behind "Show sidebar".
    struct Case {
        double width;
        bool sidebar;
    };
    for (const Case& c : {Case{1100, true}, Case{1440, true}, Case{560, false}}) {
        SCOPED_TRACE(c.width);
        Testing::WindowActionsLog actions;
        RootScene scene(c.width, 780);
        DesignSystem::attachWindowActions(scene.harness.engine(), actions);
        EXPECT_EQ(scene.shows("sidebar"), c.sidebar);
        EXPECT_EQ(scene.harness.countOfType(QStringLiteral("TrafficLights")), 0);
        for (const char* button : {"window.close", "window.minimise", "window.zoom"})
            EXPECT_EQ(scene.harness.findItem(QString::fromLatin1(button)), nullptr) << button;
        // A press on the window's outermost points is the content's, never
        // a resize.
        QQuickWindow* window = scene.harness.window();
        const int right = static_cast<int>(c.width) - 1;
        for (const QPoint at : {QPoint(right, 400), QPoint(right, 779), QPoint(1, 300)}) {
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        }
        scene.settle();
        EXPECT_TRUE(actions.log.empty());
    }
}

}  // namespace
}  // namespace OrvoUI::App
