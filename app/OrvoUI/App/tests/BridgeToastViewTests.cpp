/*
 * Loads the toast scene into a QML engine over a testing model and checks that the view and the
 * model agree in both directions. The model's executor is attached and the bridge installed before
 * the scene loads, since the scene's bindings read the bridge. A toast raised on the model reaches
 * the view once the executor is drained; a click runs the scene's onUndo, which calls back into
 * the bridge, and a second drain lets the model's answer settle before it is checked.
 */
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/ViewExecutor.h"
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

// The kit's toast as the root view binds it to the bridge.
constexpr const char* toastViewScene = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    Item {
        width: 400; height: 60
        ToastView {
            x: 10; y: 10
            visible: AppBridge.toast.shown
            message: AppBridge.toast.text
            undoable: AppBridge.toast.hasUndo || AppBridge.toast.opens
            actionLabel: AppBridge.toast.opens ? "Open" : "Undo"
            hasCountdown: AppBridge.toast.hasUndo
            countdownStart: AppBridge.toast.countdown.start
            countdownSeconds: AppBridge.toast.countdown.seconds
            onUndo: AppBridge.toast.opens ? AppBridge.toast.openToast()
                                          : AppBridge.toast.dismissToast(true)
        }
    })";

// A missing ring gives -1, so it can't be mistaken for an emptied ring, which reads 0.
int ringSecondsOf(Testing::QmlHarness& harness) {
    QObject* ring = harness.find(QStringLiteral("toast.countdown"));
    return ring ? ring->property("shownSeconds").toInt() : -1;
}

TEST(BridgeToastView, TheRingEmptiesInTheStepTheModelRemovesTheToastWhateverTheWallClock) {
    AppModelTesting testing({.wallTime = 1'750'000'000, .startTime = 500});
    Testing::QmlHarness harness;
    // One executor for the model's removal and the ring's beat.
    DesignSystem::attachViewExecutor(harness.engine(), testing.executor);
    AppBridge bridge(testing.model);
    AppBridge::install(harness.engine(), bridge);
    ASSERT_NE(harness.loadInline(toastViewScene), nullptr);

    toastsOf(*testing).showToast("Workspace deleted", [] {});
    testing.executor.drain();
    EXPECT_EQ(ringSecondsOf(harness), 8);

    // The wall clock jumps an hour while the executor stands still, so a ring counting by wall
    // time would already be empty at the checks below.
    testing.wallTime += 3600;
    // 500 is the executor's start time set above, so this is the moment on the executor's clock
    // when the toast is due to go.
    const double closes = 500 + toastsOf(*testing).undoSeconds.get();
    testing.executor.advanceTo(closes - 0.05);
    ASSERT_TRUE(toastsOf(*testing).toast());
    EXPECT_TRUE(harness.findItem(QStringLiteral("toast"))->isVisible());
    // The shown seconds round up: with 0.05 seconds left the ring still reads 1, so 0 appears only
    // when the toast closes.
    EXPECT_EQ(ringSecondsOf(harness), 1);
    testing.executor.advanceTo(closes);
    EXPECT_FALSE(toastsOf(*testing).toast());
    EXPECT_FALSE(harness.findItem(QStringLiteral("toast"))->isVisible());
    // Reading 0 rather than -1 also shows that the ring stays in the scene after the toast is
    // hidden.
    EXPECT_EQ(ringSecondsOf(harness), 0);
}

TEST(BridgeToastView, UndoRunsTheModelsUndoOnceAndClosesTheToast) {
    AppModelTesting testing;
    Testing::QmlHarness harness;
    DesignSystem::attachViewExecutor(harness.engine(), testing.executor);
    AppBridge bridge(testing.model);
    AppBridge::install(harness.engine(), bridge);
    ASSERT_NE(harness.loadInline(toastViewScene), nullptr);

    int undone = 0;
    toastsOf(*testing).showToast("Term added", [&undone] { ++undone; });
    testing.executor.drain();
    harness.grab();
    harness.click(harness.findItem(QStringLiteral("toast.undo")));
    testing.executor.drain();
    // A counter rather than a flag, so that a second run of the undo would fail here.
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(toastsOf(*testing).toast());
    EXPECT_FALSE(harness.findItem(QStringLiteral("toast"))->isVisible());
}

// A recovered recording's toast offers "Open", and its click opens the
// meeting the toast names.
TEST(BridgeToastView, ARecoveredRecordingsToastOpensItsMeetingOnClick) {
    AppModelTesting testing;
    Testing::QmlHarness harness;
    DesignSystem::attachViewExecutor(harness.engine(), testing.executor);
    AppBridge bridge(testing.model);
    AppBridge::install(harness.engine(), bridge);
    ASSERT_NE(harness.loadInline(toastViewScene), nullptr);

    Model::Meeting meeting;
    meeting.id = "m1";
    meeting.title = "Standup";
    // The announcement below passes only the id, so the meeting it names is put in the store
    // first.
    testing.store->addMeeting(meeting);
    toastsOf(*testing).announceRecoveredRecordings({"m1"});
    testing.executor.drain();
    harness.grab();
    // Undo and open share this one button: the scene picks its label and its action by whether the
    // toast opens something.
    QQuickItem* button = harness.findItem(QStringLiteral("toast.undo"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Open"));
    harness.click(button);
    testing.executor.drain();
    EXPECT_EQ(navigationOf(*testing).currentMeetingID(), "m1");
    EXPECT_FALSE(toastsOf(*testing).toast());
}

}  // namespace
}  // namespace OrvoUI::App
