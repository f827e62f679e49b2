// Offscreen renders of the toast, the banners and the status views, compared with the images
// in references/. ORVO_WRITE_REFERENCES=1 writes the renders there instead;
// look at them before committing.

#include "OrvoUI/DesignSystem/Components/UpdateButtonFaces.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/SteppedAnimationDriver.h"
#include "OrvoUI/Testing/ImageDifference.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QImage>
#include <QQmlContext>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace OrvoUI::DesignSystem {
namespace {

// The root's 480 × 420 sets the size of the rendered image, and the column's 448 is that width
// less 16 on either side. A change to a size, text or tone here makes the stored images stale, so
// both schemes must be written again. The scene holds literal values only and needs no context
// properties.
constexpr const char* feedbackRenderScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Rectangle {
        width: 480; height: 420
        color: Tok.surface
        Column {
            x: 16; y: 16; spacing: 12; width: 448
            ToastView {
                message: "Summary version restored"
                undoable: true; hasCountdown: true
                countdownStart: 0; countdownSeconds: 8
            }
            BannerView {
                width: parent.width; icon: "headphones"; tone: "warn"
                title: "Echo detected"; action: "Fix"; dismissible: true
                body: "Your speakers reach the microphone. Use headphones to keep the speakers apart."
            }
            BannerView {
                width: parent.width; icon: "mic_off"; tone: "danger"
                title: "Microphone denied"; action: "Open Settings"; dismissible: true
                body: "Allow access in the system settings."
            }
            BannerView {
                width: parent.width; icon: "info"; tone: "info"
                title: "Long meeting"; body: "Recording for over two hours."
            }
            BannerView {
                width: parent.width; icon: "wifi_off"; tone: "neutral"; compact: true
                title: "No network"; body: "Summaries wait until you are back online."
                dismissible: true
            }
        }
    })";

// The scene rendered light and dark, against `<name>-light.png` and
// `<name>-dark.png`, with `context`'s values as its context properties; a
// stepped clock holds every animation at its start.
void expectReferenceRenders(const char* scene, const QString& name,
                            const QVariantMap& context = {}) {
    // Only the variable's presence counts: set to 0 or to nothing, it still switches to writing.
    const bool write = std::getenv("ORVO_WRITE_REFERENCES") != nullptr;
    // Each scheme gets its own clock, harness and environment, so nothing carries over from light
    // to dark. A failed ASSERT returns from this function, so a failure in the light pass skips
    // the dark one.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString file = name + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png")
                                                                 : QStringLiteral("-light.png"));
        // ORVO_APP_SOURCE_DIR has to be a string literal, because it is joined to the one after it
        // at compile time. The path points into the source tree, so written images land beside the
        // tests.
        const QString path =
            QStringLiteral(ORVO_APP_SOURCE_DIR "/OrvoUI/DesignSystem/tests/references/") + file;
        // Declared before the harness, so it is in place before the scene loads and is destroyed
        // only after the harness.
        SteppedAnimationDriver clock;
        Testing::QmlHarness harness;  // fails the test on any QML warning
        EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        // The scheme and the context values go in before the scene loads, so its bindings find
        // them when first evaluated. A name still undefined then would raise a QML warning and
        // fail the test.
        harness.setEnvironment(environment);
        for (auto value = context.begin(); value != context.end(); ++value)
            harness.engine().rootContext()->setContextProperty(value.key(), value.value());
        ASSERT_NE(harness.loadInline(scene), nullptr);
        harness.settle();
        harness.grab();  // lays the rows out
        // The first grab's image is dropped; this second one shows the rows in place. Both sides
        // of the comparison are converted to RGB32 so that they share one pixel format.
        const QImage actual = harness.grab().convertToFormat(QImage::Format_RGB32);
        // A writing run compares nothing: it passes once both files are saved, whatever they show.
        if (write) {
            ASSERT_TRUE(actual.save(path)) << path.toStdString();
            continue;
        }
        const QImage expected(path);
        // QImage is null when the file is missing or can't be decoded, so a new scene fails here
        // until its images are written.
        ASSERT_FALSE(expected.isNull()) << "no reference " << path.toStdString();
        ASSERT_EQ(actual.size(), expected.size()) << file.toStdString();
        // The bound is strict. Counted in pixels at one per unit, 0.002 allows 403 of the feedback
        // scene's 201,600 and 193 of the status scene's 96,800. As an EXPECT, a miss in light
        // still lets dark be compared.
        EXPECT_LT(Testing::differingShare(actual, expected.convertToFormat(QImage::Format_RGB32)),
                  0.002)
            << file.toStdString();
    }
}

TEST(FeedbackRender, ToastAndBannersMatchTheirReferenceImages) {
    expectReferenceRenders(feedbackRenderScene, QStringLiteral("feedback"));
}

// The four status names on the update buttons are not defined here; they are context properties
// that the test below must supply under the same spelling. The empty times and the 120-wide badge
// with a long text cover the pill without a time and the badge short of room.
constexpr const char* statusRenderScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Rectangle {
        width: 440; height: 220
        color: Tok.surface
        Column {
            x: 16; y: 16; spacing: 12
            Row {
                spacing: 8
                StatusPill { phase: "starting"; time: "12:04"; animated: false }
                StatusPill { phase: "recording"; time: "12:04"; animated: false }
                StatusPill { phase: "paused"; time: "1:02:09"; animated: false }
                StatusPill { phase: "saving"; time: ""; animated: false }
                StatusPill { phase: "recording"; time: ""; animated: false }
            }
            Row {
                spacing: 14
                ReadinessBadge { text: "Models ready"; tone: "ready" }
                ReadinessBadge { text: "Loading"; tone: "working" }
                ReadinessBadge { text: "Not loaded"; tone: "idle" }
                ReadinessBadge { text: "Ready"; tone: "ready"; compact: true }
            }
            Row {
                spacing: 14
                ReadinessBadge { text: "Problem"; tone: "problem"; compact: true }
                ReadinessBadge { width: 120; tone: "problem"
                                 text: "The speech models could not be loaded" }
            }
            SkeletonText { width: 200; lines: 3; lastWidth: 0.5 }
            Row {
                spacing: 12
                ToolbarOverflow {
                    visibleCount: 2
                    items: [{id: "share", title: "Share", icon: "ios_share"},
                            {id: "export", title: "Export", icon: "download"},
                            {id: "delete", title: "Delete", icon: "delete"}]
                }
                UpdateButton { size: 28; status: availableStatus }
                UpdateButton { size: 28; status: updatingStatus }
                UpdateButton { size: 28; status: downloadingStatus }
                UpdateButton { size: 24; status: waitingStatus }
            }
        }
    })";

TEST(FeedbackRender, StatusViewsMatchTheirReferenceImages) {
    using Model::AppUpdateStatus;
    using Model::InstallPhase;
    // Wraps a status in the face type the buttons are given, then in a QVariant, since context
    // values travel in a QVariantMap.
    const auto face = [](AppUpdateStatus status) {
        return QVariant::fromValue(UpdateStatusFace(std::move(status)));
    };
    // The last two entries share the downloading phase and differ only in progress: 0.42 in one,
    // none in the other, so both forms are drawn.
    expectReferenceRenders(
        statusRenderScene, QStringLiteral("status"),
        {{"availableStatus", face(AppUpdateStatus::available("2.1", 0))},
         {"updatingStatus", face(AppUpdateStatus::updating("2.1"))},
         {"downloadingStatus",
          face(AppUpdateStatus::installing("2.1", InstallPhase::downloading, 0.42))},
         {"waitingStatus",
          face(AppUpdateStatus::installing("2.1", InstallPhase::downloading, std::nullopt))}});
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
