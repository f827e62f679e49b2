// The export sheet over the meeting detail screen as the snapshot mode
// draws it, through the routing table's sheet host: the meeting's export,
// the PDF choice, and the empty state over another screen, light and dark
// at every width class. Set ORVO_EXPORT_SCENES_PNG to a folder to keep the
// images.

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/SheetKind.h"
#include "OrvoUI/Snapshot/SnapshotRenderer.h"
#include "OrvoUI/Snapshot/SnapshotScene.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

// `format` is the index of the format the sheet chooses once shown, -1 to
// keep the first.
QString exportSceneQml(int format) {
    // QString::arg puts the number in place of both %1 marks, so the guard and the call always
    // agree: -1 gives `-1 >= 0`, which is false, and the first format stays, while 1 gives
    // chooseFormat(1). The choice waits for onViewChanged because the host has no view, and so no
    // model, until the sheet is loaded.
    return QStringLiteral(R"(
        import QtQuick
        import Orvo.App
        import Orvo.DesignSystem
        import Orvo.Screens
        Rectangle {
            id: scene
            color: Tok.win
            WindowLayout.size: Qt.size(width, height)
            MeetingDetailScreen {
                anchors.fill: parent
                visible: AppBridge.navigation.screen.meetingID !== ""
                meetingID: AppBridge.navigation.screen.meetingID
                tab: AppBridge.navigation.screen.tab
            }
            Rectangle {
                anchors.fill: parent
                color: Tok.scrim
            }
            SheetHost {
                id: host
                anchors.fill: parent
                routes: MainRoutes {}
                sheet: AppBridge.navigation.sheet
                onViewChanged: {
                    if (host.view && %1 >= 0)
                        host.view.model.chooseFormat(%1);
                }
            }
        })")
        .arg(format);
}

TEST(ExportSheetScenes, RenderLightAndDarkAtEveryClass) {
    Testing::QmlHarness harness;  // the process's application
    platform::testing::TemporaryFolder folder{"orvo-export-scenes"};
    // Scenes take their root as a URL, so the QML goes to a file first. The two variants need
    // different file names, or the second would overwrite the first.
    const auto rootOf = [&](const char* file, int format) {
        return QUrl::fromLocalFile(QString::fromStdString(
            folder.write(file, exportSceneQml(format).toStdString()).string()));
    };
    const QUrl plain = rootOf("ExportScene.qml", -1);
    const QUrl pdf = rootOf("ExportPdfScene.qml", 1);
    using Snapshot::SnapshotScene;
    const Model::AccountState signedIn =
        Model::AccountState::signedIn("Zofia Marsk", "zofia@orvo.app");
    const auto scene = [&](std::string name, Model::Screen screen, const QUrl& root) {
        // Built before `screen` is moved into the scene below, and holding its own copy of the ID,
        // as the callback runs only later, when the renderer sets up the model.
        const SnapshotScene::Configure openSheet =
            [meetingID = screen.meetingID](Model::AppModel& model, Model::SampleLiveSession&) {
                // An empty ID becomes nullopt: "loan" opens that meeting's export, while the home
                // screen, which carries no meeting, opens the sheet in its empty state.
                navigationOf(model).openExport(
                    meetingID.empty() ? std::nullopt : std::optional<std::string>(meetingID));
            };
        return SnapshotScene::window(std::move(name), std::move(screen), false, signedIn,
                                     Model::AppUpdateStatus::notChecked(), root, openSheet);
    };
    const Model::Screen detail = Model::Screen::detail("loan", Model::DetailTab::summary);
    const std::vector<SnapshotScene> scenes = {
        scene("detail-export", detail, plain),
        scene("detail-export-pdf", detail, pdf),
        scene("export-empty", Model::Screen{Model::Screen::Kind::home}, plain),
    };
    const char* kept = std::getenv("ORVO_EXPORT_SCENES_PNG");
    // Without the variable the images go to a subfolder of the test's own temporary folder.
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path() / "png";
    const auto files = Snapshot::SnapshotRenderer::renderAll(
        out, {Model::allSizeClasses.begin(), Model::allSizeClasses.end()}, std::nullopt, scenes,
        [](std::string_view) {});
    // Three scenes at five size classes in two appearances make 30 files; a new scene or size
    // class changes this number.
    EXPECT_EQ(files.size(), 3u * 5u * 2u);
    for (const auto& file : files) {
        // A QImage is null when its file is missing or can't be decoded, which the count of paths
        // alone would not show.
        const QImage image(QString::fromStdString(file.string()));
        EXPECT_FALSE(image.isNull()) << file;
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
