#include "Orvo/UITestWindowPlacement.h"

#include "OrvoUI/App/Window/MainWindow.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace Orvo {
namespace {

TEST(UITestWindowPlacement, FrameStartsAtTheOriginAndFitsTheVisibleArea) {
    struct Case {
        WindowFrame frame, visible;
        LaunchOptions::Point origin;
        WindowFrame placed;
    };
    const std::vector<Case> cases{
        {{300, 200, 1200, 780}, {0, 0, 1440, 875}, {24, 24}, {24, 24, 1200, 780}},
        // Too wide and too tall: cut to what the origin leaves.
        {{0, 0, 1500, 780}, {0, 0, 1440, 875}, {24, 24}, {24, 24, 1416, 780}},
        {{0, 0, 1200, 900}, {0, 0, 1440, 875}, {24, 24}, {24, 24, 1200, 851}},
        // Measured from the visible area, below a top panel.
        {{0, 0, 800, 600}, {0, 32, 1440, 843}, {10, 0}, {10, 32, 800, 600}},
        // A window on another screen still lands on the primary one.
        {{2000, 100, 1200, 780}, {0, 0, 1440, 875}, {24, 24}, {24, 24, 1200, 780}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uiTestWindowFrame(c.frame, c.visible, c.origin), c.placed)
            << c.frame.x << "," << c.frame.y << " " << c.frame.width << "x" << c.frame.height;
    }
}

TEST(UITestWindowPlacement, PlacesAWindowTwiceWhenFirstShownAndNeverAgain) {
    OrvoUI::Testing::QmlHarness harness;
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    auto window = std::make_unique<QQuickWindow>();
    window->setGeometry(visible.x() + 300, visible.y() + 200, visible.width() + 100, 200);
    UITestWindowPlacement::install(window.get(), {24, 30});
    EXPECT_EQ(UITestWindowPlacement::placements(window.get()), 0);  // not shown yet
    window->show();
    harness.settle();
    EXPECT_EQ(UITestWindowPlacement::placements(window.get()), 2);
    EXPECT_EQ(window->geometry(),
              QRect(visible.x() + 24, visible.y() + 30, visible.width() - 24, 200));

    // Shown anew after the user moved it: left where it is.
    window->hide();
    harness.settle();
    window->setGeometry(visible.x() + 50, visible.y() + 60, 300, 200);
    window->show();
    harness.settle();
    EXPECT_EQ(UITestWindowPlacement::placements(window.get()), 2);
    EXPECT_EQ(window->geometry(), QRect(visible.x() + 50, visible.y() + 60, 300, 200));

    // A window gone before the second placement is simply not placed again.
    auto brief = std::make_unique<QQuickWindow>();
    UITestWindowPlacement::install(brief.get(), {24, 24});
    brief->show();
    brief.reset();
    harness.settle();
}

TEST(UITestWindowPlacement, PlacesTheMainWindowShownBeforeTheHook) {
    OrvoUI::Testing::QmlHarness harness;
    QQuickWindow* main = OrvoUI::App::openMainWindow(harness.engine());
    ASSERT_NE(main, nullptr);
    harness.settle();
    ASSERT_TRUE(main->isExposed());
    UITestWindowPlacement::install(main, {24, 24});
    harness.settle();
    EXPECT_EQ(UITestWindowPlacement::placements(main), 2);
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(main->position(), QPoint(visible.x() + 24, visible.y() + 24));
    EXPECT_LE(main->width(), visible.width() - 24);
    main->close();
    harness.settle();
}

}  // namespace
}  // namespace Orvo
