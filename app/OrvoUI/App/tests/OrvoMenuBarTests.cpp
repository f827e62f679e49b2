// The menu bar over the command table in an offscreen window: its menus and
// items as the table has them, and the table's keys as application
// shortcuts: they run over a focused text field and from a second window,
// and a disabled command does not run from its keys.

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace OrvoUI::App {
namespace {

using Model::ContractKit::AppModelTesting;
using ModelScreen = Model::Screen;

struct MenuRig {
    AppModelTesting testing;
    OrvoCommands commands{testing.model};
    Testing::QmlHarness harness;
    QQuickWindow* main = nullptr;

    explicit MenuRig(DesignSystem::ColorScheme scheme = DesignSystem::ColorScheme::light) {
        DesignSystem::EnvironmentOverrides overrides;
        overrides.colorScheme = scheme;
        harness.setEnvironment(overrides);
        QObject* root = harness.loadInline(R"(
            import QtQuick
            import QtQuick.Controls.Basic
            import Orvo.App
            import Orvo.DesignSystem
            ApplicationWindow {
                width: 720; height: 420
                visible: true
                color: Tok.win
                menuBar: OrvoMenuBar { objectName: "bar" }
                TextField { objectName: "typing"; width: 200; focus: true }
            })");
        main = qobject_cast<QQuickWindow*>(root);
        if (QObject* bar = harness.find(QStringLiteral("bar")))
            bar->setProperty("commands", QVariant::fromValue(&commands));
        harness.settle();
    }

    // The item of a command, from the menus the bar built.
    QObject* item(const char* id) const {
        return harness.find(QStringLiteral("menu.command.") + QLatin1String(id));
    }
    QString title(const char* id) const {
        QObject* found = item(id);
        return found ? found->property("text").toString() : QStringLiteral("(missing)");
    }
    bool enabled(const char* id) const {
        QObject* found = item(id);
        return found && found->property("enabled").toBool();
    }
    void press(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(window, key, modifiers);
        harness.settle();
    }
};

TEST(OrvoMenuBar, ShowsTheTablesMenusAndFollowsItsTitlesAndStates) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    QObject* bar = rig.harness.find(QStringLiteral("bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->property("count").toInt(), 3);
    QStringList titles;
    const QQmlListReference menus(bar, "menus");
    for (qsizetype i = 0; i < menus.count(); ++i)
        titles.push_back(menus.at(i)->property("title").toString());
    EXPECT_EQ(titles, (QStringList{"Orvo", "Meeting", "View"}));
    EXPECT_EQ(rig.title("toggleRecording"), QStringLiteral("Start Recording"));
    EXPECT_FALSE(rig.enabled("pauseResume"));
    EXPECT_EQ(rig.title("settings"), QStringLiteral("Settings\u2026"));
    EXPECT_EQ(rig.title("quit"), QStringLiteral("Quit Orvo"));

    rig.testing.live->start();
    rig.harness.settle();
    EXPECT_EQ(rig.title("toggleRecording"), QStringLiteral("Stop Recording"));
    EXPECT_TRUE(rig.enabled("pauseResume"));
    rig.testing.live->pause();
    rig.harness.settle();
    EXPECT_EQ(rig.title("pauseResume"), QStringLiteral("Resume"));
    EXPECT_EQ(rig.title("toggleRecording"), QStringLiteral("Start Recording"));

    // An item runs its command.
    QMetaObject::invokeMethod(rig.item("toggleOverlay"), "triggered");
    rig.harness.settle();
    EXPECT_EQ(rig.testing->overlay.get(), Model::OverlayMode::standard);
    EXPECT_EQ(rig.title("toggleOverlay"), QStringLiteral("Hide Overlay"));
}

TEST(OrvoMenuBar, ShortcutsRunOverAFocusedFieldAndADisabledOneDoesNot) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    QQuickItem* field = rig.harness.findItem(QStringLiteral("typing"));
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    rig.harness.settle();
    ASSERT_TRUE(field->hasActiveFocus());

    rig.testing.live->setSpeechModels(Model::SpeechModelState::ready());
    rig.press(rig.main, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rig.testing.live->state(), Model::LiveState::recording);
    EXPECT_EQ(rig.title("toggleRecording"), QStringLiteral("Stop Recording"));
    rig.press(rig.main, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    rig.testing.executor.runQueued();
    rig.harness.settle();
    EXPECT_EQ(rig.testing.live->state(), Model::LiveState::idle);
    field->forceActiveFocus();
    rig.harness.settle();

    rig.press(rig.main, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(rig.testing->sheet.get(), Model::SheetKind::of(Model::SheetKind::Kind::palette));
    rig.press(rig.main, Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(rig.testing->sheet.get().has_value());

    rig.press(rig.main, Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(rig.testing->screen.get(), ModelScreen::people("me"));
    // The text field did not take the keys as text.
    EXPECT_EQ(field->property("text").toString(), QString());

    // Idle: Bookmark is disabled, and its keys bookmark nothing.
    rig.testing.live->addLine({"l1"});
    rig.press(rig.main, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(rig.testing.live->bookmarks().empty());
    rig.testing.live->start();
    rig.testing.live->addLine({"l2"});
    rig.harness.settle();
    rig.press(rig.main, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(rig.testing.live->bookmarks(), (std::set<std::string>{"l2"}));
}

TEST(OrvoMenuBar, ShortcutsReachTheAppFromASecondWindow) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    QObject* second = rig.harness.loadInline(R"(
        import QtQuick
        Window { width: 200; height: 120; visible: true; Item { focus: true } })");
    auto* window = qobject_cast<QQuickWindow*>(second);
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    rig.harness.settle();

    rig.press(window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rig.testing->overlay.get(), Model::OverlayMode::standard);
    rig.press(window, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(rig.testing->screen.get(), ModelScreen{ModelScreen::Kind::meetings});
}

TEST(OrvoMenuBar, CtrlUpScrollsTheLiveTranscriptAndNotTheSummaryTab) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    rig.testing->screen.set(ModelScreen::detail("m1", Model::DetailTab::summary));
    rig.harness.settle();
    EXPECT_FALSE(rig.enabled("scrollToTop"));
    rig.press(rig.main, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_FALSE(rig.testing->scrollRequest.get().has_value());

    rig.testing->screen.set({ModelScreen::Kind::live});
    rig.harness.settle();
    EXPECT_TRUE(rig.enabled("scrollToTop"));
    rig.press(rig.main, Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(rig.testing->scrollRequest.get().has_value());
    EXPECT_EQ(rig.testing->scrollRequest.get()->edge, Model::ScrollRequest::Edge::top);
    rig.press(rig.main, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(rig.testing->scrollRequest.get()->edge, Model::ScrollRequest::Edge::bottom);
}

TEST(OrvoMenuBar, EveryKeyOfIncreaseScalesUp) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    rig.testing->uiScale.set(0.8);
    rig.press(rig.main, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(rig.testing->uiScale.get(), 0.9);
    rig.press(rig.main, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(rig.testing->uiScale.get(), 1.0);
    rig.press(rig.main, Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rig.testing->uiScale.get(), 1.1);
    rig.press(rig.main, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(rig.testing->uiScale.get(), 1.0);
}

TEST(OrvoMenuBar, AnOpenMenuDrawsItsItemsInTheSchemesColours) {
    // With ORVO_MENU_RENDERS set to a folder, the images are written there.
    const char* folder = std::getenv("ORVO_MENU_RENDERS");
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        const bool dark = scheme == DesignSystem::ColorScheme::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        MenuRig rig(scheme);
        ASSERT_NE(rig.main, nullptr);
        rig.testing.live->start();
        QObject* bar = rig.harness.find(QStringLiteral("bar"));
        const QQmlListReference menus(bar, "menus");
        ASSERT_EQ(menus.count(), 3);
        QMetaObject::invokeMethod(menus.at(1), "open");
        rig.harness.settle();
        const QImage image = rig.harness.grab();
        if (folder) {
            image.save(QDir(QString::fromLocal8Bit(folder))
                           .filePath(QStringLiteral("menu-%1.png").arg(dark ? "dark" : "light")));
        }
        auto* item = qobject_cast<QQuickItem*>(rig.item("toggleRecording"));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible());
        // The menu's surface behind its first item, and the bar above it.
        const QColor surface = image.pixelColor(
            item->mapToScene(QPointF(item->width() - 6, item->height() / 2)).toPoint());
        EXPECT_EQ(surface.lightness() > 128, !dark) << surface.name().toStdString();
        const QColor strip = image.pixelColor(600, 10);
        EXPECT_EQ(strip.lightness() > 128, !dark) << strip.name().toStdString();
    }
}

}  // namespace
}  // namespace OrvoUI::App
