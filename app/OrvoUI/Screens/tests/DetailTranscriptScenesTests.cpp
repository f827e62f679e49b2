// The transcript tab's scenes: the demo meeting's transcript in the detail
// screen, plain, translated in each display mode, with a selection's
// translation and without audio, drawn light and dark at every class.

#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranscriptParagraph.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Snapshot/SnapshotRenderer.h"
#include "OrvoUI/Snapshot/SnapshotScene.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

// The scene root: the detail screen on the model's screen with the
// transcript tab in its slot.
const char* transcriptSceneQml = R"(
    import QtQuick
    import Orvo.App
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        color: Tok.win
        WindowLayout.size: Qt.size(width, height)
        MeetingDetailScreen {
            anchors.fill: parent
            meetingID: AppBridge.navigation.screen.meetingID
            tab: AppBridge.navigation.screen.tab
            transcriptTab: "qrc:/Orvo/Screens/MeetingDetail/DetailTranscriptTab.qml"
        }
    })";

// Every paragraph of the demo meeting translated, in `mode`.
void translateDemo(Model::AppModel& model, Model::TranslationDisplayMode mode) {
    // The paragraphs are computed here for their ids, since each translation is stored under the
    // id of the paragraph it belongs to.
    const auto paragraphs = Model::TranscriptParagrapher::paragraphs(
        storeOf(model).transcript("loan"), Model::TranscriptParagraphRules::standard());
    // Incremented before use, so the texts are numbered from 1 and every paragraph gets a distinct
    // translation that can be told apart in the image.
    int index = 0;
    for (const auto& paragraph : paragraphs)
        translationOf(model).setParagraphTranslation(
            "Bản dịch của đoạn " + std::to_string(++index) + ": nhóm thống nhất phạm vi và lịch.",
            paragraph.id());
    Staging::set(translationOf(model).translationDisplayMode, mode);
}

TEST(DetailTranscriptScenes, RenderLightAndDarkAtEveryClass) {
    // Declared first so that it outlives everything below: locals are destroyed in reverse order,
    // and the QML scenes need a running application.
    Testing::QmlHarness harness;  // the process's application
    platform::testing::TemporaryFolder folder{"orvo-detail-transcript"};
    // A scene takes its root as a URL, so the QML text is written to a real file first. The folder
    // must stay alive until rendering is done.
    const QUrl root = QUrl::fromLocalFile(QString::fromStdString(
        folder.write("TranscriptSceneHost.qml", transcriptSceneQml).string()));
    using Snapshot::SnapshotScene;
    using Mode = Model::TranslationDisplayMode;
    const Model::AccountState signedIn =
        Model::AccountState::signedIn("Zofia Marsk", "zofia@orvo.app");
    // Fixes what the scenes share, namely the demo meeting, its transcript tab and the signed-in
    // account, so that a scene differs only by its name and its configure step.
    const auto scene = [&](std::string name, SnapshotScene::Configure configure) {
        return SnapshotScene::window(
            std::move(name), Model::Screen::detail("loan", Model::DetailTab::transcript), false,
            signedIn, Model::AppUpdateStatus::notChecked(), root, std::move(configure));
    };
    const auto translated = [&](std::string name, Mode mode) {
        // Captures mode by value because the scene keeps this function after translated has
        // returned, when a reference to its parameter would dangle.
        return scene(std::move(name), [mode](Model::AppModel& model, Model::SampleLiveSession&) {
            translateDemo(model, mode);
        });
    };
    // The first scene passes an empty configure step and shows the demo data as it stands; the
    // others change the model before drawing.
    const std::vector<SnapshotScene> scenes = {
        scene("detail-transcript", {}),
        translated("detail-translation-inline", Mode::inline_),
        translated("detail-translation-sideBySide", Mode::sideBySide),
        translated("detail-translation-only", Mode::translationOnly),
        scene("detail-selection-translation",
              [](Model::AppModel& model, Model::SampleLiveSession&) {
                  const auto paragraphs = Model::TranscriptParagrapher::paragraphs(
                      storeOf(model).transcript("loan"),
                      Model::TranscriptParagraphRules::standard());
                  // Attached to the second paragraph, so the scene needs a demo transcript of at
                  // least two.
                  translationOf(model).setSelectionTranslation(
                      "phê duyệt khoản vay", "loan approval", paragraphs.at(1).id());
              }),
        scene("detail-noaudio",
              [](Model::AppModel& model, Model::SampleLiveSession&) {
                  storeOf(model).deleteAudio("loan");
              }),
    };
    // With the variable set, the images go to the folder it names and can be looked at after the
    // run; otherwise they land beside the scene file in the temporary folder.
    const char* kept = std::getenv("ORVO_DETAIL_TRANSCRIPT_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path() / "png";
    const auto files = Snapshot::SnapshotRenderer::renderAll(
        out, {Model::allSizeClasses.begin(), Model::allSizeClasses.end()}, std::nullopt, scenes,
        [](std::string_view) {});
    // One image per scene, size class and appearance: 6 scenes give 6 * 5 * 2 = 60. The scene
    // count follows the list, but the 5 is written out and must be changed together with the size
    // classes.
    EXPECT_EQ(files.size(), scenes.size() * 5u * 2u);
    for (const auto& file : files) {
        // A QImage is null when its file is missing or cannot be decoded. This checks that every
        // picture loads, not what it shows, so a changed layout does not fail the test.
        const QImage image(QString::fromStdString(file.string()));
        EXPECT_FALSE(image.isNull()) << file;
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
