// The panel divider on the bridge: drags resize the panel in the window's
// width class and save once, the line follows hover and drags, double
// clicks and the menu collapse, the keyboard and assistive tools adjust,
// and out-of-range stored widths are shown within range.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QColor>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <string_view>

using OrvoUI::Model::Staging;

namespace OrvoUI::App {
namespace {

using Model::SizeClass;
using Model::ContractKit::AppModelTesting;

constexpr const char* dividers = R"(
    import QtQuick
    import Orvo.App
    Rectangle {
        width: 900; height: 300
        color: "white"
        PanelDivider {
            panel: AppEnums.Panel.Sidebar
            edge: Qt.RightEdge
            x: panelWidth - 3.5
        }
        PanelDivider {
            panel: AppEnums.Panel.LiveInspector
            edge: Qt.LeftEdge
            x: 900 - panelWidth - 3.5
        }
        PanelDivider {
            panel: AppEnums.Panel.AskSources
            edge: Qt.LeftEdge
            x: 450
        }
    })";

// One fixture: the model in class M, the bridge installed, the dividers
// loaded, and the saves counted.
struct DividerScene {
    AppModelTesting testing;
    Testing::QmlHarness harness;
    AppBridge bridge{testing.model};
    int saves = 0;

    explicit DividerScene(std::map<std::string, double> stored = {}) {
        Staging::set(layoutOf(*testing).sizeClass, SizeClass::m);
        Staging::set(layoutOf(*testing).panelWidths, std::move(stored));
        hooksOf(*testing).onPanelWidthsChange = [this](const std::map<std::string, double>&) {
            ++saves;
        };
        AppBridge::install(harness.engine(), bridge);
        EXPECT_NE(harness.loadInline(dividers), nullptr);
    }

    QQuickItem* divider(const char* name) { return harness.findItem(QString::fromLatin1(name)); }

    QPointF centreOf(const char* name) {
        QQuickItem* item = divider(name);
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }

    // Delivered as the window system delivers the pointer's events (and as
    // QTest does, here at fractional points): only then does a press set
    // where its drag is measured from. An event made by hand and sent to
    // the window would measure from the last press of the process's
    // pointer, made by whichever test ran before. Each event comes later
    // than a double click's interval, so that no two presses make one.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        static int timestamp = 0;
        timestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        qt_handleMouseEvent(harness.window(), at, harness.window()->mapToGlobal(at), buttons,
                            button, type, Qt::NoModifier, timestamp);
    }

    // Presses on the divider, moves by `dx` in a few steps, and, unless
    // told to hold, releases there.
    void drag(const char* name, double dx, bool release = true) {
        const QPointF start = centreOf(name);
        mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            mouse(QEvent::MouseMove, start + QPointF(dx * step / 4, 0), Qt::LeftButton);
        if (release) mouse(QEvent::MouseButtonRelease, start + QPointF(dx, 0), Qt::NoButton);
    }

    double lineAlpha(const char* name) {
        QQuickItem* line = divider(name)->property("line").value<QQuickItem*>();
        return line->property("color").value<QColor>().alphaF();
    }

    double stored(const std::string& key) {
        const auto& widths = layoutOf(*testing).panelWidths.get();
        const auto found = widths.find(key);
        return found == widths.end() ? std::nan("") : found->second;
    }
};

TEST(PanelDivider, ADragResizesWithinBoundsAndSavesOnceAtTheEnd) {
    DividerScene scene;
    scene.drag("divider.sidebar", 500, false);
    EXPECT_EQ(scene.stored("sidebar.M"), 320);
    EXPECT_EQ(scene.saves, 0);
    // Far outside the strip, the line stays while the drag lasts.
    EXPECT_GT(scene.lineAlpha("divider.sidebar"), 0);
    const QPointF end = scene.centreOf("divider.sidebar") + QPointF(400, 0);
    scene.mouse(QEvent::MouseButtonRelease, end, Qt::NoButton);
    EXPECT_EQ(scene.saves, 1);
    EXPECT_EQ(scene.stored("sidebar.M"), 320);
    EXPECT_EQ(scene.lineAlpha("divider.sidebar"), 0);
    // Another class keeps its own width.
    EXPECT_TRUE(std::isnan(scene.stored("sidebar.L")));
}

TEST(PanelDivider, DraggingTowardsTheContentWidensAndWidthsRoundToWholePoints) {
    struct Case {
        const char* divider;
        double dx;
        const char* key;
        double width;
    };
    for (const Case& c : {Case{"divider.liveInspector", 100, "liveInspector.M", 260},
                          Case{"divider.liveInspector", -60, "liveInspector.M", 360},
                          Case{"divider.sidebar", 10.4, "sidebar.M", 230},
                          Case{"divider.sidebar", 10.5, "sidebar.M", 231}}) {
        SCOPED_TRACE(std::string(c.divider) + " by " + std::to_string(c.dx));
        DividerScene scene;
        scene.drag(c.divider, c.dx);
        EXPECT_EQ(scene.stored(c.key), c.width);
        EXPECT_EQ(scene.saves, 1);
    }
}

TEST(PanelDivider, DoubleClickAndTheMenuCollapse) {
    DividerScene scene;
    const Model::SidebarMode before = layoutOf(*scene.testing).sidebarMode(SizeClass::m);
    const Model::SidebarMode toggled =
        before == Model::SidebarMode::full ? Model::SidebarMode::rail : Model::SidebarMode::full;
    QTest::mouseDClick(scene.harness.window(), Qt::LeftButton, Qt::NoModifier,
                       scene.centreOf("divider.sidebar").toPoint());
    scene.harness.settle();
    EXPECT_EQ(layoutOf(*scene.testing).sidebarMode(SizeClass::m), toggled);

    // From the keyboard: Tab's focus, Shift+F10, then Down and Return on
    // "Collapse".
    QQuickItem* divider = scene.divider("divider.sidebar");
    divider->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_GT(scene.lineAlpha("divider.sidebar"), 0);
    scene.harness.key(Qt::Key_F10, Qt::ShiftModifier);
    scene.harness.settle();
    QQuickItem* collapse = scene.harness.findItem("divider.collapse");
    ASSERT_NE(collapse, nullptr);
    ASSERT_TRUE(collapse->isVisible());
    scene.harness.key(Qt::Key_Down);
    scene.harness.key(Qt::Key_Return);
    scene.harness.settle();
    EXPECT_EQ(layoutOf(*scene.testing).sidebarMode(SizeClass::m), before);
    EXPECT_FALSE(divider->property("menu").value<QObject*>()->property("opened").toBool());
}

QAccessibleActionInterface* actionsOf(QQuickItem* item) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->actionInterface() : nullptr;
}

TEST(PanelDivider, AssistiveToolsAndKeysAdjustByTwentyAndSaveEachTime) {
    DividerScene scene({{"askSources.M", 270}});
    QQuickItem* sources = scene.divider("divider.askSources");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(sources);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Sources width");
    EXPECT_EQ(accessible->text(QAccessible::Description), "270 points");
    QAccessibleActionInterface* actions = actionsOf(sources);
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(scene.stored("askSources.M"), 260);
    EXPECT_EQ(scene.saves, 1);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(scene.stored("askSources.M"), 260);
    EXPECT_EQ(scene.saves, 2);
    EXPECT_EQ(accessible->text(QAccessible::Description), "260 points");

    // Keys: towards the content (left, for a panel on the right) widens.
    sources->forceActiveFocus(Qt::TabFocusReason);
    scene.harness.key(Qt::Key_Left);
    EXPECT_EQ(scene.stored("askSources.M"), 280);
    scene.harness.key(Qt::Key_Right);
    EXPECT_EQ(scene.stored("askSources.M"), 260);
    EXPECT_EQ(scene.saves, 4);
}

// Tab stops on a divider: it shows the kit's ring there, on the half of
// the strip over its panel, since the content beside the panel may be
// drawn over the other half.
TEST(PanelDivider, TheKeysFocusShowsARingOnThePanelsSide) {
    DividerScene scene;
    const auto ringOf = [](QQuickItem* divider) -> QQuickItem* {
        for (QQuickItem* child : divider->childItems())
            if (child->objectName() == "divider.focusRing") return child;
        return nullptr;
    };
    for (const char* name : {"divider.sidebar", "divider.liveInspector"}) {
        SCOPED_TRACE(name);
        QQuickItem* divider = scene.divider(name);
        ASSERT_NE(divider, nullptr);
        QQuickItem* ring = ringOf(divider);
        ASSERT_NE(ring, nullptr);
        EXPECT_FALSE(ring->isVisible());
        divider->forceActiveFocus(Qt::TabFocusReason);
        scene.harness.settle();
        EXPECT_TRUE(ring->isVisible());
        EXPECT_GT(ring->width(), 0);
        EXPECT_DOUBLE_EQ(ring->height(), divider->height());
        const double middle = divider->width() / 2;
        if (std::string_view(name) == "divider.sidebar") {
            EXPECT_LE(ring->x() + ring->width(), middle) << "over the content";
        } else {
            EXPECT_GE(ring->x(), middle) << "over the content";
        }
    }
}

TEST(PanelDivider, ShowsDefaultsAndRestoredWidthsWithinRange) {
    struct Case {
        std::map<std::string, double> stored;
        const char* divider;
        SizeClass sizeClass;
        const char* spoken;
    };
    for (const Case& c :
         {Case{{}, "divider.liveInspector", SizeClass::xl, "380 points"},
          Case{{{"sidebar.M", 1000}}, "divider.sidebar", SizeClass::m, "320 points"},
          Case{{{"sidebar.M", -50}}, "divider.sidebar", SizeClass::m, "180 points"},
          Case{{{"sidebar.M", std::nan("")}}, "divider.sidebar", SizeClass::m, "220 points"}}) {
        SCOPED_TRACE(c.spoken);
        DividerScene scene(c.stored);
        Staging::set(layoutOf(*scene.testing).sizeClass, c.sizeClass);
        QQuickItem* divider = scene.divider(c.divider);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(divider)->text(QAccessible::Description),
                  c.spoken);
    }
    // The next drag stores what was shown, moved.
    DividerScene scene({{"sidebar.M", 1000}});
    EXPECT_NEAR(scene.divider("divider.sidebar")->x(), 320 - 3.5, 1e-9);
    scene.drag("divider.sidebar", -20);
    EXPECT_EQ(scene.stored("sidebar.M"), 300);
}

}  // namespace
}  // namespace OrvoUI::App
