/*
 * Clicks the buttons of a small inline QML scene and checks that the change arrives in the model
 * and comes back to the bound items. A click calls one of the bridge's areas, the area changes the
 * model, and the area's signal makes the scene's bindings read again. The toast starts from the
 * other end: the model shows it, and the scene's Undo button dismisses it. The bridge has to be
 * installed in the engine before the scene is loaded, because the bindings read AppBridge as they
 * are created.
 */
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace OrvoUI::App {
namespace {

using Model::ContractKit::AppModelTesting;

// The objectName strings are what the test finds the items by, so a rename here has to be repeated
// there. The scale item uses two properties of one value, the percentage as its text and the
// factor as its own scale.
constexpr const char* scene = R"(
    import QtQuick
    import QtQuick.Controls.Basic
    import Orvo.App
    Rectangle {
        width: 440; height: 150
        color: "#fafafa"
        Column {
            x: 12; y: 12; spacing: 6
            Text {
                objectName: "screen"
                textFormat: Text.PlainText
                text: AppBridge.navigation.screen.kind === AppEnums.Screen.Ask ? "Ask" : "Home"
            }
            Text {
                objectName: "toast"
                textFormat: Text.PlainText
                text: AppBridge.toast.shown ? AppBridge.toast.text : "no toast"
            }
            Text {
                objectName: "scale"
                textFormat: Text.PlainText
                text: AppBridge.layout.uiScalePercent + " %"
                scale: AppBridge.layout.uiScale
                transformOrigin: Item.Left
            }
            Row {
                spacing: 6
                Button {
                    objectName: "goAsk"; text: "Ask"
                    onClicked: AppBridge.navigation.go(AppEnums.Screen.Ask)
                }
                Button {
                    objectName: "back"; text: "Back"; enabled: AppBridge.navigation.canGoBack
                    onClicked: AppBridge.navigation.back()
                }
                Button {
                    objectName: "bigger"; text: "A+"
                    onClicked: AppBridge.layout.adjustUIScale(0.1)
                }
                Button {
                    objectName: "undo"; text: "Undo"; visible: AppBridge.toast.hasUndo
                    onClicked: AppBridge.toast.dismissToast(true)
                }
            }
        }
    })";

// A missing item gives the text "(missing)" instead of a null access, so a wrong name shows up as
// a failed comparison.
QString textOf(Testing::QmlHarness& harness, const char* name) {
    QObject* item = harness.find(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QString("(missing)");
}

TEST(BridgeScene, ButtonsReachTheModelAndBindingsFollowIt) {
    AppModelTesting testing;
    Testing::QmlHarness harness;
    AppBridge bridge(testing.model);
    AppBridge::install(harness.engine(), bridge);
    ASSERT_NE(harness.loadInline(scene), nullptr);
    EXPECT_EQ(textOf(harness, "screen"), "Home");
    EXPECT_EQ(textOf(harness, "toast"), "no toast");
    EXPECT_EQ(textOf(harness, "scale"), "100 %");

    harness.click(harness.findItem("goAsk"));
    EXPECT_EQ(navigationOf(*testing).screen.get().kind, Model::Screen::Kind::ask);
    EXPECT_EQ(textOf(harness, "screen"), "Ask");
    // The visit to Ask was the only step in the history, so going back empties it, and canGoBack
    // disables the button.
    harness.click(harness.findItem("back"));
    EXPECT_EQ(textOf(harness, "screen"), "Home");
    EXPECT_FALSE(harness.findItem("back")->isEnabled());

    // Two steps of 0.1 take the scale from 1.0 to 1.2. The comparison uses EXPECT_DOUBLE_EQ
    // because adding tenths in binary need not give exactly 1.2.
    harness.click(harness.findItem("bigger"));
    harness.click(harness.findItem("bigger"));
    EXPECT_DOUBLE_EQ(layoutOf(*testing).uiScale.get(), 1.2);
    EXPECT_EQ(textOf(harness, "scale"), "120 %");
    EXPECT_DOUBLE_EQ(harness.findItem("scale")->scale(), 1.2);

    bool undone = false;
    // The undo action writes to a local by reference, so it must not run after this test has
    // ended.
    toastsOf(*testing).showToast("Meeting deleted", [&undone] { undone = true; });
    // This change is made directly in the model and not by a click, so the harness is settled
    // before the items are read.
    harness.settle();
    EXPECT_EQ(textOf(harness, "toast"), "Meeting deleted");
    QQuickItem* undo = harness.findItem("undo");
    ASSERT_TRUE(undo->isVisible());
    // Undo calls dismissToast(true), which runs the action and also takes the toast away. With the
    // toast goes hasUndo, so the button hides itself.
    harness.click(undo);
    EXPECT_TRUE(undone);
    EXPECT_EQ(textOf(harness, "toast"), "no toast");
    EXPECT_FALSE(undo->isVisible());
}

}  // namespace
}  // namespace OrvoUI::App
