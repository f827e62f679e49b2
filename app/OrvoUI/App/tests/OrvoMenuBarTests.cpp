// The menu bar over the command table in an offscreen window: its menus and
// items as the table has them (made, with no warning, when a menu first
// opens), and the table's keys as application shortcuts: they run over a
// focused text field and from a second window, and a disabled command does
// not run from its keys. The desktop's keys for menus (F10, Alt and a
// letter, an item's letter), a menu that opens with one click after Escape,
// the Edit menu on the field it was opened from and on a transcript
// paragraph's selection, the player's keys, which a text field, a
// focused button or an open menu keeps, and Ctrl with the digit row on a
// layout that gives no digits there.

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTextItem.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/NavSection.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using OrvoUI::Model::Staging;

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
                id: window
                width: 720; height: 420
                visible: true
                color: Tok.win
                menuBar: OrvoMenuBar { objectName: "bar" }
                property int buttonClicks: 0
                TextField { objectName: "typing"; width: 200; focus: true }
                Item { objectName: "quiet"; y: 100; width: 10; height: 10 }
                Button {
                    objectName: "button"; x: 300; text: "Button"
                    focusPolicy: Qt.StrongFocus
                    onClicked: window.buttonClicks += 1
                }
                Popup {
                    objectName: "sheet"; modal: true; y: 150; width: 240; height: 80
                    TextField { objectName: "sheetField"; width: 200; focus: true }
                }
            })");
        main = qobject_cast<QQuickWindow*>(root);
        if (QObject* bar = harness.find(QStringLiteral("bar")))
            bar->setProperty("commands", QVariant::fromValue(&commands));
        harness.settle();
    }

    // Opens and closes each menu once, as a look through them does: a
    // menu's items are made when it first opens.
    void openEveryMenu() {
        const QQmlListReference menus(harness.find(QStringLiteral("bar")), "menus");
        for (qsizetype i = 0; i < menus.count(); ++i) {
            QMetaObject::invokeMethod(menus.at(i), "open");
            harness.settle();
            QMetaObject::invokeMethod(menus.at(i), "close");
            harness.settle();
        }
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
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(main, key, modifiers);
    }
    // The bar's menus, in order.
    QObject* menu(int index) const {
        const QQmlListReference menus(harness.find(QStringLiteral("bar")), "menus");
        return index < menus.count() ? menus.at(index) : nullptr;
    }
    bool shown(int index) const {
        QObject* found = menu(index);
        return found && found->property("visible").toBool();
    }
    QQuickItem* field() const { return harness.findItem(QStringLiteral("typing")); }
    QString text() const { return field()->property("text").toString(); }
};

// The menus in the bar's order.
constexpr int orvoMenu = 0, editMenu = 1, meetingMenu = 2, viewMenu = 3, helpMenu = 4;

TEST(OrvoMenuBar, ShowsTheTablesMenusAndFollowsItsTitlesAndStates) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    QObject* bar = rig.harness.find(QStringLiteral("bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->property("count").toInt(), 5);
    QStringList titles;
    const QQmlListReference menus(bar, "menus");
    for (qsizetype i = 0; i < menus.count(); ++i)
        titles.push_back(menus.at(i)->property("title").toString());
    EXPECT_EQ(titles, (QStringList{"Orvo", "Edit", "Meeting", "View", "Help"}));
    // No menu has opened: none has its items or its card yet.
    EXPECT_EQ(rig.item("quit"), nullptr);
    EXPECT_EQ(rig.item("toggleRecording"), nullptr);
    const auto cards = [&menus] {
        int made = 0;
        for (qsizetype i = 0; i < menus.count(); ++i) {
            const auto* card = menus.at(i)->property("background").value<QObject*>();
            made += card && QByteArray(card->metaObject()->className()).startsWith("MenuCard");
        }
        return made;
    };
    EXPECT_EQ(cards(), 0);
    rig.openEveryMenu();
    EXPECT_EQ(cards(), 5);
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
    EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), Model::OverlayMode::standard);
    EXPECT_EQ(rig.title("toggleOverlay"), QStringLiteral("Hide Overlay"));
}

TEST(OrvoMenuBar, EachMenuOpensWithAClickTheFirstTimeWithoutAWarning) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    // The bar places its titles when the window is first polished.
    rig.main->grabWindow();
    for (int index = orvoMenu; index <= helpMenu; ++index) {
        QObject* menu = rig.menu(index);
        ASSERT_NE(menu, nullptr);
        const QString name = menu->property("title").toString();
        SCOPED_TRACE(name.toStdString());
        QQuickItem* title = rig.harness.findItem(QStringLiteral("menu.title.") + name);
        ASSERT_NE(title, nullptr);
        const QPoint centre =
            title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
        QTest::mouseMove(rig.main, centre);
        QTest::mouseClick(rig.main, Qt::LeftButton, Qt::NoModifier, centre);
        rig.harness.settle();
        ASSERT_TRUE(rig.shown(index));
        // Its card stands in the menu's own item, behind its items.
        const auto* card = menu->property("background").value<QQuickItem*>();
        const auto* items = menu->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(card, nullptr);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(card->parentItem(), items->parentItem());
        EXPECT_TRUE(card->isVisible());
        QTest::mouseClick(rig.main, Qt::LeftButton, Qt::NoModifier, centre);
        rig.harness.settle();
        EXPECT_FALSE(rig.shown(index));
    }
}

TEST(OrvoMenuBar, ShortcutsRunOverAFocusedFieldAndADisabledOneDoesNot) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    rig.openEveryMenu();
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
    EXPECT_EQ(navigationOf(*rig.testing).sheet.get(),
              Model::SheetKind::of(Model::SheetKind::Kind::palette));
    rig.press(rig.main, Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(navigationOf(*rig.testing).sheet.get().has_value());

    rig.press(rig.main, Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(), ModelScreen::people("me"));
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

// A press of the digit row on a layout whose row gives no digit without
// Shift (French AZERTY), as xcb and Wayland deliver it when no shortcut
// matched: its character, and the key's place as the X key code.
struct RowPress {
    Qt::Key key;
    const char* text;
    quint32 keyCode;
    Qt::KeyboardModifiers modifiers;
};

void pressRowKey(MenuRig& rig, const RowPress& press) {
    const QString text = QString::fromUtf8(press.text);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, press.key, press.modifiers, press.keyCode, 0, 0, text);
        QCoreApplication::sendEvent(rig.main, &event);
    }
    rig.harness.settle();
}

TEST(OrvoMenuBar, CtrlAndTheDigitRowGoToTheSectionsOnALayoutWithoutDigitsThere) {
    using Model::NavSection;
    struct Case {
        RowPress press;
        std::optional<NavSection> goes;  // none: the screen stays
    };
    const Case cases[] = {
        {{Qt::Key_Ampersand, "&", 10, Qt::ControlModifier}, NavSection::home},
        {{Qt::Key_Eacute, "é", 11, Qt::ControlModifier}, NavSection::meetings},
        {{Qt::Key_QuoteDbl, "\"", 12, Qt::ControlModifier}, NavSection::actions},
        {{Qt::Key_Apostrophe, "'", 13, Qt::ControlModifier}, NavSection::ask},
        {{Qt::Key_ParenLeft, "(", 14, Qt::ControlModifier}, NavSection::templates},
        {{Qt::Key_Egrave, "è", 16, Qt::ControlModifier}, NavSection::people},
        // Not Ctrl alone: other keys, or text.
        {{Qt::Key_Ampersand, "&", 10, Qt::ControlModifier | Qt::AltModifier}, std::nullopt},
        {{Qt::Key_Ampersand, "&", 10, Qt::NoModifier}, std::nullopt},
        // A layout with the digit there has its shortcut, run once.
        {{Qt::Key_1, "1", 10, Qt::ControlModifier}, NavSection::home},
        // A character the table binds keeps its command: AZERTY's Ctrl+-
        // decreases the scale (below).
        {{Qt::Key_Minus, "-", 15, Qt::ControlModifier}, std::nullopt},
        // No key code, or one off the row.
        {{Qt::Key_Ampersand, "&", 0, Qt::ControlModifier}, std::nullopt},
        {{Qt::Key_Underscore, "_", 20, Qt::ControlModifier}, std::nullopt},
    };
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    // A modal popup (a sheet, the palette) takes every key it is sent.
    QObject* sheet = rig.harness.find(QStringLiteral("sheet"));
    ASSERT_NE(sheet, nullptr);
    enum class Focus { field, button, sheetField };
    for (const Focus focus : {Focus::field, Focus::button, Focus::sheetField}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.press.text) + " code " + std::to_string(c.press.keyCode) +
                         " modifiers " + std::to_string(int(c.press.modifiers)) + " focus " +
                         std::to_string(int(focus)));
            const ModelScreen before{ModelScreen::Kind::search};
            navigationOf(*rig.testing).go(before);
            rig.field()->setProperty("text", QString());
            QQuickItem* sheetField = rig.harness.findItem(QStringLiteral("sheetField"));
            ASSERT_NE(sheetField, nullptr);
            sheetField->setProperty("text", QString());
            if (focus == Focus::sheetField) {
                QMetaObject::invokeMethod(sheet, "open");
                rig.harness.settle();
                sheetField->forceActiveFocus();
            } else if (focus == Focus::field) {
                rig.field()->forceActiveFocus();
            } else {
                rig.harness.findItem(QStringLiteral("button"))->forceActiveFocus();
            }
            rig.harness.settle();
            pressRowKey(rig, c.press);
            EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
                      c.goes ? Model::screen(*c.goes) : before);
            if (focus != Focus::button && c.press.modifiers == Qt::ControlModifier) {
                EXPECT_EQ(rig.text(), QString()) << "the field took no text";
                EXPECT_EQ(sheetField->property("text").toString(), QString())
                    << "the sheet's field took no text";
            }
            QMetaObject::invokeMethod(sheet, "close");
            rig.harness.settle();
        }
    }
    Staging::set(layoutOf(*rig.testing).uiScale, 1.0);
    pressRowKey(rig, {Qt::Key_Minus, "-", 15, Qt::ControlModifier});
    EXPECT_EQ(layoutOf(*rig.testing).uiScale.get(), 0.9);
    // Unmodified, the key types its character.
    pressRowKey(rig, {Qt::Key_Ampersand, "&", 10, Qt::NoModifier});
    rig.field()->forceActiveFocus();
    rig.harness.settle();
    pressRowKey(rig, {Qt::Key_Eacute, "é", 11, Qt::NoModifier});
    EXPECT_EQ(rig.text(), QStringLiteral("é"));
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
    EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), Model::OverlayMode::standard);
    rig.press(window, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(), ModelScreen{ModelScreen::Kind::meetings});
}

TEST(OrvoMenuBar, CtrlUpScrollsTheLiveTranscriptAndNotTheSummaryTab) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    rig.openEveryMenu();
    Staging::set(navigationOf(*rig.testing).screen,
                 ModelScreen::detail("m1", Model::DetailTab::summary));
    rig.harness.settle();
    EXPECT_FALSE(rig.enabled("scrollToTop"));
    rig.press(rig.main, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_FALSE(layoutOf(*rig.testing).scrollRequest.get().has_value());

    Staging::set(navigationOf(*rig.testing).screen, {ModelScreen::Kind::live});
    rig.harness.settle();
    EXPECT_TRUE(rig.enabled("scrollToTop"));
    rig.press(rig.main, Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(layoutOf(*rig.testing).scrollRequest.get().has_value());
    EXPECT_EQ(layoutOf(*rig.testing).scrollRequest.get()->edge, Model::ScrollRequest::Edge::top);
    rig.press(rig.main, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(layoutOf(*rig.testing).scrollRequest.get()->edge, Model::ScrollRequest::Edge::bottom);
}

TEST(OrvoMenuBar, EveryKeyOfIncreaseScalesUp) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    Staging::set(layoutOf(*rig.testing).uiScale, 0.8);
    rig.press(rig.main, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(layoutOf(*rig.testing).uiScale.get(), 0.9);
    rig.press(rig.main, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(layoutOf(*rig.testing).uiScale.get(), 1.0);
    // Ctrl with Shift+= on a US keyboard: the key the press makes is "+".
    rig.press(rig.main, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(layoutOf(*rig.testing).uiScale.get(), 1.1);
    rig.press(rig.main, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(layoutOf(*rig.testing).uiScale.get(), 1.0);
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
        ASSERT_EQ(menus.count(), 5);
        QMetaObject::invokeMethod(menus.at(meetingMenu), "open");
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
        if (!folder) continue;
        QMetaObject::invokeMethod(menus.at(meetingMenu), "close");
        for (const auto& [index, name] :
             {std::pair{editMenu, "edit"}, std::pair{helpMenu, "help"}}) {
            QMetaObject::invokeMethod(menus.at(index), "open");
            rig.harness.settle();
            rig.harness.grab().save(
                QDir(QString::fromLocal8Bit(folder))
                    .filePath(QStringLiteral("menu-%1-%2.png")
                                  .arg(QLatin1String(name), dark ? "dark" : "light")));
            QMetaObject::invokeMethod(menus.at(index), "close");
            rig.harness.settle();
        }
    }
}

TEST(OrvoMenuBar, F10AndAltLettersOpenTheMenusAndAnItemsLetterRunsIt) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    rig.press(Qt::Key_F10);
    EXPECT_TRUE(rig.shown(orvoMenu));
    rig.press(Qt::Key_F10);
    EXPECT_FALSE(rig.shown(orvoMenu));

    const std::vector<std::pair<Qt::Key, int>> letters = {{Qt::Key_O, orvoMenu},
                                                          {Qt::Key_E, editMenu},
                                                          {Qt::Key_M, meetingMenu},
                                                          {Qt::Key_V, viewMenu},
                                                          {Qt::Key_H, helpMenu}};
    for (const auto& [key, index] : letters) {
        SCOPED_TRACE(index);
        rig.press(key, Qt::AltModifier);
        EXPECT_TRUE(rig.shown(index));
        rig.press(Qt::Key_Escape);
        EXPECT_FALSE(rig.shown(index));
    }
    // The letter went to no text field.
    EXPECT_EQ(rig.text(), QString());

    // Help, then K: the shortcuts page; the menu closes as after a click.
    rig.press(Qt::Key_H, Qt::AltModifier);
    rig.press(Qt::Key_K);
    EXPECT_FALSE(rig.shown(helpMenu));
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(), ModelScreen{ModelScreen::Kind::settings});
    EXPECT_EQ(navigationOf(*rig.testing).settingsTab.get(), Model::SettingsTab::shortcuts);
    // A closed menu's letters are no keys: V opens nothing and is typed.
    rig.field()->forceActiveFocus();
    rig.press(Qt::Key_V);
    EXPECT_EQ(rig.text(), QStringLiteral("v"));
    EXPECT_FALSE(rig.shown(viewMenu));
}

// A screen reader, switch access or voice control presses through the
// accessibility tree: a title opens its menu and an entry runs its command
// once, closing the menu as a click does.
TEST(OrvoMenuBar, AScreenReadersPressOpensAMenuAndRunsAnEntry) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    rig.main->grabWindow();
    const auto press = [&rig](QObject* control) {
        ASSERT_TRUE(Testing::pressAccessibly(control));
        rig.harness.settle();
    };
    press(rig.harness.findItem(QStringLiteral("menu.title.Help")));
    ASSERT_TRUE(rig.shown(helpMenu));
    QSignalSpy runs(rig.item("keyboardShortcuts"), SIGNAL(triggered()));
    press(rig.item("keyboardShortcuts"));
    EXPECT_EQ(runs.count(), 1);
    EXPECT_FALSE(rig.shown(helpMenu));
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(), ModelScreen{ModelScreen::Kind::settings});
    EXPECT_EQ(navigationOf(*rig.testing).settingsTab.get(), Model::SettingsTab::shortcuts);
}

TEST(OrvoMenuBar, AMenuClosedByEscapeOpensAgainWithOneClick) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    QQuickItem* title = rig.harness.findItem(QStringLiteral("menu.title.Meeting"));
    ASSERT_NE(title, nullptr);
    // The bar places its titles when the window is first polished; read
    // before, the title's centre is still the first title's.
    rig.main->grabWindow();
    const QPoint centre =
        title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint();
    QTest::mouseMove(rig.main, centre);
    rig.harness.settle();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(rig.main, Qt::LeftButton, Qt::NoModifier, centre);
        rig.harness.settle();
        EXPECT_TRUE(rig.shown(meetingMenu));
        rig.press(Qt::Key_Escape);
        EXPECT_FALSE(rig.shown(meetingMenu));
    }
    // Once the pointer leaves, the title is no longer lit.
    QTest::mouseMove(rig.main, QPoint(600, 300));
    rig.harness.settle();
    EXPECT_FALSE(title->property("highlighted").toBool());
    // Nor does the bar keep the arrow keys.
    navigationOf(*rig.testing).go({ModelScreen::Kind::meetings});
    rig.harness.settle();
    rig.press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(), ModelScreen{ModelScreen::Kind::home});
    // A click on the open menu's title still closes it.
    QTest::mouseMove(rig.main, centre);
    QTest::mouseClick(rig.main, Qt::LeftButton, Qt::NoModifier, centre);
    rig.harness.settle();
    ASSERT_TRUE(rig.shown(meetingMenu));
    QTest::mouseClick(rig.main, Qt::LeftButton, Qt::NoModifier, centre);
    rig.harness.settle();
    EXPECT_FALSE(rig.shown(meetingMenu));
}

// After Escape a title is filled only while the pointer is over it, and
// ringed while the bar's keys act on it; once the pointer leaves the bar
// the keys go back to the field and it looks like the other titles.
TEST(OrvoMenuBar, AfterEscapeATitleIsFilledUnderThePointerAndRingedWhileFocused) {
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        const bool dark = scheme == DesignSystem::ColorScheme::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        MenuRig rig(scheme);
        ASSERT_NE(rig.main, nullptr);
        // Hover as on a desktop with a mouse: offscreen, Qt's controls take
        // none, and Escape would never close a menu through its title.
        rig.harness.find(QStringLiteral("bar"))->setProperty("hoverEnabled", true);
        rig.main->grabWindow();
        QQuickItem* meeting = rig.harness.findItem(QStringLiteral("menu.title.Meeting"));
        QQuickItem* other = rig.harness.findItem(QStringLiteral("menu.title.Help"));
        ASSERT_NE(meeting, nullptr);
        ASSERT_NE(other, nullptr);
        const QPoint centre =
            meeting->mapToScene(QPointF(meeting->width() / 2, meeting->height() / 2)).toPoint();
        // A point of the ring on the title's leading edge, and one of the
        // fill inside the ring and above the text; each compared with the
        // same point of a title nobody touched.
        const auto differs = [&](QPointF at) {
            const QImage image = rig.harness.grab();
            return image.pixelColor(meeting->mapToScene(at).toPoint()) !=
                   image.pixelColor(other->mapToScene(at).toPoint());
        };
        const QPointF ring(1, meeting->height() / 2);
        const QPointF fill(6, 5);
        struct Step {
            const char* name;
            std::function<void()> act;
            bool filled, ringed;
        };
        const std::vector<Step> steps = {
            {"pointer over it",
             [&] {
                 rig.field()->forceActiveFocus();
                 // From elsewhere: the last test may have left the pointer there.
                 QTest::mouseMove(rig.main, QPoint(600, 300));
                 rig.harness.settle();
                 QTest::mouseMove(rig.main, centre);
                 rig.harness.settle();
                 QTest::mouseClick(rig.main, Qt::LeftButton, Qt::NoModifier, centre);
                 rig.harness.settle();
                 ASSERT_TRUE(rig.shown(meetingMenu));
                 rig.press(Qt::Key_Escape);
                 ASSERT_FALSE(rig.shown(meetingMenu));
                 ASSERT_TRUE(meeting->hasActiveFocus());
             },
             true, true},
            // Along the bar, past its titles: the bar still calls it current.
            {"pointer on the bar",
             [&] {
                 QTest::mouseMove(rig.main, QPoint(rig.main->width() - 20, centre.y()));
                 rig.harness.settle();
             },
             false, true},
            // Qt lets go of the current title, and the arrows would start
            // over from the first: the keys go back to the field.
            {"pointer off the bar",
             [&] {
                 QTest::mouseMove(rig.main, QPoint(600, 300));
                 rig.harness.settle();
                 EXPECT_TRUE(rig.field()->hasActiveFocus());
             },
             false, false},
            {"opened from its letter",
             [&] {
                 rig.press(Qt::Key_M, Qt::AltModifier);
                 ASSERT_TRUE(rig.shown(meetingMenu));
                 rig.press(Qt::Key_Escape);
                 ASSERT_FALSE(rig.shown(meetingMenu));
             },
             false, false},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            EXPECT_EQ(differs(fill), step.filled);
            EXPECT_EQ(differs(ring), step.ringed);
        }

        // The arrows walk the bar from the title Escape left: the keys stay
        // on the bar as one title lets go and the next is lit.
        QTest::mouseMove(rig.main, centre);
        rig.harness.settle();
        QTest::mouseClick(rig.main, Qt::LeftButton, Qt::NoModifier, centre);
        rig.harness.settle();
        rig.press(Qt::Key_Escape);
        rig.press(Qt::Key_Right);
        rig.harness.settle();
        QQuickItem* bar = rig.harness.findItem(QStringLiteral("bar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->hasActiveFocus());
        const auto* current = bar->property("currentTitle").value<QQuickItem*>();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->objectName(), QStringLiteral("menu.title.View"));
    }
}

TEST(OrvoMenuBar, TheEditMenuActsOnTheFieldItWasOpenedFrom) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    rig.field()->forceActiveFocus();
    rig.harness.type(QStringLiteral("hello"));
    ASSERT_EQ(rig.text(), QStringLiteral("hello"));
    // Nothing selected: nothing to cut or copy.
    rig.press(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(rig.shown(editMenu));
    EXPECT_TRUE(rig.enabled("undo"));
    EXPECT_TRUE(rig.enabled("selectAll"));
    EXPECT_FALSE(rig.enabled("cut"));
    EXPECT_FALSE(rig.enabled("copy"));
    rig.press(Qt::Key_A);
    EXPECT_EQ(rig.field()->property("selectedText").toString(), QStringLiteral("hello"));
    EXPECT_TRUE(rig.field()->hasActiveFocus());

    rig.press(Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(rig.enabled("cut"));
    rig.press(Qt::Key_T);
    EXPECT_EQ(rig.text(), QString());
    rig.press(Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(rig.enabled("paste"));
    rig.press(Qt::Key_P);
    EXPECT_EQ(rig.text(), QStringLiteral("hello"));
    rig.press(Qt::Key_E, Qt::AltModifier);
    rig.press(Qt::Key_U);
    EXPECT_EQ(rig.text(), QString());
    rig.press(Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(rig.enabled("redo"));
    rig.press(Qt::Key_R);
    EXPECT_EQ(rig.text(), QStringLiteral("hello"));

    // Away from the field the Edit items have nothing to act on.
    rig.harness.findItem(QStringLiteral("button"))->forceActiveFocus();
    rig.harness.settle();
    for (const char* id : {"undo", "redo", "cut", "copy", "paste", "selectAll"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(rig.enabled(id));
    }
}

TEST(OrvoMenuBar, CopyTakesAFocusedParagraphsSelectionAsShown) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    rig.openEveryMenu();
    auto* paragraph = new DesignSystem::ParagraphTextItem(rig.main->contentItem());
    paragraph->setY(140);
    paragraph->setWidth(500);
    Model::ParagraphRender render;
    Model::TranscriptLine line;
    line.id = "l0";
    line.time = "00:00:05";
    line.text = "The [roadmap] is {um, }ready";
    render.lines = {line};
    render.states.resize(1);
    render.tips.resize(1);
    paragraph->apply(render);
    paragraph->forceActiveFocus(Qt::MouseFocusReason);
    rig.harness.settle();
    ASSERT_TRUE(paragraph->hasActiveFocus());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));

    // Focused with nothing selected: nothing to copy, and Ctrl+C keeps the
    // clipboard.
    EXPECT_FALSE(rig.enabled("copy"));
    rig.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

    const int at = paragraph->text().indexOf(QStringLiteral("roadmap is"));
    ASSERT_GE(at, 0);
    paragraph->select({at, 10});
    rig.harness.settle();
    EXPECT_TRUE(rig.enabled("copy"));
    // The paragraph is read only.
    for (const char* id : {"undo", "redo", "cut", "paste", "selectAll"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(rig.enabled(id));
    }
    rig.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("roadmap is"));

    clipboard->setText(QStringLiteral("before"));
    rig.press(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(rig.shown(editMenu));
    rig.press(Qt::Key_C);
    EXPECT_EQ(clipboard->text(), QStringLiteral("roadmap is"));
    EXPECT_TRUE(paragraph->hasActiveFocus());

    paragraph->select({});
    rig.harness.settle();
    EXPECT_FALSE(rig.enabled("copy"));
}

TEST(OrvoMenuBar, ThePlayerKeysSkipTextFieldsAndFocusedControls) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    Model::Meeting meeting;
    meeting.id = "m1";
    meeting.title = "Launch plan";
    Model::TranscriptLine first{"l1"};
    first.time = "00:00:00";
    first.text = "First";
    Model::TranscriptLine last{"l2"};
    last.time = "00:01:39";
    last.text = "Last";
    last.startSeconds = 99;
    rig.testing.store->addMeeting(meeting, {first, last});
    Model::AudioFileInfo audio;
    audio.name = "a800.m4a";
    audio.url = audio.name;
    audio.isAvailable = true;
    rig.testing.store->setAudioFiles("m1", {audio});
    rig.testing.store->addAudio("m1", {1});
    Staging::set(navigationOf(*rig.testing).screen,
                 ModelScreen::detail("m1", Model::DetailTab::transcript));
    rig.harness.settle();
    const auto playing = [&rig] {
        rig.testing.executor.releaseBackground();
        rig.testing.executor.runQueued();
        return playerOf(*rig.testing).isPlaying();
    };

    // The text field keeps Space, and Left at its start, where it would
    // not move.
    rig.field()->forceActiveFocus();
    rig.press(Qt::Key_Space);
    EXPECT_EQ(rig.text(), QStringLiteral(" "));
    rig.press(Qt::Key_Home);
    rig.press(Qt::Key_Left);
    EXPECT_FALSE(playing());
    EXPECT_EQ(playbackOf(*rig.testing).playPosition.get(), 0);

    // A focused button keeps Space for itself.
    QQuickItem* button = rig.harness.findItem(QStringLiteral("button"));
    button->forceActiveFocus();
    rig.press(Qt::Key_Space);
    EXPECT_EQ(rig.main->property("buttonClicks").toInt(), 1);
    EXPECT_FALSE(playing());

    // With nothing that takes them the keys play and skip.
    rig.harness.findItem(QStringLiteral("quiet"))->forceActiveFocus();
    rig.harness.settle();
    rig.press(Qt::Key_Right);
    EXPECT_GT(playbackOf(*rig.testing).playPosition.get(), 0);
    rig.press(Qt::Key_Left);
    EXPECT_EQ(playbackOf(*rig.testing).playPosition.get(), 0);
    rig.press(Qt::Key_Space);
    EXPECT_TRUE(playing());
    rig.press(Qt::Key_Space);
    EXPECT_FALSE(playing());

    // The open menus walk on the arrows, which the player does not see,
    // though the bar accepts none of them; once closed, they skip again.
    const auto before = playbackOf(*rig.testing).playPosition.get();
    rig.press(Qt::Key_F10);
    rig.press(Qt::Key_Right);
    rig.press(Qt::Key_Right);
    EXPECT_TRUE(rig.shown(meetingMenu));
    EXPECT_EQ(playbackOf(*rig.testing).playPosition.get(), before);
    rig.press(Qt::Key_Escape);
    ASSERT_FALSE(rig.shown(meetingMenu));
    rig.harness.findItem(QStringLiteral("quiet"))->forceActiveFocus();
    rig.harness.settle();
    rig.press(Qt::Key_Right);
    EXPECT_GT(playbackOf(*rig.testing).playPosition.get(), before);
}

TEST(OrvoMenuBar, AltArrowsWalkTheHistoryAndCtrlFFindsOnTheTranscript) {
    MenuRig rig;
    ASSERT_NE(rig.main, nullptr);
    rig.field()->forceActiveFocus();
    navigationOf(*rig.testing).go({ModelScreen::Kind::meetings});
    rig.harness.settle();
    rig.press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(), ModelScreen{ModelScreen::Kind::home});
    rig.press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(), ModelScreen{ModelScreen::Kind::meetings});
    rig.press(Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(), ModelScreen{ModelScreen::Kind::home});

    rig.press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(layoutOf(*rig.testing).findRequest.get(), 0);
    navigationOf(*rig.testing).go(ModelScreen::detail("m1", Model::DetailTab::transcript));
    rig.harness.settle();
    rig.press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(layoutOf(*rig.testing).findRequest.get(), 1);
    EXPECT_EQ(rig.text(), QString());
}

}  // namespace
}  // namespace OrvoUI::App
