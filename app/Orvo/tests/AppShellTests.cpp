#include "Orvo/AppShell.h"
#include "Orvo/MainWindowFrame.h"

#include "Log/Log.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/App/Window/PluginsAhead.h"
#include "OrvoUI/App/Window/TypesAhead.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"

#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Surfaces/Overlay/OverlayPositions.h"
#include "OrvoUI/Surfaces/Overlay/OverlayWindowAdapter.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "testing/TemporaryFolder.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using OrvoUI::Model::Staging;

namespace Orvo {
namespace {

using OrvoUI::DesignSystem::ColorScheme;
using OrvoUI::Model::ModelSetup;
using OrvoUI::Model::OverlayMode;
using OrvoUI::Model::ContractKit::AppModelTesting;

// A desktop that takes the keys Orvo asks for, whose answer and presses
// the test makes.
class FakeDesktopKeys final : public GlobalShortcuts {
  public:
    std::vector<GlobalShortcut> bound;
    State current = State::unknown;
    QString toggleTrigger;
    State state() const override { return current; }
    void bind(const std::vector<GlobalShortcut>& shortcuts) override { bound = shortcuts; }
    QString trigger(const QString& id) const override {
        return id == "toggle-recording" ? toggleTrigger : QString();
    }
    void answer(State state) {
        current = state;
        emit stateChanged();
    }
    void describe(const QString& text) {
        toggleTrigger = text;
        emit triggersChanged();
    }
    void press(const QString& id) { emit activated(id); }
};

class FakeTray final : public TrayIcon {
  public:
    bool available = true;
    int shows = 0;
    std::vector<bool> recording;         // every icon set, in order
    std::vector<ColorScheme> schemes;    // every panel look told, in order
    std::vector<QPalette> menuPalettes;  // every menu look told, in order
    std::vector<QString> messages;

    bool isAvailable() const override { return available; }
    // A tray host starts or quits while the app runs.
    void setAvailable(bool on) {
        available = on;
        if (onAvailabilityChanged) onAvailabilityChanged();
    }
    void show() override { ++shows; }
    void setRecording(bool on) override { recording.push_back(on); }
    void setPanelScheme(ColorScheme scheme) override { schemes.push_back(scheme); }
    void setMenuPalette(const QPalette& palette) override { menuPalettes.push_back(palette); }
    void showMessage(const QString& title, const QString&) override { messages.push_back(title); }
};

struct ShellRig {
    // Before the harness, so that its executor outlives the engine's
    // objects, as the app's does: a screen's waits stop on it as they go.
    AppModelTesting testing;
    OrvoUI::Testing::QmlHarness harness;
    FakeTray* tray = nullptr;
    int quitRequests = 0;
    // The questions asked before stopping model downloads, unanswered.
    std::vector<std::function<void(bool)>> stopQuestions;
    std::shared_ptr<OrvoUI::Model::MemorySettings> settings =
        std::make_shared<OrvoUI::Model::MemorySettings>();
    std::unique_ptr<AppShell> shell;

    explicit ShellRig(const std::map<std::string, std::string>& environment = {},
                      bool trayAvailable = true, const AppModelTesting::Options& options = {})
        : testing(options) {
        AppShell::Setup setup;
        setup.options = LaunchOptions(environment);
        auto fake = std::make_unique<FakeTray>();
        fake->available = trayAvailable;
        tray = fake.get();
        setup.tray = std::move(fake);
        setup.requestQuit = [this] { ++quitRequests; };
        setup.askToStopModelWork = [this](std::function<void(bool)> answer) {
            stopQuestions.push_back(std::move(answer));
        };
        setup.settings = settings;
        shell = std::make_unique<AppShell>(harness.engine(), testing.model, std::move(setup));
    }

    // The app's screens in the main window, through `bridge`, which
    // outlives them.
    void showScreens(OrvoUI::App::AppBridge& bridge) {
        OrvoUI::App::AppBridge::install(harness.engine(), bridge);
        // The screens' transitions would still run when this test's engine
        // is gone and the next test's event loop turns.
        auto* environment = OrvoUI::DesignSystem::Environment::of(harness.engine());
        auto still = environment->overrides();
        still.staticMotion = true;
        environment->setOverrides(still);
    }

    // The main window and over it the standard overlay, with the app's views.
    QQuickWindow* openOverlay() {
        shell->installSurfaces();
        if (!shell->openMainWindow()) return nullptr;
        Staging::set(navigationOf(*testing).overlay, OverlayMode::standard);
        harness.settle();
        return shell->overlayWindow();
    }

    // A recording started and the standard overlay open over it.
    QQuickWindow* recordWithOverlay() {
        testing.live->start();
        Staging::set(navigationOf(*testing).overlay, OverlayMode::standard);
        harness.settle();
        return shell->overlayWindow();
    }

    // By objectName among the visual children of a window.
    static QQuickItem* itemIn(QQuickWindow* window, const QString& name) {
        std::vector<QQuickItem*> items{window->contentItem()};
        while (!items.empty()) {
            QQuickItem* item = items.back();
            items.pop_back();
            if (item->objectName() == name) return item;
            for (QQuickItem* child : item->childItems()) items.push_back(child);
        }
        return nullptr;
    }

    QString overlayText() const {
        QQuickWindow* overlay = shell->overlayWindow();
        if (!overlay) return {};
        std::vector<QQuickItem*> items{overlay->contentItem()};
        while (!items.empty()) {
            QQuickItem* item = items.back();
            items.pop_back();
            if (item->inherits("QQuickText")) return item->property("text").toString();
            for (QQuickItem* child : item->childItems()) items.push_back(child);
        }
        return {};
    }
};

TEST(AppShell, TheWindowsGlossaryTipsFollowTheLibrary) {
    ShellRig rig;
    const auto& environment = *OrvoUI::DesignSystem::Environment::of(rig.harness.engine());
    EXPECT_TRUE(environment.glossaryTips().empty());
    OrvoUI::Model::GlossaryTerm defined;
    defined.term = "e-KYC";
    defined.definition = "Electronic identity check";
    OrvoUI::Model::GlossaryTerm bare;
    bare.term = "roadmap";
    rig.testing.store->setGlossary({defined, bare});
    rig.harness.settle();
    EXPECT_EQ(
        environment.glossaryTips(),
        (OrvoUI::DesignSystem::Environment::GlossaryTips{{"e-KYC", "Electronic identity check"}}));
}

TEST(AppShell, TheSampleLibraryKeepsTheDemoTips) {
    OrvoUI::Testing::QmlHarness harness;
    AppModelTesting::Options options;
    options.sampleStore = true;
    AppModelTesting testing(options);
    AppShell::Setup setup;
    setup.tray = std::make_unique<FakeTray>();
    AppShell shell(harness.engine(), testing.model, std::move(setup));
    EXPECT_EQ(OrvoUI::DesignSystem::Environment::of(harness.engine())->glossaryTips(),
              OrvoUI::Model::SampleData::glossaryTips());
}

TEST(AppShell, TheMainWindowTakesItsSizeAndFlagsFromTheOptionsAndClosingItKeepsTheApp) {
    struct Case {
        std::map<std::string, std::string> environment;
        QSize size;
        bool staticMotion;
    };
    const Case cases[] = {
        {{}, QSize(1200, 780), false},
        {{{"ORVO_WINDOW_SIZE", "1400x900"}}, QSize(1400, 900), false},
        {{{"ORVO_UITEST", "1"}}, QSize(1200, 780), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        ShellRig rig(c.environment);
        QQuickWindow* main = rig.shell->openMainWindow();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(rig.shell->openMainWindow(), main);  // once
        rig.harness.settle();
        EXPECT_EQ(main->objectName(), "main");
        EXPECT_EQ(main->title(), "Orvo");
        if (c.staticMotion) {
            // A UI test's placement: at 24,24 inside the visible area, cut
            // to fit it.
            const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_EQ(main->geometry(), QRect(visible.topLeft() + QPoint(24, 24),
                                              c.size.boundedTo(visible.size() - QSize(24, 24))));
        } else if (c.environment.empty()) {
            // A first launch's window fits the screen, with room around it.
            const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_EQ(main->size(), c.size.boundedTo(visible.size() - QSize(48, 48)));
        } else {
            EXPECT_EQ(main->size(), c.size);
        }
        EXPECT_FALSE(main->flags().testFlag(Qt::FramelessWindowHint));
        const auto& environment = *OrvoUI::DesignSystem::Environment::of(rig.harness.engine());
        EXPECT_EQ(environment.staticMotion(), c.staticMotion);

        main->close();
        rig.harness.settle();
        EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
        rig.shell->showMainWindow();
        rig.harness.settle();
        EXPECT_TRUE(main->isVisible());
    }
}

TEST(AppShell, TheMainWindowOpensWhereItWasLeftAndKeepsWhereItGoes) {
    {
        ShellRig rig;
        SavedMainWindow{{30, 40, 600, 500}, false}.save(*rig.settings);
        QQuickWindow* main = rig.shell->openMainWindow();
        ASSERT_NE(main, nullptr);
        rig.harness.settle();
        EXPECT_EQ(main->geometry(), QRect(30, 40, 600, 500));
        main->setGeometry(50, 60, 640, 520);
        rig.harness.settle();
        main->close();
        rig.harness.settle();
        EXPECT_EQ(SavedMainWindow::load(*rig.settings),
                  (SavedMainWindow{{50, 60, 640, 520}, false}));
    }
    // A size the launch forces is neither taken from nor kept for the user.
    for (const auto& environment : std::vector<std::map<std::string, std::string>>{
             {{"ORVO_WINDOW_SIZE", "700x600"}}, {{"ORVO_UITEST", "1"}}}) {
        ShellRig rig(environment);
        SavedMainWindow{{30, 40, 600, 500}, false}.save(*rig.settings);
        QQuickWindow* main = rig.shell->openMainWindow();
        ASSERT_NE(main, nullptr);
        rig.harness.settle();
        EXPECT_NE(main->size(), QSize(600, 500)) << environment.begin()->first;
        main->setGeometry(50, 60, 640, 520);
        rig.harness.settle();
        main->close();
        rig.harness.settle();
        EXPECT_EQ(rig.settings->string(SavedMainWindow::defaultsKey), "30 40 600 500");
    }
}

TEST(AppShell, AUITestThatTimesAnimationsDrawsThemAsShipped) {
    ShellRig rig({{"ORVO_UITEST", "1"}, {"ORVO_UITEST_MOTION", "1"}});
    EXPECT_FALSE(OrvoUI::DesignSystem::Environment::of(rig.harness.engine())->staticMotion());
}

TEST(AppShell, TheOverlayOpensOnAModeSwitchesContentAndClosesOnNone) {
    ShellRig rig;
    ASSERT_NE(rig.shell->openMainWindow(), nullptr);
    rig.harness.settle();
    EXPECT_EQ(rig.shell->overlayWindow(), nullptr);

    Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::compact);
    rig.harness.settle();
    QQuickWindow* overlay = rig.shell->overlayWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->objectName(), "overlay");
    EXPECT_EQ(overlay->title(), "Overlay");
    for (const auto flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint})
        EXPECT_TRUE(overlay->flags().testFlag(flag)) << flag;
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(rig.overlayText(), "compact");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // At the top right, twelve from the edges.
    EXPECT_EQ(overlay->position(),
              QPoint(area.right() + 1 - 12 - overlay->width(), area.top() + 12));
    // Sized by its content, its corners cut off.
    EXPECT_GT(overlay->width(), 1);
    EXPECT_FALSE(overlay->mask().isEmpty());
    EXPECT_FALSE(overlay->mask().contains(QPoint(0, 0)));

    Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::ask);
    rig.harness.settle();
    EXPECT_EQ(rig.shell->overlayWindow(), overlay);
    EXPECT_EQ(rig.overlayText(), "ask");

    // The user moved it; once it settled, the next opening starts there.
    overlay->setPosition(area.topLeft() + QPoint(40, 50));
    rig.harness.settle();
    rig.testing.executor.advance(1);
    Staging::set(navigationOf(*rig.testing).overlay, std::nullopt);
    rig.harness.settle();
    EXPECT_EQ(rig.shell->overlayWindow(), nullptr);
    Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::standard);
    rig.harness.settle();
    ASSERT_NE(rig.shell->overlayWindow(), nullptr);
    EXPECT_EQ(rig.shell->overlayWindow()->position(), area.topLeft() + QPoint(40, 50));
    EXPECT_EQ(rig.overlayText(), "standard");
}

// Qt scales a window's mask to device pixels when it is set, so the cut is
// set again whenever the scale may have changed, though the overlay's size
// in points did not. The test's one screen stands in for the other; each
// change starts from the quarter that a cut made at half the scale covers.
TEST(AppShell, TheOverlaysCutIsSetAgainOnAChangeOfScreenOrScale) {
    ShellRig rig;
    QQuickWindow* overlay = rig.openOverlay();
    ASSERT_NE(overlay, nullptr);
    QScreen* screen = overlay->screen();
    ASSERT_NE(screen, nullptr);
    const QRect whole(QPoint(0, 0), overlay->size());
    ASSERT_EQ(overlay->mask().boundingRect(), whole);

    // In order: the screens' own signals count after a change of screen too.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"moved onto another screen", [&] { emit overlay->screenChanged(screen); }},
        {"its screen's logical density",
         [&] { emit screen->logicalDotsPerInchChanged(screen->logicalDotsPerInch()); }},
        {"its screen's physical density",
         [&] { emit screen->physicalDotsPerInchChanged(screen->physicalDotsPerInch()); }},
    };
    for (const auto& [change, happen] : changes) {
        overlay->setMask(QRegion(0, 0, whole.width() / 2, whole.height() / 2));
        happen();
        rig.harness.settle();
        EXPECT_EQ(overlay->mask().boundingRect(), whole) << change;
        EXPECT_FALSE(overlay->mask().contains(QPoint(0, 0))) << change;
    }
}

// Presses `window` at `grip`, moves the pointer by `by` in steps and lets
// go, each event at its global position wherever the window is by then.
void shellDragWindow(QQuickWindow* window, QPoint grip, QPoint by) {
    const QPoint start = window->mapToGlobal(grip);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip);
    QPoint pointer = start;
    for (int i = 1; i <= 4; ++i) {
        pointer = start + by * i / 4;
        QTest::mouseMove(window, pointer - window->position());
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, pointer - window->position());
    QCoreApplication::processEvents();
}

TEST(AppShell, TheOverlayDragsByItsBackgroundAndKeepsItsPlacePerScreen) {
    ShellRig rig;
    QQuickWindow* overlay = rig.openOverlay();
    ASSERT_NE(overlay, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint standard(area.right() + 1 - 12 - overlay->width(), area.top() + 12);
    ASSERT_EQ(overlay->position(), standard);

    // A press on a button is the button's: the window stays.
    QQuickItem* stop = ShellRig::itemIn(overlay, QStringLiteral("overlay.stop"));
    ASSERT_NE(stop, nullptr);
    const QPoint onStop =
        stop->mapToScene(QPointF(stop->width() / 2, stop->height() / 2)).toPoint();
    shellDragWindow(overlay, onStop, QPoint(-200, 150));
    rig.testing.executor.advance(1);
    EXPECT_EQ(overlay->position(), standard);

    // Anywhere else the background takes the press and the window follows.
    // The header's title, between the clock and the buttons.
    shellDragWindow(overlay, QPoint(120, 19), QPoint(-300, 150));
    EXPECT_EQ(overlay->position(), standard + QPoint(-300, 150));
    rig.testing.executor.advance(1);
    const auto key = OrvoUI::Surfaces::OverlayPositions::key(OrvoUI::Surfaces::overlayDisplay(
        *overlay->screen(), OrvoUI::Surfaces::primaryScreenGeometry()));
    const auto saved = OrvoUI::Surfaces::OverlayPositions::load(*rig.settings);
    ASSERT_EQ(saved.byDisplay.count(key), 1u) << key;

    // Opened again: where it was left on this screen.
    Staging::set(navigationOf(*rig.testing).overlay, std::nullopt);
    rig.harness.settle();
    Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::standard);
    rig.harness.settle();
    ASSERT_NE(rig.shell->overlayWindow(), nullptr);
    EXPECT_EQ(rig.shell->overlayWindow()->position(), standard + QPoint(-300, 150));

    // A place kept for another screen is not this one's, and a place off
    // this screen comes back onto it.
    using Anchor = OrvoUI::Surfaces::OverlayAnchor;
    OrvoUI::Surfaces::OverlayPositions elsewhere;
    elsewhere.byDisplay["Elsewhere-640x480"] =
        Anchor{Anchor::Horizontal::leading, Anchor::Vertical::bottom, 40, 30};
    elsewhere.byDisplay[key] =
        Anchor{Anchor::Horizontal::leading, Anchor::Vertical::top, 50000, 12};
    elsewhere.save(*rig.settings);
    Staging::set(navigationOf(*rig.testing).overlay, std::nullopt);
    rig.harness.settle();
    Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::standard);
    rig.harness.settle();
    QQuickWindow* reopened = rig.shell->overlayWindow();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->position(), QPoint(area.right() + 1 - reopened->width(), area.top() + 12));
}

// Escape puts the overlay away as it does any transient window: with the
// keys on the window itself or on one of its controls, and running none.
TEST(AppShell, EscapePutsTheOverlayAwayAndRunsNothing) {
    for (const QString& focused : {QString(), QStringLiteral("overlay.stop")}) {
        SCOPED_TRACE(focused.toStdString());
        ShellRig rig;
        OrvoUI::App::AppBridge bridge{rig.testing.model};
        rig.showScreens(bridge);
        rig.shell->installSurfaces();
        ASSERT_NE(rig.shell->openMainWindow(), nullptr);
        rig.testing.live->start();
        Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::standard);
        rig.harness.settle();
        QQuickWindow* overlay = rig.shell->overlayWindow();
        ASSERT_NE(overlay, nullptr);
        if (!focused.isEmpty()) {
            QQuickItem* control = ShellRig::itemIn(overlay, focused);
            ASSERT_NE(control, nullptr);
            control->forceActiveFocus(Qt::TabFocusReason);
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &escape);
        rig.harness.settle();
        EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), std::nullopt);
        EXPECT_EQ(rig.shell->overlayWindow(), nullptr);
        EXPECT_EQ(rig.testing.live->state(), OrvoUI::Model::LiveState::recording);
    }
}

TEST(AppShell, AModeSetBeforeTheShellOpensNothingUntilItChanges) {
    OrvoUI::Testing::QmlHarness harness;
    AppModelTesting testing;
    Staging::set(navigationOf(*testing).overlay, OverlayMode::standard);
    AppShell::Setup setup;
    AppShell shell(harness.engine(), testing.model, std::move(setup));
    ASSERT_NE(shell.openMainWindow(), nullptr);
    harness.settle();
    EXPECT_EQ(shell.overlayWindow(), nullptr);
    Staging::set(navigationOf(*testing).overlay, OverlayMode::compact);
    harness.settle();
    EXPECT_NE(shell.overlayWindow(), nullptr);
}

TEST(AppShell, TheTrayShowsRecordingUnlessIdleOpensItsPanelAndQuits) {
    ShellRig rig;
    EXPECT_EQ(rig.tray->shows, 1);
    EXPECT_EQ(rig.tray->recording, std::vector<bool>{false});
    rig.testing.live->start();
    rig.testing.live->pause();
    rig.testing.executor.runUntilDone(rig.testing.live->finish());
    EXPECT_EQ(rig.tray->recording, (std::vector<bool>{false, true, true, false}));

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect icon(area.left() + 100, area.top(), 24, 24);
    rig.tray->onActivated(icon);
    rig.harness.settle();
    QQuickWindow* panel = rig.shell->trayPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->position(), QPoint(icon.left(), icon.bottom() + 1));

    rig.tray->onQuit();
    EXPECT_EQ(rig.quitRequests, 1);
}

// Ctrl+Q and the tray's Quit while models download ask first; a yes stops
// the download before the quit, so the quit need not wait for it.
TEST(AppShell, AQuitWhileModelsDownloadAsksAndStopsTheDownloadFirst) {
    ShellRig rig;
    int cancels = 0;
    hooksOf(*rig.testing).onCancelSpeechDownload = [&] { ++cancels; };
    QQuickWindow* window = rig.shell->openMainWindow();
    ASSERT_NE(window, nullptr);
    Staging::set(modelSetupOf(*rig.testing).modelSetup, ModelSetup::downloading({0.4, {}, {}}));

    rig.tray->onQuit();
    ASSERT_EQ(rig.stopQuestions.size(), 1u);
    EXPECT_EQ(rig.quitRequests, 0);
    // One question at a time.
    EXPECT_TRUE(rig.shell->commands()->trigger(QStringLiteral("quit")));
    EXPECT_EQ(rig.stopQuestions.size(), 1u);
    rig.stopQuestions.back()(false);
    EXPECT_EQ(rig.quitRequests, 0);
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(modelSetupOf(*rig.testing).modelSetup.get().isRunning());

    EXPECT_TRUE(rig.shell->commands()->trigger(QStringLiteral("quit")));
    ASSERT_EQ(rig.stopQuestions.size(), 2u);
    rig.stopQuestions.back()(true);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(rig.quitRequests, 1);
    EXPECT_EQ(modelSetupOf(*rig.testing).modelSetup.get(), ModelSetup::idle());

    // Nothing downloading: no question.
    rig.tray->onQuit();
    EXPECT_EQ(rig.stopQuestions.size(), 2u);
    EXPECT_EQ(rig.quitRequests, 2);
}

// The question is about a download; once that ends behind it (failed,
// finished or stopped), the question goes and the quit the user asked for
// goes ahead, without the window coming back.
TEST(AppShell, AQuitQuestionWhoseDownloadEndsQuits) {
    const struct {
        const char* name;
        ModelSetup end;
    } cases[] = {
        {"failed", ModelSetup::failed("Couldn\u2019t download the models.")},
        {"finished", ModelSetup::idle()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a tray, so that a refused quit would bring the window back.
        ShellRig rig({}, false);
        QQuickWindow* window = rig.shell->openMainWindow();
        ASSERT_NE(window, nullptr);
        Staging::set(modelSetupOf(*rig.testing).modelSetup, ModelSetup::downloading({0.4, {}, {}}));
        EXPECT_TRUE(rig.shell->commands()->trigger(QStringLiteral("quit")));
        ASSERT_EQ(rig.stopQuestions.size(), 1u);
        EXPECT_EQ(rig.quitRequests, 0);

        Staging::set(modelSetupOf(*rig.testing).modelSetup, ModelSetup::downloading({0.5, {}, {}}));
        EXPECT_EQ(rig.quitRequests, 0);
        Staging::set(modelSetupOf(*rig.testing).modelSetup, c.end);
        EXPECT_EQ(rig.quitRequests, 1);
        // The withdrawn question's answer changes nothing.
        window->hide();
        rig.stopQuestions.back()(false);
        EXPECT_EQ(rig.quitRequests, 1);
        EXPECT_FALSE(window->isVisible());
        // Another quit asks nothing: no download runs.
        EXPECT_TRUE(rig.shell->commands()->trigger(QStringLiteral("quit")));
        EXPECT_EQ(rig.stopQuestions.size(), 1u);
        EXPECT_EQ(rig.quitRequests, 2);
    }
}

// The panel as the shell opens it from the icon, with its own view.
struct PanelShellRig : ShellRig {
    OrvoUI::App::AppBridge bridge{testing.model};
    QRect icon;

    PanelShellRig() {
        OrvoUI::App::AppBridge::install(harness.engine(), bridge);
        shell->installSurfaces();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        icon = QRect(area.left() + 100, area.top(), 24, 24);
    }
    void clickIcon() {
        tray->onActivated(icon);
        harness.settle();
    }
    bool panelShown() const { return shell->trayPanel() && shell->trayPanel()->isVisible(); }
    void later(double seconds) { testing.executor.advance(seconds); }
};

TEST(AppShell, TheIconOpensThePanelAndASecondClickClosesIt) {
    PanelShellRig rig;
    rig.clickIcon();
    EXPECT_TRUE(rig.panelShown());
    rig.clickIcon();
    EXPECT_FALSE(rig.panelShown());
    rig.clickIcon();
    EXPECT_TRUE(rig.panelShown());
}

TEST(AppShell, EscapeAndEveryItemPutThePanelAway) {
    PanelShellRig rig;
    rig.clickIcon();
    ASSERT_TRUE(rig.panelShown());
    QQuickWindow* panel = rig.shell->trayPanel();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &escape);
    rig.harness.settle();
    EXPECT_FALSE(rig.panelShown());
    EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), std::nullopt);

    rig.clickIcon();
    ASSERT_TRUE(rig.panelShown());
    QQuickItem* overlay = ShellRig::itemIn(panel, QStringLiteral("menubar.item.overlay"));
    ASSERT_NE(overlay, nullptr);
    QMetaObject::invokeMethod(overlay, "activate");
    rig.harness.settle();
    EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), OverlayMode::standard);
    EXPECT_FALSE(rig.panelShown());
}

TEST(AppShell, APressOutsideOrAnotherWindowTakingTheFocusClosesThePanel) {
    struct Case {
        const char* what;
        std::function<void(PanelShellRig&)> leave;
    };
    const Case cases[] = {
        {"a press outside",
         [](PanelShellRig& r) {
             QQuickWindow* panel = r.shell->trayPanel();
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(-5, -5),
                               panel->mapToGlobal(QPointF(-5, -5)), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
             QCoreApplication::sendEvent(panel, &press);
         }},
        {"the main window activated",
         [](PanelShellRig& r) {
             QQuickWindow* main = r.shell->mainWindow();
             main->requestActivate();
         }},
    };
    for (const Case& c : cases) {
        PanelShellRig rig;
        ASSERT_NE(rig.shell->openMainWindow(), nullptr);
        rig.harness.settle();
        rig.clickIcon();
        ASSERT_TRUE(rig.panelShown()) << c.what;
        ASSERT_TRUE(rig.shell->trayPanel()->isActive()) << c.what;
        // A press inside leaves it open.
        QQuickWindow* panel = rig.shell->trayPanel();
        QMouseEvent inside(QEvent::MouseButtonPress, QPointF(2, 2),
                           panel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &inside);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
                            panel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &release);
        rig.harness.settle();
        EXPECT_TRUE(rig.panelShown()) << c.what;

        c.leave(rig);
        rig.harness.settle();
        EXPECT_FALSE(rig.panelShown()) << c.what;
        // That press was on the icon: the click it gives opens nothing.
        rig.clickIcon();
        EXPECT_FALSE(rig.panelShown()) << c.what;
        // A click of its own later does.
        rig.later(1);
        rig.clickIcon();
        EXPECT_TRUE(rig.panelShown()) << c.what;
    }
}

// A tray at the screen's bottom: the panel stands right above the icon,
// whichever section it showed the last time it was open.
TEST(AppShell, ThePanelIsPlacedByTheHeightOfWhatItShowsNow) {
    PanelShellRig rig;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    rig.icon = QRect(area.left() + 100, area.bottom() + 1 - 30, 24, 24);
    QQuickWindow* panel = nullptr;
    std::vector<int> heights;
    for (const bool recording : {false, true, false}) {
        SCOPED_TRACE(recording ? "recording" : "idle");
        if (recording)
            rig.testing.live->start();
        else if (rig.testing.live->state() != OrvoUI::Model::LiveState::idle)
            rig.testing.executor.runUntilDone(rig.testing.live->finish());
        rig.harness.settle();
        rig.clickIcon();
        ASSERT_TRUE(rig.panelShown());
        panel = rig.shell->trayPanel();
        heights.push_back(panel->height());
        EXPECT_EQ(panel->y() + panel->height(), rig.icon.top());
        rig.clickIcon();
        ASSERT_FALSE(rig.panelShown());
    }
    // The sections differ in height, or the case shows nothing.
    EXPECT_NE(heights[0], heights[1]);
    EXPECT_EQ(heights[0], heights[2]);
}

TEST(AppShell, UnpluggingThePanelsMonitorClosesIt) {
    PanelShellRig rig;
    rig.clickIcon();
    ASSERT_TRUE(rig.panelShown());
    QScreen* screen = rig.shell->trayPanel()->screen();
    ASSERT_NE(screen, nullptr);
    emit qGuiApp->screenRemoved(screen);
    rig.harness.settle();
    EXPECT_FALSE(rig.panelShown());
    // Nothing was pressed: the next click on the icon opens it again.
    rig.clickIcon();
    EXPECT_TRUE(rig.panelShown());
}

TEST(AppShell, ThePanelClosesWhenItsScreenNoLongerHoldsIt) {
    struct Case {
        const char* what;
        // What Qt says as the window system moves the panel or its screen.
        std::function<void(QQuickWindow*)> told;
    };
    const Case cases[] = {
        {"moved onto another screen",
         [](QQuickWindow* panel) { emit panel->screenChanged(panel->screen()); }},
        {"its screen's size or place changed",
         [](QQuickWindow* panel) {
             emit panel->screen()->geometryChanged(panel->screen()->geometry());
         }},
    };
    for (const Case& c : cases) {
        PanelShellRig rig;
        rig.clickIcon();
        ASSERT_TRUE(rig.panelShown()) << c.what;
        QQuickWindow* panel = rig.shell->trayPanel();
        // Still on a screen: it stays open.
        c.told(panel);
        rig.harness.settle();
        EXPECT_TRUE(rig.panelShown()) << c.what;

        QRect beyond = panel->geometry();
        for (const QScreen* screen : QGuiApplication::screens())
            beyond.moveLeft(std::max(beyond.left(), screen->geometry().right() + 100));
        panel->setPosition(beyond.topLeft());
        ASSERT_EQ(panel->position(), beyond.topLeft()) << c.what;
        c.told(panel);
        rig.harness.settle();
        EXPECT_FALSE(rig.panelShown()) << c.what;
        // Nothing was pressed: the next click on the icon opens it again,
        // on a screen.
        rig.clickIcon();
        EXPECT_TRUE(rig.panelShown()) << c.what;
        EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().intersects(panel->geometry()))
            << c.what;
    }
}

// The icon theme and desktop entry as a test found them, put back at its end.
struct ThemeScope {
    QStringList paths = QIcon::themeSearchPaths();
    QString theme = QIcon::themeName();
    QString entry = QGuiApplication::desktopFileName();
    ~ThemeScope() {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
        QGuiApplication::setDesktopFileName(entry);
    }
};

// The install names its icons after the desktop entry, which the window
// system matches the window by; the window asks the theme for that name.
TEST(AppShell, TheWindowIconIsTheThemesIconOfTheDesktopEntry) {
    OrvoUI::Testing::ensureGuiApplication();
    platform::testing::TemporaryFolder themes("orvo-icons");
    themes.write("orvo-test/index.theme",
                 "[Icon Theme]\nName=Orvo test\nDirectories=48x48/apps\n\n"
                 "[48x48/apps]\nSize=48\nType=Fixed\n");
    std::filesystem::create_directories(themes / "orvo-test/48x48/apps");
    QImage mark(48, 48, QImage::Format_ARGB32);
    mark.fill(Qt::red);
    ASSERT_TRUE(mark.save(
        QString::fromStdString((themes / "orvo-test/48x48/apps/app.orvo.Test.png").string())));
    // A themed icon is looked up again once the theme changes: the theme
    // stays until the icon has been read.
    const ThemeScope scope;
    QIcon::setThemeSearchPaths({QString::fromStdString(themes.path().string())});
    QIcon::setThemeName(QStringLiteral("orvo-test"));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.orvo.Test"));
    const QIcon icon = AppShell::windowIcon();
    EXPECT_EQ(icon.name(), QStringLiteral("app.orvo.Test"));
    EXPECT_EQ(icon.pixmap(48).toImage().pixelColor(24, 24), QColor(Qt::red));
}

// Task switchers and panels pick the size they draw; one picture is scaled,
// and blurs. The X11 window icon takes the sizes offered in their order and
// stops at the first too large for its request, so they come smallest first
// whether the theme has the icon (its folders listed large ones first) or
// not.
TEST(AppShell, TheWindowIconOffersTheUsualSizesSmallestFirst) {
    OrvoUI::Testing::ensureGuiApplication();
    const ThemeScope scope;
    const QList<QSize> offered = {QSize(16, 16), QSize(24, 24),   QSize(32, 32),  QSize(48, 48),
                                  QSize(64, 64), QSize(128, 128), QSize(256, 256)};
    const int themeSizes[] = {512, 64, 48, 256, 16, 32, 128};
    for (const bool themed : {true, false}) {
        SCOPED_TRACE(themed ? "the theme's icon" : "no icon in the theme");
        platform::testing::TemporaryFolder themes("orvo-icons");
        std::string index = "[Icon Theme]\nName=Orvo test\nDirectories=";
        std::string folders;
        for (const int size : themeSizes) {
            const std::string folder = std::to_string(size) + "x" + std::to_string(size) + "/apps";
            index += folder + ",";
            folders += "\n[" + folder + "]\nSize=" + std::to_string(size) + "\nType=Fixed\n";
            if (!themed) continue;
            std::filesystem::create_directories(themes / "orvo-test" / folder);
            QImage picture(size, size, QImage::Format_ARGB32);
            picture.fill(Qt::red);
            ASSERT_TRUE(picture.save(QString::fromStdString(
                (themes / "orvo-test" / folder / "app.orvo.Test.png").string())));
        }
        themes.write("orvo-test/index.theme", index + "\n" + folders);
        QIcon::setThemeSearchPaths({QString::fromStdString(themes.path().string())});
        QIcon::setThemeName(QStringLiteral("orvo-test"));
        QGuiApplication::setDesktopFileName(QStringLiteral("app.orvo.Test"));
        const QIcon icon = AppShell::windowIcon();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.name(), themed ? QStringLiteral("app.orvo.Test") : QString());
        EXPECT_EQ(icon.availableSizes(), offered);
        for (const QSize& size : offered) {
            SCOPED_TRACE(size.width());
            const QImage image = icon.pixmap(size, 1).toImage();
            EXPECT_EQ(image.size(), size);
            // The theme's red, or the mark's violet tile near the top.
            const QColor seen = image.pixelColor(size.width() / 2, size.height() / 8);
            EXPECT_GT(seen.alpha(), 200);
            if (themed)
                EXPECT_EQ(seen, QColor(Qt::red));
            else
                EXPECT_GT(seen.blue(), seen.green() + 60);
        }
    }
}

TEST(AppShell, TheTrayIconTakesDarkInkOnALightPanelAndWhiteOnADarkOne) {
    struct Case {
        std::optional<ColorScheme> fixed;
        std::optional<ColorScheme> desktop;
        ColorScheme panel;
    };
    const auto light = ColorScheme::light;
    const auto dark = ColorScheme::dark;
    const Case cases[] = {
        // The desktop's scheme where it states one.
        {std::nullopt, light, light},
        {std::nullopt, dark, dark},
        // A desktop that states none, or has no portal: most panels are
        // dark, and dark ink on them hardly shows.
        {std::nullopt, std::nullopt, dark},
        // A test's fixed scheme first.
        {dark, light, dark},
        {light, dark, light},
        {light, std::nullopt, light},
    };
    for (const Case& c : cases) EXPECT_EQ(trayPanelScheme(c.fixed, c.desktop), c.panel);

    // The icon follows the look as it changes, told once per change; the
    // app's own appearance is not the panel's.
    ShellRig rig;
    auto* environment = OrvoUI::DesignSystem::Environment::of(rig.harness.engine());
    ASSERT_EQ(environment->desktopColorScheme(), std::nullopt) << "a desktop portal answered";
    // The harness fixes a light look.
    EXPECT_EQ(rig.tray->schemes, std::vector<ColorScheme>{light});
    environment->setAppearance(OrvoUI::DesignSystem::AppearanceChoice::dark);
    auto overrides = environment->overrides();
    overrides.colorScheme.reset();
    environment->setOverrides(overrides);
    EXPECT_EQ(rig.tray->schemes, (std::vector<ColorScheme>{light, dark}));
    overrides.uiScale = 1.25;
    environment->setOverrides(overrides);
    environment->setAppearance(OrvoUI::DesignSystem::AppearanceChoice::light);
    ASSERT_EQ(environment->values().colorScheme, light);
    EXPECT_EQ(rig.tray->schemes, (std::vector<ColorScheme>{light, dark}));
}

// The menu is Orvo's, drawn by Qt where the tray host does not draw it: a
// white menu beside the dark panel and windows glares.
TEST(AppShell, TheTrayMenuTakesTheAppsLook) {
    const auto looksDark = [](const QPalette& palette) {
        return palette.color(QPalette::Window).lightnessF() < 0.3 &&
               palette.color(QPalette::WindowText).lightnessF() > 0.8 &&
               palette.color(QPalette::Base).lightnessF() < 0.3 &&
               palette.color(QPalette::Text).lightnessF() > 0.8;
    };
    const auto looksLight = [](const QPalette& palette) {
        return palette.color(QPalette::Window).lightnessF() > 0.8 &&
               palette.color(QPalette::WindowText).lightnessF() < 0.3 &&
               palette.color(QPalette::Base).lightnessF() > 0.8 &&
               palette.color(QPalette::Text).lightnessF() < 0.3;
    };
    ShellRig rig;
    auto* environment = OrvoUI::DesignSystem::Environment::of(rig.harness.engine());
    ASSERT_EQ(environment->desktopColorScheme(), std::nullopt) << "a desktop portal answered";
    // The harness fixes a light look.
    ASSERT_EQ(rig.tray->menuPalettes.size(), 1u);
    EXPECT_TRUE(looksLight(rig.tray->menuPalettes.back()));

    auto overrides = environment->overrides();
    overrides.colorScheme = ColorScheme::dark;
    environment->setOverrides(overrides);
    ASSERT_EQ(rig.tray->menuPalettes.size(), 2u);
    const QPalette dark = rig.tray->menuPalettes.back();
    EXPECT_TRUE(looksDark(dark));
    // A disabled entry reads dimmer than an enabled one; the row under the
    // pointer stands out from the ground.
    EXPECT_LT(dark.color(QPalette::Disabled, QPalette::Text).lightnessF(),
              dark.color(QPalette::Active, QPalette::Text).lightnessF());
    EXPECT_NE(dark.color(QPalette::Highlight), dark.color(QPalette::Window));
    overrides.uiScale = 1.25;
    environment->setOverrides(overrides);
    EXPECT_EQ(rig.tray->menuPalettes.size(), 2u);

    // The app's own appearance, with no desktop preference.
    overrides.colorScheme.reset();
    environment->setOverrides(overrides);
    ASSERT_EQ(rig.tray->menuPalettes.size(), 3u);
    EXPECT_TRUE(looksLight(rig.tray->menuPalettes.back()));
    environment->setAppearance(OrvoUI::DesignSystem::AppearanceChoice::dark);
    ASSERT_EQ(rig.tray->menuPalettes.size(), 4u);
    EXPECT_TRUE(looksDark(rig.tray->menuPalettes.back()));
}

TEST(AppShell, TheMainWindowShowsTheCommandTableAndItsQuitIsAQuitRequest) {
    ShellRig rig;
    QQuickWindow* window = rig.shell->openMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(rig.shell->commands(), nullptr);
    auto* bar = window->property("menuBar").value<QQuickItem*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("menu.bar"));
    // Orvo, Edit, Meeting, View and Help.
    EXPECT_EQ(bar->property("count").toInt(), 5);

    EXPECT_TRUE(rig.shell->commands()->trigger(QStringLiteral("quit")));
    EXPECT_EQ(rig.quitRequests, 1);
    // The bar's items run the same table; each menu makes its items when it
    // first opens.
    EXPECT_EQ(rig.harness.find(QStringLiteral("menu.command.toggleOverlay")), nullptr);
    const QQmlListReference menus(bar, "menus");
    for (qsizetype i = 0; i < menus.count(); ++i) {
        QMetaObject::invokeMethod(menus.at(i), "open");
        rig.harness.settle();
        QMetaObject::invokeMethod(menus.at(i), "close");
        rig.harness.settle();
    }
    QObject* overlay = rig.harness.find(QStringLiteral("menu.command.toggleOverlay"));
    ASSERT_NE(overlay, nullptr);
    QMetaObject::invokeMethod(overlay, "triggered");
    rig.harness.settle();
    EXPECT_EQ(navigationOf(*rig.testing).overlay.get(), OverlayMode::standard);
}

TEST(AppShell, TheSurfacesShowTheirViewsAndReachTheMainWindowAndTheQuitPath) {
    ShellRig rig;
    rig.shell->installSurfaces();
    QQuickWindow* main = rig.shell->openMainWindow();
    ASSERT_NE(main, nullptr);
    Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::compact);
    rig.harness.settle();
    QQuickWindow* overlay = rig.shell->overlayWindow();
    ASSERT_NE(overlay, nullptr);
    QQuickItem* view = ShellRig::itemIn(overlay, QStringLiteral("overlay.root"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->property("mode").toString(), "compact");
    // The pill's corners are cut at its own radius.
    EXPECT_DOUBLE_EQ(overlay->property("cornerRadius").toReal(), 22);
    EXPECT_FALSE(overlay->mask().contains(QPoint(4, 4)));

    rig.tray->onActivated(std::nullopt);
    rig.harness.settle();
    ASSERT_NE(rig.shell->trayPanel(), nullptr);
    EXPECT_NE(ShellRig::itemIn(rig.shell->trayPanel(), QStringLiteral("menubar.item.overlay")),
              nullptr);

    // Through the engine's windows: forward shows the main window again,
    // quit is a quit request.
    main->close();
    rig.harness.settle();
    auto* windows = OrvoUI::Surfaces::surfaceWindows(view);
    ASSERT_NE(windows, nullptr);
    windows->bringMainWindowForward();
    rig.harness.settle();
    EXPECT_TRUE(main->isVisible());
    windows->quit();
    EXPECT_EQ(rig.quitRequests, 1);
}

TEST(AppShell, TheMainWindowShowsTheRootViewWithTheAppsRoutes) {
    // Wide enough for the docked sidebar, whatever the test screen's size.
    ShellRig rig(std::map<std::string, std::string>{{"ORVO_WINDOW_SIZE", "1200x780"}});
    OrvoUI::App::AppBridge bridge{rig.testing.model};
    rig.showScreens(bridge);
    rig.shell->installSurfaces();
    QQuickWindow* main = rig.shell->openMainWindow();
    ASSERT_NE(main, nullptr);
    // The turn that makes the first screen, once the host has its size.
    QCoreApplication::processEvents();
    // Every "screen.home" the window made, one it replaced too: its frame
    // is only deleted on a later turn of the loop, which has not come yet.
    std::set<QObject*> frames;
    std::vector<QObject*> objects{main};
    while (!objects.empty()) {
        QObject* object = objects.back();
        objects.pop_back();
        if (object->objectName() == QLatin1String("screen.home")) frames.insert(object);
        for (QObject* child : object->children()) objects.push_back(child);
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* child : item->childItems()) objects.push_back(child);
        }
    }
    // The first screen is made once, for the routes the window is made
    // with: not an empty one first, replaced once they come.
    EXPECT_EQ(frames.size(), 1u);
    rig.harness.settle();
    EXPECT_NE(ShellRig::itemIn(main, QStringLiteral("screen.home")), nullptr);
    EXPECT_NE(ShellRig::itemIn(main, QStringLiteral("sidebar")), nullptr);
    // The registered screens and the sidebar's outline (in the full column)
    // are the app's views.
    Staging::set(layoutOf(*rig.testing).sidebarOverride, OrvoUI::Model::SidebarMode::full);
    rig.harness.settle();
    EXPECT_NE(ShellRig::itemIn(main, QStringLiteral("sidebar.library.all")), nullptr);
    EXPECT_NE(ShellRig::itemIn(main, QStringLiteral("sidebar.folders.new")), nullptr);
    Staging::set(navigationOf(*rig.testing).screen,
                 OrvoUI::Model::Screen::detail("m1", OrvoUI::Model::DetailTab::summary));
    rig.harness.settle();
    EXPECT_NE(ShellRig::itemIn(main, QStringLiteral("screen.detail")), nullptr);
    EXPECT_NE(ShellRig::itemIn(main, QStringLiteral("detail.back")), nullptr);
    Staging::set(navigationOf(*rig.testing).screen,
                 OrvoUI::Model::Screen{OrvoUI::Model::Screen::Kind::home});
    rig.harness.settle();
    // A registered sheet is the app's own view, not an empty stand-in.
    Staging::set(navigationOf(*rig.testing).sheet,
                 OrvoUI::Model::SheetKind::of(OrvoUI::Model::SheetKind::Kind::palette));
    rig.harness.settle();
    EXPECT_NE(rig.harness.find(QStringLiteral("palette.field")), nullptr);
    Staging::set(serviceOf(*rig.testing).requiresAccount, true);
    rig.testing.account->setAccountState(OrvoUI::Model::AccountState::signedOut());
    rig.harness.settle();
    EXPECT_NE(ShellRig::itemIn(main, QStringLiteral("signIn.gate.username")), nullptr);
}

// The first screen is made at the launch size's class and for the screen
// it shows: a narrow window opened on someone's people screen starts on
// that person's detail, not on the list.
TEST(AppShell, TheFirstScreenIsMadeAtTheLaunchSizesClass) {
    ShellRig rig(std::map<std::string, std::string>{{"ORVO_WINDOW_SIZE", "800x700"}});
    OrvoUI::App::AppBridge bridge{rig.testing.model};
    rig.showScreens(bridge);
    Staging::set(navigationOf(*rig.testing).screen, OrvoUI::Model::Screen::people("zofia"));
    rig.shell->installSurfaces();
    QQuickWindow* main = rig.shell->openMainWindow();
    ASSERT_NE(main, nullptr);
    rig.harness.settle();
    EXPECT_EQ(main->size(), QSize(800, 700));
    QQuickItem* frame = ShellRig::itemIn(main, QStringLiteral("screen.people"));
    ASSERT_NE(frame, nullptr);
    auto* people = frame->property("view").value<QQuickItem*>();
    ASSERT_NE(people, nullptr);
    EXPECT_TRUE(people->property("pushed").toBool());
    auto* detail = people->property("detailView").value<QQuickItem*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(people->property("list").value<QQuickItem*>()->isVisible());

    // So does a people screen made afresh for someone later.
    Staging::set(navigationOf(*rig.testing).screen,
                 OrvoUI::Model::Screen{OrvoUI::Model::Screen::Kind::home});
    rig.harness.settle();
    Staging::set(navigationOf(*rig.testing).screen, OrvoUI::Model::Screen::people("marek"));
    rig.harness.settle();
    frame = ShellRig::itemIn(main, QStringLiteral("screen.people"));
    ASSERT_NE(frame, nullptr);
    people = frame->property("view").value<QQuickItem*>();
    ASSERT_NE(people, nullptr);
    EXPECT_EQ(people->property("personID").toString(), "marek");
    EXPECT_TRUE(people->property("pushed").toBool());
}

// The "root view shows" lines logged while it lives, each with the thread
// that said it, among the test's own notes.
class ShownLines {
  public:
    struct Line {
        std::string message;
        std::thread::id thread;
    };

    ShownLines() {
        platform::setLogSink([this](const platform::LogRecord& record) {
            if (record.message.rfind("root view shows", 0) == 0) note(record.message);
        });
    }
    ~ShownLines() { platform::setLogSink({}); }
    ShownLines(const ShownLines&) = delete;
    ShownLines& operator=(const ShownLines&) = delete;

    void note(const std::string& message) {
        const std::lock_guard lock(mutex_);
        lines_.push_back({message, std::this_thread::get_id()});
    }
    std::vector<Line> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const Line& line : lines()) out.push_back(line.message);
        return out;
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        lines_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// The main window, opened with the routes, once its first frame is on the
// screen; none when it cannot be made.
QQuickWindow* openPastTheFirstFrame(ShellRig& rig) {
    rig.shell->installSurfaces();
    QQuickWindow* main = rig.shell->openMainWindow();
    if (!main) return nullptr;
    rig.harness.settle();
    // Whether or not the offscreen window drew a frame meanwhile; a frame
    // after the first says nothing until the screen changes.
    emit main->frameSwapped();
    rig.harness.settle();
    return main;
}

TEST(AppShell, TheFirstFramesScreenIsLoggedBeforeTheWorkThatWaitedForIt) {
    ShellRig rig;
    OrvoUI::App::AppBridge bridge{rig.testing.model};
    rig.showScreens(bridge);
    // The launch's line is the time its first frame showed: the work held
    // for that frame (here a marker) comes after it, however long it runs.
    ShownLines seen;
    QObject::connect(rig.shell.get(), &AppShell::firstFrame, rig.shell.get(),
                     [&seen] { seen.note("held work"); });
    ASSERT_NE(openPastTheFirstFrame(rig), nullptr);
    EXPECT_EQ(seen.messages(),
              (std::vector<std::string>{"root view shows screen.home", "held work"}));
}

TEST(AppShell, AFrameSwappedOnTheRenderThreadSaysTheScreenItsSyncRead) {
    ShellRig rig;
    OrvoUI::App::AppBridge bridge{rig.testing.model};
    rig.showScreens(bridge);
    ShownLines seen;
    QQuickWindow* main = openPastTheFirstFrame(rig);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(seen.lines().size(), 1u);
    seen.clear();
    Staging::set(navigationOf(*rig.testing).screen,
                 OrvoUI::Model::Screen::detail("m1", OrvoUI::Model::DetailTab::summary));
    ASSERT_NE(ShellRig::itemIn(main, QStringLiteral("screen.detail")), nullptr);
    // A render thread's frames, with the window's thread waiting as it does
    // while a frame syncs; the window's thread takes no turn in between, as
    // when the window system's next expose frame holds it.
    const auto onRenderThread = [](const std::function<void()>& frame) {
        std::thread(frame).join();
    };
    const auto frame = [main] {
        emit main->afterSynchronizing();
        emit main->frameSwapped();
    };
    // Synced before the change: that frame does not show the new screen.
    onRenderThread([main] { emit main->frameSwapped(); });
    EXPECT_TRUE(seen.lines().empty());
    onRenderThread(frame);
    const auto lines = seen.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "root view shows screen.detail");
    EXPECT_NE(lines[0].thread, std::this_thread::get_id());
    // Said once per change of screen.
    onRenderThread(frame);
    rig.harness.settle();
    EXPECT_EQ(seen.lines().size(), 1u);
}

// From the onboarding to the frame, the frame's first screen is made a turn
// after the frame: a frame drawn in between shows no screen, and the line
// waits for the one that does.
TEST(AppShell, TheFirstScreenOfTheFrameIsLoggedOnceItIsMade) {
    ShellRig rig;
    OrvoUI::App::AppBridge bridge{rig.testing.model};
    rig.showScreens(bridge);
    Staging::set(navigationOf(*rig.testing).screen,
                 OrvoUI::Model::Screen{OrvoUI::Model::Screen::Kind::onboarding});
    ShownLines seen;
    QQuickWindow* main = openPastTheFirstFrame(rig);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(seen.messages(), std::vector<std::string>{"root view shows screen.onboarding"});
    seen.clear();
    Staging::set(navigationOf(*rig.testing).screen,
                 OrvoUI::Model::Screen{OrvoUI::Model::Screen::Kind::live});
    ASSERT_EQ(ShellRig::itemIn(main, QStringLiteral("screen.live")), nullptr);
    emit main->frameSwapped();
    EXPECT_TRUE(seen.lines().empty());
    rig.harness.settle();
    ASSERT_NE(ShellRig::itemIn(main, QStringLiteral("screen.live")), nullptr);
    emit main->frameSwapped();
    EXPECT_EQ(seen.messages(), std::vector<std::string>{"root view shows screen.live"});
}

// The window tests read the notice from the line of the screen that holds
// it, where it sits above what the screen scrolls.
TEST(AppShell, TheMissingModelsNoticeIsLoggedWithEachScreenThatShowsIt) {
    ShellRig rig;
    OrvoUI::App::AppBridge bridge{rig.testing.model};
    rig.showScreens(bridge);
    Staging::set(modelSetupOf(*rig.testing).modelsRequired, true);
    rig.testing.device->setSpeechFilesPresent(false);
    ShownLines seen;
    QQuickWindow* main = openPastTheFirstFrame(rig);
    ASSERT_NE(main, nullptr);
    const auto sorted = [&seen] {
        std::vector<std::string> messages = seen.messages();
        std::sort(messages.begin(), messages.end());
        seen.clear();
        return messages;
    };
    EXPECT_EQ(sorted(), (std::vector<std::string>{"root view shows banner.missingModels",
                                                  "root view shows screen.home"}));
    const struct {
        OrvoUI::Model::Screen::Kind kind;
        const char* name;
    } screens[] = {{OrvoUI::Model::Screen::Kind::live, "screen.live"},
                   {OrvoUI::Model::Screen::Kind::home, "screen.home"}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        Staging::set(navigationOf(*rig.testing).screen, OrvoUI::Model::Screen{screen.kind});
        rig.harness.settle();
        emit main->frameSwapped();
        EXPECT_EQ(sorted(),
                  (std::vector<std::string>{"root view shows banner.missingModels",
                                            std::string("root view shows ") + screen.name}));
    }
}

TEST(AppShell, TheMeetingsScreenShowsAndGoesWithTheWindow) {
    // The meetings list waits for midnight on the executor; when the
    // engine's objects go, that wait stops there.
    ShellRig rig;
    OrvoUI::App::AppBridge bridge{rig.testing.model};
    rig.showScreens(bridge);
    QQuickWindow* main = openPastTheFirstFrame(rig);
    ASSERT_NE(main, nullptr);
    Staging::set(navigationOf(*rig.testing).screen,
                 OrvoUI::Model::Screen{OrvoUI::Model::Screen::Kind::meetings});
    rig.harness.settle();
    EXPECT_NE(ShellRig::itemIn(main, QStringLiteral("screen.meetings")), nullptr);
}

TEST(AppShell, TheViewsScaleFollowsTheModelWithinItsBounds) {
    ShellRig rig;
    const auto& environment = *OrvoUI::DesignSystem::Environment::of(rig.harness.engine());
    EXPECT_EQ(environment.uiScale(), 1.0);
    struct Case {
        double model;
        double shown;
    };
    for (const Case& c : {Case{1.2, 1.2}, Case{5, 1.3}, Case{0.1, 0.8},
                          Case{std::numeric_limits<double>::quiet_NaN(), 1.0}}) {
        SCOPED_TRACE(c.model);
        Staging::set(layoutOf(*rig.testing).uiScale, c.model);
        rig.harness.settle();
        EXPECT_DOUBLE_EQ(environment.uiScale(), c.shown);
    }
}

// What makes two fonts one font engine: a text in a font the launch did
// not ready ahead makes its engine on the first frame.
std::string engineOf(const QFont& font) {
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    const long pixels =
        font.pixelSize() > 0 ? font.pixelSize() : std::lround(font.pointSizeF() * dpi / 72);
    return font.family().toStdString() + " " + std::to_string(pixels) + "px weight " +
           std::to_string(font.weight()) + (font.italic() ? " italic" : "") + " strategy " +
           std::to_string(static_cast<int>(font.styleStrategy()));
}

// The fonts of the texts a window shows, by their engines.
std::set<std::string> shownFonts(QQuickWindow* window) {
    std::set<std::string> fonts;
    std::vector<QQuickItem*> items{window->contentItem()};
    while (!items.empty()) {
        QQuickItem* item = items.back();
        items.pop_back();
        if (!item->isVisible() || item->opacity() == 0) continue;
        const QVariant font = item->property("font");
        if (font.metaType() == QMetaType::fromType<QFont>() &&
            !item->property("text").toString().isEmpty()) {
            fonts.insert(engineOf(font.value<QFont>()));
        }
        for (QQuickItem* child : item->childItems()) items.push_back(child);
    }
    return fonts;
}

// Every font the home screen's first frame shows is one the launch readies
// while it waits for the QML engine, at the views' scale too.
TEST(AppShell, TheFirstFrameFontsAreThoseTheHomeScreenShows) {
    for (const double scale : {1.0, 1.2}) {
        SCOPED_TRACE(scale);
        AppModelTesting::Options library;
        library.sampleStore = true;
        ShellRig rig({}, true, library);
        OrvoUI::App::AppBridge bridge{rig.testing.model};
        rig.showScreens(bridge);
        Staging::set(layoutOf(*rig.testing).uiScale, scale);
        QQuickWindow* main = openPastTheFirstFrame(rig);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(ShellRig::itemIn(main, QStringLiteral("screen.home")), nullptr);
        const std::set<std::string> shown = shownFonts(main);
        // The menu bar, the toolbar, the start card, the meetings' cards.
        EXPECT_GE(shown.size(), 10u);
        std::set<std::string> readied;
        for (const QFont& font : AppShell::firstFrameFonts(AppShell::viewScale(*rig.testing.model)))
            readied.insert(engineOf(font));
        for (const std::string& font : shown)
            EXPECT_TRUE(readied.count(font)) << font << " is shown but not readied";
    }
}

// A module that lost its plugin, or was renamed, in the Qt installed here
// would only be passed over: the launch would pay its loading again.
TEST(AppShell, EachFirstFrameModuleHasAPluginHere) {
    for (const QString& module : AppShell::firstFrameModules())
        EXPECT_FALSE(OrvoUI::App::PluginsAhead::pluginsOf(module).isEmpty())
            << module.toStdString();
}

// A misnamed module would fail the import ahead, and every module after it
// would be set up the slow way again, one question to the main thread each.
TEST(AppShell, TheFirstFrameModulesImportAhead) {
    OrvoUI::Testing::QmlHarness harness;
    OrvoUI::App::TypesAhead ahead(harness.engine(), AppShell::firstFrameImports(), {});
    EXPECT_EQ(ahead.importError().toStdString(), "");
}

TEST(AppShell, ClosingTheMainWindowQuitsOnlyAnIdleAppWithoutATray) {
    struct Case {
        bool tray;
        bool recording;
        int quits;
        std::vector<QString> messages;
        bool overlay;
    };
    const Case cases[] = {
        {true, false, 0, {}, false},
        {false, false, 1, {}, false},
        // The recording goes on where the user can still see it.
        {true, true, 0, {QString::fromUtf8(AppShell::stillRecordingTitle)}, false},
        {false, true, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tray " << c.tray << " recording " << c.recording);
        ShellRig rig({}, c.tray);
        QQuickWindow* main = rig.shell->openMainWindow();
        ASSERT_NE(main, nullptr);
        rig.harness.settle();
        if (c.recording) rig.testing.live->start();
        main->close();
        rig.harness.settle();
        EXPECT_FALSE(main->isVisible());
        EXPECT_EQ(rig.quitRequests, c.quits);
        EXPECT_EQ(rig.tray->messages, c.messages);
        EXPECT_EQ(navigationOf(*rig.testing.model).overlay.get().has_value(), c.overlay);
        EXPECT_EQ(rig.shell->overlayWindow() != nullptr, c.overlay);
    }
}

// A floating panel leaves the keys with the window the user types in;
// only while it is all that is left of the app (no main window shown, no
// tray icon) does it take them, so that the keyboard still reaches Stop.
TEST(AppShell, TheOverlayTakesTheKeysOnlyWhileItIsAllThatIsLeft) {
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "tray" : "no tray");
        ShellRig rig({}, tray);
        QQuickWindow* main = rig.shell->openMainWindow();
        ASSERT_NE(main, nullptr);
        rig.harness.settle();
        QQuickWindow* overlay = rig.recordWithOverlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

        main->close();
        rig.harness.settle();
        ASSERT_FALSE(main->isVisible());
        ASSERT_EQ(rig.shell->overlayWindow(), overlay);
        EXPECT_EQ(overlay->flags().testFlag(Qt::WindowDoesNotAcceptFocus), tray);
        EXPECT_EQ(overlay->property("onlySurface").toBool(), !tray);
        for (const auto flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint})
            EXPECT_TRUE(overlay->flags().testFlag(flag)) << flag;

        rig.shell->showMainWindow();
        rig.harness.settle();
        EXPECT_TRUE(overlay->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_FALSE(overlay->property("onlySurface").toBool());
    }
}

// With no tray, the overlay put away (Escape, its own close) while the
// main window is closed brings the window back: the recording goes on
// where it can be seen and stopped.
TEST(AppShell, PuttingAwayTheOnlyOverlayBringsTheMainWindowBack) {
    struct Case {
        const char* what;
        bool tray;
        bool recording;
        bool mainBack;
    };
    const Case cases[] = {
        {"no tray, recording", false, true, true},
        {"a tray icon to come back by", true, true, false},
        {"nothing recording", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRig rig({}, c.tray);
        OrvoUI::App::AppBridge bridge{rig.testing.model};
        rig.showScreens(bridge);
        rig.shell->installSurfaces();
        QQuickWindow* main = rig.shell->openMainWindow();
        ASSERT_NE(main, nullptr);
        rig.harness.settle();
        if (c.recording) rig.testing.live->start();
        Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::compact);
        rig.harness.settle();
        main->close();
        rig.harness.settle();
        ASSERT_FALSE(main->isVisible());
        QQuickWindow* overlay = rig.shell->overlayWindow();
        ASSERT_NE(overlay, nullptr);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &escape);
        rig.harness.settle();
        EXPECT_EQ(rig.shell->overlayWindow(), nullptr);
        EXPECT_EQ(main->isVisible(), c.mainBack);
        EXPECT_EQ(rig.testing.live->state() != OrvoUI::Model::LiveState::idle, c.recording);
        EXPECT_EQ(rig.quitRequests, 0);
    }
}

// The tray host quits while the app is hidden in it: the user keeps a way
// back in. With nothing else shown the main window comes back at once; a
// shown overlay becomes that way (it takes the keys and a place in the
// window lists), and putting it away, also by the Stop that ends its
// recording, brings the main window back.
TEST(AppShell, ATrayThatGoesAwayLeavesAWayBackIntoTheApp) {
    struct Case {
        const char* what;
        bool recording;
        bool overlay;
        bool quitting;
        bool mainBackAtOnce;
    };
    const Case cases[] = {
        {"nothing else shown, idle", false, false, false, true},
        {"nothing else shown, recording", true, false, false, true},
        {"the overlay of a recording", true, true, false, false},
        {"an overlay opened on an idle app", false, true, false, false},
        {"the app quitting", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRig rig;
        QQuickWindow* main = rig.shell->openMainWindow();
        ASSERT_NE(main, nullptr);
        rig.harness.settle();
        if (c.recording) rig.testing.live->start();
        if (c.overlay) Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::standard);
        rig.harness.settle();
        main->close();
        rig.harness.settle();
        ASSERT_FALSE(main->isVisible());
        QQuickWindow* overlay = rig.shell->overlayWindow();
        ASSERT_EQ(overlay != nullptr, c.overlay);
        if (c.quitting) rig.shell->commands()->quit();

        rig.tray->setAvailable(false);
        rig.harness.settle();
        EXPECT_EQ(main->isVisible(), c.mainBackAtOnce);
        if (!c.overlay) continue;
        ASSERT_EQ(rig.shell->overlayWindow(), overlay);
        EXPECT_TRUE(overlay->property("onlySurface").toBool());
        EXPECT_FALSE(overlay->flags().testFlag(Qt::WindowDoesNotAcceptFocus));

        if (c.recording)
            recordingOf(*rig.testing.model).stopRecording();
        else
            navigationOf(*rig.testing.model).showOverlay(std::nullopt);
        rig.testing.executor.runQueued();
        rig.harness.settle();
        EXPECT_EQ(rig.shell->overlayWindow(), nullptr);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(rig.quitRequests, 0);
    }
}

// A tray host that starts takes the overlay back out of the keys and the
// window lists, and hides no window the user has open.
TEST(AppShell, ATrayThatComesTakesTheOverlayBackAndHidesNothing) {
    for (const bool mainShown : {false, true}) {
        SCOPED_TRACE(mainShown ? "main window shown" : "main window closed");
        ShellRig rig({}, false);
        QQuickWindow* main = rig.shell->openMainWindow();
        ASSERT_NE(main, nullptr);
        rig.harness.settle();
        rig.recordWithOverlay();
        if (!mainShown) main->close();
        rig.harness.settle();
        QQuickWindow* overlay = rig.shell->overlayWindow();
        ASSERT_NE(overlay, nullptr);
        ASSERT_EQ(overlay->property("onlySurface").toBool(), !mainShown);

        rig.tray->setAvailable(true);
        rig.harness.settle();
        EXPECT_EQ(main->isVisible(), mainShown);
        ASSERT_EQ(rig.shell->overlayWindow(), overlay);
        EXPECT_FALSE(overlay->property("onlySurface").toBool());
        EXPECT_TRUE(overlay->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    }
}

TEST(AppShell, ARecordingThatWentOnWithoutAWindowEndsInTheWindowUnlessTheAppQuits) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quitting" : "stopped");
        ShellRig rig({}, false);
        QQuickWindow* main = rig.shell->openMainWindow();
        ASSERT_NE(main, nullptr);
        rig.harness.settle();
        rig.testing.live->start();
        main->close();
        rig.harness.settle();
        ASSERT_FALSE(main->isVisible());
        if (quit) rig.shell->commands()->quit();
        rig.testing.live->pause();
        rig.testing.executor.runUntilDone(rig.testing.live->finish());
        rig.harness.settle();
        EXPECT_EQ(main->isVisible(), !quit);
        EXPECT_EQ(rig.quitRequests, quit ? 1 : 0);
    }
}

TEST(AppShell, AnotherLaunchsActionsRunAsTheShortcutDoesAndAnswerTheState) {
    ShellRig rig;
    QQuickWindow* main = rig.shell->openMainWindow();
    ASSERT_NE(main, nullptr);
    rig.harness.settle();
    EXPECT_EQ(rig.shell->perform(InstanceAction::stopRecording), "idle");
    EXPECT_EQ(rig.testing.live->state(), OrvoUI::Model::LiveState::idle);
    // Models still to load: the start waits for them, and a stop gives it up.
    rig.testing.live->setSpeechModels(OrvoUI::Model::SpeechModelState::notLoaded());
    EXPECT_EQ(rig.shell->perform(InstanceAction::toggleRecording), "starting");
    EXPECT_EQ(rig.shell->perform(InstanceAction::stopRecording), "idle");
    EXPECT_FALSE(recordingOf(*rig.testing.model).pendingStart.get());

    rig.testing.live->setSpeechModels(OrvoUI::Model::SpeechModelState::ready());
    EXPECT_EQ(rig.shell->perform(InstanceAction::toggleRecording), "recording");
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().kind,
              OrvoUI::Model::Screen::Kind::live);
    // A second start leaves the running recording alone.
    navigationOf(*rig.testing.model)
        .go(OrvoUI::Model::Screen{OrvoUI::Model::Screen::Kind::meetings});
    EXPECT_EQ(rig.shell->perform(InstanceAction::startRecording), "recording");
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get().kind,
              OrvoUI::Model::Screen::Kind::meetings);
    rig.testing.live->pause();
    EXPECT_EQ(rig.shell->recordingState(), "paused");
    // The shortcut shows a paused recording; asked to record, it goes on.
    EXPECT_EQ(rig.shell->perform(InstanceAction::toggleRecording), "paused");
    EXPECT_EQ(rig.shell->perform(InstanceAction::startRecording), "recording");
    const InstanceState stopped = rig.shell->perform(InstanceAction::toggleRecording);
    EXPECT_TRUE(stopped == "saving" || stopped == "idle") << stopped;
    rig.harness.settle();
    EXPECT_EQ(rig.shell->recordingState(), "idle");

    main->close();
    rig.harness.settle();
    EXPECT_EQ(rig.shell->perform(InstanceAction::show), "idle");
    rig.harness.settle();
    EXPECT_TRUE(main->isVisible());
}

TEST(AppShell, TheDesktopsKeyStartsAndStopsARecordingFromAnyApp) {
    OrvoUI::Testing::QmlHarness harness;
    AppModelTesting testing;
    AppShell::Setup setup;
    auto keys = std::make_unique<FakeDesktopKeys>();
    FakeDesktopKeys& desktop = *keys;
    setup.globalShortcuts = std::move(keys);
    AppShell shell(harness.engine(), testing.model, std::move(setup));
    ASSERT_EQ(desktop.bound.size(), 1);
    EXPECT_EQ(desktop.bound[0].id, "toggle-recording");
    EXPECT_EQ(desktop.bound[0].preferredTrigger, "CTRL+SHIFT+R");
    testing.live->setSpeechModels(OrvoUI::Model::SpeechModelState::ready());
    desktop.press("toggle-recording");
    EXPECT_EQ(shell.recordingState(), "recording");
    // A key Orvo did not ask for does nothing.
    desktop.press("show");
    EXPECT_EQ(shell.recordingState(), "recording");
    desktop.press("toggle-recording");
    harness.settle();
    EXPECT_NE(shell.recordingState(), "recording");
}

// The app says where the start key works only as the desktop answered, and
// where it did not bind the key, which command to bind instead.
TEST(AppShell, TheModelKnowsWhereTheStartKeyWorks) {
    using Reach = OrvoUI::Model::GlobalStartKey::Reach;
    OrvoUI::Testing::QmlHarness harness;
    AppModelTesting testing;
    AppShell::Setup setup;
    auto keys = std::make_unique<FakeDesktopKeys>();
    FakeDesktopKeys& desktop = *keys;
    setup.globalShortcuts = std::move(keys);
    setup.toggleRecordingCommand = "/usr/bin/orvo --toggle-recording";
    AppShell shell(harness.engine(), testing.model, std::move(setup));
    const auto& key = recordingOf(*testing.model).globalStartKey;
    EXPECT_EQ(key.get().reach, Reach::unknown);
    desktop.answer(GlobalShortcuts::State::unavailable);
    EXPECT_EQ(key.get(), (OrvoUI::Model::GlobalStartKey{Reach::insideOrvo,
                                                        "/usr/bin/orvo --toggle-recording"}));
    desktop.answer(GlobalShortcuts::State::available);
    EXPECT_EQ(key.get().reach, Reach::anyApp);
    // The key as the desktop words it, once it says and when it changes.
    EXPECT_EQ(key.get().trigger, "");
    desktop.describe("Press Ctrl+Alt+R");
    EXPECT_EQ(key.get().trigger, "Press Ctrl+Alt+R");
    desktop.describe("Super+R");
    EXPECT_EQ(key.get().trigger, "Super+R");
}

// At login the tray host may start after Orvo: the icon is put in the tray
// all the same, and the host that comes up later takes it.
TEST(AppShell, TheIconGoesInTheTrayAlsoBeforeATrayHostIsThere) {
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available ? "tray host" : "no tray host yet");
        ShellRig rig({}, available);
        EXPECT_EQ(rig.tray->shows, 1);
    }
}

// A launch the desktop made at login stays in the tray where there is one:
// its window is made, not shown, and the work that waits for the first
// frame runs all the same. With no tray host yet it waits for one a while,
// then shows the window.
TEST(AppShell, ALoginLaunchStaysInTheTrayWhenThereIsOne) {
    struct Case {
        const char* name;
        bool loginItem;
        bool trayAtLaunch;
        bool trayAfterWaitStarts;
        bool shownAtOnce;
        bool shownAfterWait;
    };
    const Case cases[] = {
        {"a plain launch", false, true, true, true, true},
        {"at login with a tray", true, true, true, false, false},
        {"at login, the tray host comes later", true, false, true, false, false},
        {"at login, no tray host at all", true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellRig rig({}, c.trayAtLaunch);
        int firstFrames = 0;
        QObject::connect(rig.shell.get(), &AppShell::firstFrame, [&firstFrames] { ++firstFrames; });
        QQuickWindow* main = rig.shell->openAtLaunch(c.loginItem);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(rig.shell->mainWindow(), main);
        rig.testing.executor.runQueued();
        rig.harness.settle();
        EXPECT_EQ(main->isVisible(), c.shownAtOnce);
        EXPECT_EQ(firstFrames, 1);
        rig.tray->available = c.trayAfterWaitStarts;
        rig.testing.executor.advance(AppShell::trayHostWaitSeconds - 1);
        rig.harness.settle();
        EXPECT_EQ(main->isVisible(), c.shownAtOnce);
        rig.testing.executor.advance(1);
        rig.harness.settle();
        EXPECT_EQ(main->isVisible(), c.shownAfterWait);
        // Said once, also when the window draws later.
        rig.shell->showMainWindow();
        rig.harness.settle();
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(firstFrames, 1);
    }
}

// The overlay follows the recording: stopped from the overlay, the main
// window or another launch, it closes instead of showing a dead one; a pause
// keeps it.
TEST(AppShell, TheOverlayClosesWhenTheRecordingEndsHoweverItWasStopped) {
    ShellRig rig;
    ASSERT_NE(rig.shell->openMainWindow(), nullptr);
    rig.harness.settle();
    rig.testing.live->setSpeechModels(OrvoUI::Model::SpeechModelState::ready());
    EXPECT_EQ(rig.shell->perform(InstanceAction::startRecording), "recording");
    Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::compact);
    rig.harness.settle();
    ASSERT_NE(rig.shell->overlayWindow(), nullptr);
    rig.testing.live->pause();
    rig.harness.settle();
    EXPECT_NE(rig.shell->overlayWindow(), nullptr);
    rig.shell->perform(InstanceAction::stopRecording);
    rig.testing.executor.runQueued();
    rig.harness.settle();
    EXPECT_EQ(rig.testing.live->state(), OrvoUI::Model::LiveState::idle);
    EXPECT_FALSE(navigationOf(*rig.testing.model).overlay.get().has_value());
    EXPECT_EQ(rig.shell->overlayWindow(), nullptr);
    // Opened again on an idle app (the palette, the menu), it stays.
    Staging::set(navigationOf(*rig.testing).overlay, OverlayMode::standard);
    rig.harness.settle();
    rig.testing.executor.runQueued();
    EXPECT_NE(rig.shell->overlayWindow(), nullptr);
}

}  // namespace
}  // namespace Orvo
