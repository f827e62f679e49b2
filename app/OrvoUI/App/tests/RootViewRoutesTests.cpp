// The root view on the app's own routes: every size class's sample size
// in both schemes with its sidebar, cards and toast inside the content, the
// search field taking keys right after its command, and views named by file
// shown again after a collection. Renders are written for looking at when
// ORVO_ROOT_RENDERS names a folder.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/App/Window/RootLayout.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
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

using Model::SheetKind;
using Model::SizeClass;
using Model::ContractKit::AppModelTesting;

// The harness's fixed look, without motion.
DesignSystem::EnvironmentOverrides stillEnvironment() {
    DesignSystem::EnvironmentOverrides overrides = Testing::QmlHarness::fixedEnvironment();
    overrides.staticMotion = true;
    return overrides;
}

// In `in_window`, the content of an ApplicationWindow of its size, as in the
// app, whose content takes the focus back from a popup that closes.
QByteArray appRoutesScene(int width, int height, bool in_window = false) {
    QByteArray qml = R"(
        import QtQuick
        import QtQuick.Controls.Basic
        import Orvo.App
        import Orvo.Screens
        RootView {
            width: WIDTH; height: HEIGHT
            routes: MainRoutes {}
        })";
    if (in_window) {
        qml.insert(qml.indexOf("RootView {"),
                   "ApplicationWindow {\n visible: true; width: WIDTH; height: HEIGHT\n");
        qml.append("\n}");
    }
    qml.replace("WIDTH", QByteArray::number(width));
    qml.replace("HEIGHT", QByteArray::number(height));
    return qml;
}

// The app's own routes at every class's sample size, light and dark: the
// sidebar as the class shows it, the other docked form or the floating one,
// the palette and a workspace sheet, and a toast; each card and the toast
// lie inside the window, over the content right of the docked sidebar.
TEST(RootViewRender, SampleSizesKeepCardsAndToastInsideTheContent) {
    for (const SizeClass sizeClass : Model::allSizeClasses) {
        for (const bool dark : {false, true}) {
            const auto size = Model::sampleSize(sizeClass);
            const std::string prefix =
                std::string(Model::label(sizeClass)) + (dark ? "-dark" : "-light");
            SCOPED_TRACE(prefix);
            AppModelTesting::Options options;
            options.sampleStore = true;
            AppModelTesting testing(options);
            Testing::QmlHarness harness;
            auto environment = stillEnvironment();
            if (dark) environment.colorScheme = DesignSystem::ColorScheme::dark;
            harness.setEnvironment(environment);
            AppBridge bridge{testing.model};
            AppBridge::install(harness.engine(), bridge);
            QObject* root = harness.loadInline(
                appRoutesScene(static_cast<int>(size.width), static_cast<int>(size.height)));
            ASSERT_NE(root, nullptr);
            const auto settle = [&] {
                testing.executor.drain();
                harness.settle();
            };
            const auto render = [&](const std::string& name) {
                const char* folder = std::getenv("ORVO_ROOT_RENDERS");
                if (!folder) return;
                QDir().mkpath(QString::fromLocal8Bit(folder));
                harness.grab().save(QString::fromLocal8Bit(folder) + "/" +
                                    QString::fromStdString(prefix + "-" + name) + ".png");
            };
            const auto contentLeft = [&] {
                QQuickItem* sidebar = harness.findItem("sidebar");
                if (!sidebar || !sidebar->isVisible() || layoutOf(*testing).sidebarOverlay.get())
                    return 0.0;
                return sidebar->width();
            };
            const auto inside = [&](const char* name, double left) {
                QObject* found = harness.find(name);
                ASSERT_NE(found, nullptr) << name;
                QRectF rect;
                if (auto* item = qobject_cast<QQuickItem*>(found)) {
                    rect = item->mapRectToScene({0, 0, item->width(), item->height()});
                } else {
                    // A popup, by the card it draws.
                    auto* card = found->property("background").value<QQuickItem*>();
                    ASSERT_NE(card, nullptr) << name;
                    rect = card->mapRectToScene({0, 0, card->width(), card->height()});
                }
                EXPECT_GE(rect.left(), left) << name;
                EXPECT_LE(rect.right(), size.width) << name;
                EXPECT_GE(rect.top(), 0) << name;
                EXPECT_LE(rect.bottom(), size.height) << name;
            };
            settle();
            toastsOf(*testing).showToast("Moved to “Work”", [] {});
            settle();
            inside("toast", contentLeft());
            render("frame-toast");

            if (sizeClass <= SizeClass::s) {
                Staging::set(layoutOf(*testing).sidebarOverlay, true);
            } else {
                Staging::set(layoutOf(*testing).sidebarOverride, sizeClass == SizeClass::m
                                                                     ? Model::SidebarMode::full
                                                                     : Model::SidebarMode::rail);
            }
            settle();
            render(sizeClass <= SizeClass::s ? "floating" : "docked-other");
            Staging::set(layoutOf(*testing).sidebarOverlay, false);
            Staging::set(layoutOf(*testing).sidebarOverride, std::nullopt);
            toastsOf(*testing).dismissToast(false);
            settle();

            // A popup reads its window's layout once it is drawn there.
            Staging::set(navigationOf(*testing).sheet, SheetKind::of(SheetKind::Kind::palette));
            settle();
            render("palette");
            harness.grab();
            settle();
            inside("palette", 0);
            Staging::set(navigationOf(*testing).sheet, SheetKind::newFolder(std::nullopt));
            settle();
            render("folder-new");
            harness.grab();
            settle();
            inside("folderSheet", 0);
            Staging::set(navigationOf(*testing).sheet, std::nullopt);
            settle();
        }
    }
}

// The app's routes in a window of 1300 by 800, where the sidebar is full;
// `inWindow` in an ApplicationWindow, as the app shows them.
struct RoutedRootScene {
    explicit RoutedRootScene(bool inWindow = false) {
        harness.setEnvironment(stillEnvironment());
        AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(appRoutesScene(1300, 800, inWindow));
        EXPECT_NE(root, nullptr);
        settle();
    }
    void settle() {
        testing.executor.drain();
        harness.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        testing.executor.drain();
        harness.settle();
        harness.grab();
    }
    // A meeting in the store, which tells the views it changed.
    void addMeeting(const std::string& id, const std::string& title) {
        Model::Meeting meeting;
        meeting.id = id;
        meeting.title = title;
        testing.store->addMeeting(meeting);
        emit testing.store->changed(Model::MeetingStore::Topic::meetings);
    }

    AppModelTesting testing;
    Testing::QmlHarness harness;
    AppBridge bridge{testing.model};
    QObject* root = nullptr;
};

// Ctrl+Shift+F from anywhere in the window: the query field, whose ring is
// always drawn, takes what is typed next without a click, and what is typed
// replaces the last query.
TEST(RootViewRoutes, TheSearchFieldTakesTheKeysRightAfterItsCommand) {
    RoutedRootScene scene;
    ASSERT_NE(scene.root, nullptr);
    OrvoCommands commands(scene.testing.model);
    for (const char* from : {"sidebar.home", "toolbar.search"}) {
        SCOPED_TRACE(from);
        navigationOf(*scene.testing).go({Model::Screen::Kind::home});
        Staging::set(navigationOf(*scene.testing).searchQuery, "BRD");
        scene.settle();
        QQuickItem* start = scene.harness.findItem(QString::fromLatin1(from));
        ASSERT_NE(start, nullptr);
        start->forceActiveFocus();
        scene.settle();
        ASSERT_TRUE(commands.trigger(CommandID::search));
        scene.settle();
        QQuickItem* focused = scene.harness.window()->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), "search.field");
        scene.harness.type("budget");
        scene.settle();
        EXPECT_EQ(navigationOf(*scene.testing).searchQuery.get(), "budget");
    }
}

// Rename from the meetings list opens the meeting with its title field
// taking the keys: the field made with the screen had the focus of its own
// scope only, and what was typed went nowhere until a click.
TEST(RootViewRoutes, RenameFromTheListOpensTheTitleFieldUnderTheKeys) {
    RoutedRootScene scene;
    ASSERT_NE(scene.root, nullptr);
    scene.addMeeting("m1", "Weekly sync");
    navigationOf(*scene.testing).go({Model::Screen::Kind::meetings});
    scene.settle();
    QQuickItem* start = scene.harness.findItem(QStringLiteral("sidebar.home"));
    ASSERT_NE(start, nullptr);
    start->forceActiveFocus();
    scene.settle();

    navigationOf(*scene.testing)
        .go(Model::Screen::detail("m1", Model::DetailTab::summary, {.editTitle = true}));
    scene.settle();
    QQuickItem* focused = scene.harness.window()->activeFocusItem();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), "detail.title.field");
    scene.harness.type("!");
    scene.settle();
    QQuickItem* field = scene.harness.findItem(QStringLiteral("detail.title.field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Weekly sync!"));
}

// The keys that close the palette or a meeting's More menu leave the ring on
// the More button that the focus comes back to, and Export from that menu
// gives the focus back there when its sheet closes, though the menu's entry
// had it when the sheet opened.
TEST(RootViewRoutes, KeysThatClosePopupsLeaveTheRingWhereTheFocusComesBack) {
    RoutedRootScene scene(true);
    ASSERT_NE(scene.root, nullptr);
    scene.addMeeting("m1", "Weekly sync");
    navigationOf(*scene.testing).go(Model::Screen::detail("m1", Model::DetailTab::summary));
    scene.settle();
    QQuickItem* more = scene.harness.findItem(QStringLiteral("detail.more"));
    ASSERT_NE(more, nullptr);
    OrvoCommands commands(scene.testing.model);
    struct Case {
        const char* name;
        bool palette;               // else Space opens the More menu
        std::vector<Qt::Key> keys;  // then, in the popup
        bool exports;               // the keys opened the export sheet, closed by Escape
    };
    const Case cases[] = {
        {"the palette, Escape", true, {Qt::Key_Escape}, false},
        {"the More menu, Escape", false, {Qt::Key_Escape}, false},
        // Opened by the keys, the menu starts on its first entry, Export.
        {"Export from the More menu", false, {Qt::Key_Return}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        more->setFocus(false);
        more->forceActiveFocus(Qt::TabFocusReason);
        scene.settle();
        ASSERT_TRUE(more->property("visualFocus").toBool());
        if (c.palette) {
            ASSERT_TRUE(commands.trigger(CommandID::commandPalette));
        } else {
            scene.harness.key(Qt::Key_Space);
        }
        scene.settle();
        ASSERT_FALSE(more->hasActiveFocus());
        for (const Qt::Key key : c.keys) {
            scene.harness.key(key);
            scene.settle();
        }
        if (c.exports) {
            const auto sheet = navigationOf(*scene.testing).sheet.get();
            ASSERT_TRUE(sheet && sheet->kind == SheetKind::Kind::export_);
            EXPECT_FALSE(more->hasActiveFocus());
            scene.harness.key(Qt::Key_Escape);
            scene.settle();
        }
        EXPECT_EQ(navigationOf(*scene.testing).sheet.get(), std::nullopt);
        EXPECT_TRUE(more->hasActiveFocus());
        EXPECT_TRUE(more->property("visualFocus").toBool());
    }
}

// The app's views are named by file and compiled when first shown: a
// screen, a sheet and the settings shown again after the engine collected
// its garbage in between come from the same compiled views.
TEST(RootViewRoutes, ViewsNamedByFileShowAgainAfterACollection) {
    RoutedRootScene scene;
    ASSERT_NE(scene.root, nullptr);
    const auto collect = [&scene] {
        scene.harness.engine().collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scene.settle();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        navigationOf(*scene.testing).go({Model::Screen::Kind::home});
        scene.settle();
        EXPECT_NE(scene.harness.findItem("toolbar.search"), nullptr);
        navigationOf(*scene.testing).go({Model::Screen::Kind::search});
        scene.settle();
        EXPECT_NE(scene.harness.findItem("search.field"), nullptr);
        Staging::set(navigationOf(*scene.testing).sheet, SheetKind::of(SheetKind::Kind::palette));
        scene.settle();
        EXPECT_NE(scene.harness.find("palette"), nullptr);
        Staging::set(navigationOf(*scene.testing).sheet, std::nullopt);
        navigationOf(*scene.testing).go({Model::Screen::Kind::settings});
        scene.settle();
        EXPECT_NE(scene.harness.findItem("settings.back"), nullptr);
        collect();
    }
}

}  // namespace
}  // namespace OrvoUI::App
