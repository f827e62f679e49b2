// The start-recording button and the pending-start banner in a window over
// the model on the manual executor: a press while the speech models load
// waits and starts once they are ready, a failure disables the button with
// its reason, "Cancel" drops the wait, a button with its own action starts
// nothing, and the keyboard reaches both controls.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::PendingStart;
using Model::RecordingTrigger;
using Model::SpeechModelState;
using Model::ContractKit::AppModelTesting;

const QString loadingReason = QStringLiteral("Loading speech models\u2026");
const QString waitingTitle = QStringLiteral("Starting when ready\u2026");
const QString waitingHelp = QStringLiteral("Recording starts when the speech models are loaded");

// Reads a property that may be an attached one, such as "ToolTip.text". A plain property() call
// cannot reach it: the attached type's name has to be looked up through the imports of the
// object's QML context, which is why the context is passed along. If the name does not resolve,
// the result is an invalid QVariant, which the callers see as an empty string.
QVariant attachedOf(QObject* object, const QString& property) {
    return QQmlProperty(object, property, qmlContext(object)).read();
}

// The start button above the banner in a column, over a model whose
// speech models have not loaded.
struct StartRig {
    // The order of these members matters. The bridge is built on testing.model, so testing has to
    // come first, and destruction runs in reverse: the harness with its QML goes before the bridge
    // its bindings read, and the bridge before the model.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // Plain pointers into the scene the harness loads, so they must not be used after it. The
    // tests assert them before they dereference them.
    QQuickItem* start = nullptr;
    QQuickItem* banner = nullptr;

    // The model state, the environment and the bridge are in place before the QML loads, so its
    // first bindings already see them. startExtra is pasted in at %1 as further QML for the start
    // button: "hasAction: true" becomes one more property line, and the default adds nothing.
    explicit StartRig(const char* startExtra = "", DesignSystem::EnvironmentOverrides env = {}) {
        testing.live->setSpeechModels(SpeechModelState::notLoaded());
        harness.setEnvironment(env);
        App::AppBridge::install(harness.engine(), bridge);
        harness.loadInline(QStringLiteral(R"(
            import QtQuick
            import QtQuick.Controls
            import Orvo.App
            import Orvo.Screens
            Rectangle {
                width: 460; height: 160
                color: "white"
                StartRecordingPresenter { id: startPresenter; bridge: AppBridge }
                Column {
                    x: 16; y: 16; width: 428; spacing: 12
                    StartRecordingButton {
                        objectName: "start"; presenter: startPresenter
                        title: "Start recording"; large: true; %1
                    }
                    PendingStartBanner { width: parent.width; presenter: startPresenter }
                }
            })")
                               .arg(QLatin1String(startExtra))
                               .toUtf8());
        start = harness.findItem("start");
        // The inline QML gives the banner no objectName, so this name has to come from the banner
        // component itself. Renaming it there breaks the lookup.
        banner = harness.findItem("readiness.pendingStart");
        harness.settle();
    }

    // The item named "start" wraps the control that is pressed. Clicks, text, enabled state and
    // focus are checked on this inner button, while the tooltip is read from the wrapper.
    QQuickItem* button() const { return start->property("button").value<QQuickItem*>(); }
    QString title() const { return button()->property("text").toString(); }
    QString help() const { return attachedOf(start, "ToolTip.text").toString(); }
    bool spinning() const {
        // The loading flag may sit on an ancestor of the inner button, so the search climbs until
        // an item has that property. An invalid QVariant means the property is missing, whereas a
        // valid false ends the climb. With no such ancestor the pointer ends up null and the
        // result is false.
        QQuickItem* record = button();
        while (record && !record->property("loading").isValid()) record = record->parentItem();
        return record && record->property("loading").toBool();
    }
    // Counts the entries equal to "start" instead of looking for one, so a recording started twice
    // gives 2 and fails a test that expects 1.
    int starts() const {
        const auto& calls = testing.live->commandCalls;
        return static_cast<int>(std::count(calls.begin(), calls.end(), "start"));
    }
    // The first RecordingStarted event decides, and later ones are not looked at. With no such
    // event the result is false, so a true result also proves that a start was logged.
    bool startedManually() const {
        for (const auto& event : testing.analytics->events()) {
            if (const auto* started =
                    std::get_if<OrvoAnalytics::AnalyticsEvent::RecordingStarted>(&event.event)) {
                return started->trigger == RecordingTrigger::manual;
            }
        }
        return false;
    }
};

TEST(StartRecordingQml, APressWhileTheModelsLoadWaitsAndStartsWhenTheyAreReady) {
    StartRig rig;
    ASSERT_NE(rig.start, nullptr);
    ASSERT_NE(rig.banner, nullptr);
    EXPECT_FALSE(rig.banner->isVisible());
    EXPECT_EQ(rig.banner->height(), 0);
    EXPECT_EQ(rig.title(), "Start recording");
    EXPECT_EQ(rig.help(), loadingReason + " Recording starts when they are ready.");

    rig.harness.click(rig.button());
    rig.harness.settle();
    EXPECT_EQ(rig.title(), waitingTitle);
    EXPECT_TRUE(rig.spinning());
    EXPECT_FALSE(rig.button()->isEnabled());
    EXPECT_EQ(rig.help(), waitingHelp);
    EXPECT_TRUE(rig.banner->isVisible());
    EXPECT_GT(rig.banner->height(), 0);
    EXPECT_EQ(rig.harness.findItem("readiness.pendingStartReason")->property("text").toString(),
              loadingReason);
    // The press has only registered a wait so far; no start command has gone out.
    EXPECT_EQ(rig.starts(), 0);

    // Time on the executor moves only by these calls. The wait is held for a while first, then the
    // models turn ready, and the second advance lets work scheduled by that change run before the
    // starts are counted.
    rig.testing.executor.advance(1.2);
    rig.testing.live->setSpeechModels(SpeechModelState::ready());
    rig.harness.settle();
    rig.testing.executor.advance(0.5);
    rig.harness.settle();
    EXPECT_EQ(rig.starts(), 1);
    EXPECT_TRUE(rig.startedManually());
    EXPECT_FALSE(rig.banner->isVisible());
    EXPECT_EQ(rig.banner->height(), 0);
}

// A failure ends the wait just as readiness does: one start, a cleared pendingStart and no toast.
TEST(StartRecordingQml, ModelsThatFailWhileItWaitsStartARecordingOfTheAudio) {
    StartRig rig;
    ASSERT_NE(rig.start, nullptr);
    rig.harness.click(rig.button());
    rig.harness.settle();
    EXPECT_TRUE(rig.banner->isVisible());
    rig.testing.live->setSpeechModels(SpeechModelState::unavailable("The disk is full."));
    rig.harness.settle();
    rig.testing.executor.advance(0.5);
    rig.harness.settle();
    EXPECT_EQ(rig.starts(), 1);
    EXPECT_TRUE(rig.startedManually());
    EXPECT_EQ(toastsOf(*rig.testing).toast(), std::nullopt) << "nothing was refused";
    EXPECT_EQ(recordingOf(*rig.testing).pendingStart.get(), std::nullopt);
    EXPECT_FALSE(rig.banner->isVisible());
}

TEST(StartRecordingQml, CancelRemovesTheBannerInTheUpdateThatRestoresTheTitle) {
    StartRig rig;
    ASSERT_NE(rig.start, nullptr);
    rig.harness.click(rig.button());
    rig.harness.settle();
    QQuickItem* cancel = rig.harness.findItem("readiness.cancelPendingStart");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->property("text").toString(), "Cancel");
    // Both follow the one change of the model: no turn of the event loop,
    // and so no frame, lies between them.
    rig.harness.click(cancel);
    EXPECT_FALSE(rig.banner->isVisible());
    EXPECT_EQ(rig.banner->height(), 0);
    EXPECT_EQ(rig.title(), "Start recording");
    EXPECT_FALSE(rig.spinning());
    rig.harness.settle();
    EXPECT_EQ(recordingOf(*rig.testing).pendingStart.get(), std::nullopt);
    // No recording begins once the models are ready.
    rig.testing.live->setSpeechModels(SpeechModelState::ready());
    // Gives a start left over from the cancelled wait time to run, so that the zero below means it
    // was dropped and not merely late.
    rig.testing.executor.advance(1);
    rig.harness.settle();
    EXPECT_EQ(rig.starts(), 0);
}

TEST(StartRecordingQml, AWaitWithAnEmptyReasonKeepsItsSecondLine) {
    StartRig rig;
    ASSERT_NE(rig.start, nullptr);
    // Staged directly in the model to get an empty reason. A wait exists as soon as the optional
    // holds a value, whatever its text, so the banner still shows.
    Staging::set(recordingOf(*rig.testing).pendingStart,
                 PendingStart{RecordingTrigger::manual, ""});
    rig.harness.settle();
    EXPECT_TRUE(rig.banner->isVisible());
    QQuickItem* reason = rig.harness.findItem("readiness.pendingStartReason");
    EXPECT_EQ(reason->property("text").toString(), "");
    // The empty text still takes up height, so the banner does not lose its second line.
    EXPECT_GT(reason->height(), 0);
}

TEST(StartRecordingQml, WithItsOwnActionAPressStartsNothingYetTheButtonFollowsTheModel) {
    StartRig rig("hasAction: true");
    ASSERT_NE(rig.start, nullptr);
    // The string-based SIGNAL form is needed because the signal is declared in QML and has no C++
    // member to point to. The spy has to be connected before the click.
    QSignalSpy actions(rig.start, SIGNAL(action()));
    rig.testing.live->setSpeechModels(SpeechModelState::ready());
    rig.harness.settle();
    EXPECT_EQ(rig.help(), "Start recording  Ctrl+Shift+R");
    rig.harness.click(rig.button());
    rig.harness.settle();
    EXPECT_EQ(actions.count(), 1);
    EXPECT_EQ(rig.starts(), 0);
    EXPECT_EQ(recordingOf(*rig.testing).pendingStart.get(), std::nullopt);
    // This wait did not come from the button and carries another trigger, yet the button shows it,
    // since title and spinner follow the model and not the press.
    Staging::set(recordingOf(*rig.testing).pendingStart,
                 PendingStart{RecordingTrigger::shortcut, "Loading"});
    rig.harness.settle();
    EXPECT_EQ(rig.title(), waitingTitle);
    EXPECT_TRUE(rig.spinning());
    // A wait disables the button, so it is cleared before the check that failed models leave the
    // button enabled.
    Staging::set(recordingOf(*rig.testing).pendingStart, std::nullopt);
    // Missing models keep the button: the recording then keeps its audio.
    rig.testing.live->setSpeechModels(SpeechModelState::unavailable("Broken models."));
    rig.harness.settle();
    EXPECT_TRUE(rig.button()->isEnabled());
    EXPECT_EQ(rig.help(), "Start recording  Ctrl+Shift+R");
}

TEST(StartRecordingQml, TabAndSpaceStartAndCancel) {
    StartRig rig;
    ASSERT_NE(rig.start, nullptr);
    rig.harness.key(Qt::Key_Tab);
    EXPECT_TRUE(rig.button()->hasActiveFocus());
    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    EXPECT_TRUE(rig.banner->isVisible());
    QQuickItem* cancel = rig.harness.findItem("readiness.cancelPendingStart");
    // Focus may already have moved to "Cancel" once the start button is disabled by the wait.
    // Another Tab would then go past it, so the key is sent only when needed.
    if (!cancel->hasActiveFocus()) rig.harness.key(Qt::Key_Tab);
    EXPECT_TRUE(cancel->hasActiveFocus());
    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    EXPECT_FALSE(rig.banner->isVisible());
    EXPECT_EQ(recordingOf(*rig.testing).pendingStart.get(), std::nullopt);
}

}  // namespace
}  // namespace OrvoUI::Screens
