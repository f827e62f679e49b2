/*
 * Checks what a window scene builds for each image, and how the command line entry drives a
 * snapshot run. SnapshotScene::window takes a start screen, the states of the services and a
 * configure callback; each make() builds a new model with its services and hands the model and the
 * live session to that callback. The tests do much of their checking inside it, then count its
 * calls so that a callback that never ran cannot pass. Other tests read pixels from a small QML
 * root, or the text and exit code of runEntry.
 */
#include "SnapshotTesting.h"

#include "Orvo/Entry.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/SampleData/SampleAccountService.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"
#include "OrvoUI/Model/SampleData/SampleLiveSession.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "testing/TemporaryFolder.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <sstream>

namespace OrvoUI::Snapshot {
namespace {

using Model::SizeClass;

// The root for tests that look only at the model and services, where what is drawn does not
// matter.
const QUrl windowRoot(QStringLiteral("qrc:/Orvo/Snapshot/Placeholder.qml"));

class SnapshotScenes : public ::testing::Test {
  protected:
    // The application is made once for the suite, before the first test's guard is built.
    static void SetUpTestSuite() { Testing::ensureSnapshotApplication(); }
    void TearDown() override {
        // Runs while guard is still alive, and reports each warning as a failure of the test that
        // caused it.
        for (const std::string& warning : guard.warnings()) ADD_FAILURE() << "QML: " << warning;
    }

    Testing::QmlWarningGuard guard;
    platform::testing::TemporaryFolder folder{"orvo-snapshot"};
};

TEST_F(SnapshotScenes, EveryImageBuildsItsOwnServicesAndModelAndDropsThem) {
    // The services that are objects (all but the ask service, which only the
    // set and its model hold) and the model.
    using Made = std::vector<QPointer<QObject>>;
    // Both lists watch without owning: a QPointer turns null when its object is destroyed, and a
    // weak_ptr expires with the last shared owner. A strong reference here would keep the objects
    // alive and spoil the test.
    std::vector<Made> made;
    std::vector<std::weak_ptr<Model::AppModel>> models;
    const SnapshotScene scene = SnapshotScene::window(
        "home", Model::Screen{}, false, Model::AccountState::signedOut(),
        Model::AppUpdateStatus::notChecked(), windowRoot,
        [&made, &models](Model::AppModel& model, Model::SampleLiveSession& live) {
            // Whatever an earlier image made is gone before this one is built.
            for (const Made& earlier : made) {
                // This runs while the next image is being built, so it catches objects that
                // overlap between images, which the checks after the run could not see.
                for (const QPointer<QObject>& object : earlier) EXPECT_TRUE(object.isNull());
            }
            Made now;
            // The accessors may return interface types that are not QObjects themselves, so each
            // is cast at run time to the QObject behind it.
            for (QObject* object : {dynamic_cast<QObject*>(&model), dynamic_cast<QObject*>(&live),
                                    dynamic_cast<QObject*>(&storeOf(model)),
                                    dynamic_cast<QObject*>(&accountOf(model)),
                                    dynamic_cast<QObject*>(&updaterOf(model)),
                                    dynamic_cast<QObject*>(&deviceOf(model))}) {
                // A failed assertion leaves only this lambda, before the entry is added to made.
                // The count after the run then comes out short and stops the test.
                ASSERT_NE(object, nullptr);
                now.emplace_back(object);
            }
            made.push_back(now);
            for (const auto& earlier : models) EXPECT_TRUE(earlier.expired());
            models.push_back(weakOf(model));
        });
    EXPECT_FALSE(scene.fixedSize);
    EXPECT_EQ(scene.name, "home");
    const auto files = SnapshotRenderer::renderAll(folder.path(), {SizeClass::xs, SizeClass::m},
                                                   std::nullopt, {scene}, [](std::string_view) {});
    EXPECT_EQ(files.size(), 4u);
    // Two classes in two appearances give four images, and the callback must have run once for
    // each.
    ASSERT_EQ(made.size(), 4u);
    for (const Made& each : made) {
        ASSERT_EQ(each.size(), 6u);
        // Also covers the last image, which no later callback looks at.
        for (const QPointer<QObject>& object : each) EXPECT_TRUE(object.isNull());
    }
    for (const auto& model : models) EXPECT_TRUE(model.expired());
}

TEST_F(SnapshotScenes, TheServiceSetFollowsTheSceneAndTheFixedClock) {
    struct Case {
        bool recording;
        Model::AccountState account;
        Model::AppUpdateStatus update;
        Model::LiveState state;
    };
    const std::vector<Case> cases = {
        {false, Model::AccountState::signedOut(), Model::AppUpdateStatus::notChecked(),
         Model::LiveState::idle},
        {true,
         Model::AccountState::signedIn(std::string(Model::SampleAccountService::demoName),
                                       std::string(Model::SampleAccountService::demoEmail)),
         Model::AppUpdateStatus::available("0.1.2", 3), Model::LiveState::recording},
    };
    // The two rows differ in recording, account and update state. The expectations written as
    // literals below, such as the elapsed time and the current version, must hold for both.
    for (const Case& c : cases) {
        int configured = 0;
        const SnapshotScene scene = SnapshotScene::window(
            "live", Model::Screen{Model::Screen::Kind::live}, c.recording, c.account, c.update,
            windowRoot, [&](Model::AppModel& model, Model::SampleLiveSession& live) {
                ++configured;
                EXPECT_EQ(navigationOf(model).screen.get().kind, Model::Screen::Kind::live);
                // Compares addresses: the session handed to the callback is the very one the model
                // holds, so a change made to it in a configure step reaches the model.
                EXPECT_EQ(&liveOf(model), &live);
                EXPECT_EQ(live.state(), c.state);
                // 782 seconds is 13 minutes 2 seconds, and it is the same whether the session is
                // idle or recording.
                EXPECT_EQ(live.elapsedSeconds(), 782);
                EXPECT_EQ(accountOf(model).state(), c.account);
                EXPECT_EQ(updaterOf(model).status(), c.update);
                EXPECT_EQ(updaterOf(model).currentVersion(), "0.1.0");
                EXPECT_EQ(updaterOf(model).currentBuild(), 1);
                EXPECT_EQ(updaterOf(model).channel(), Model::UpdateChannel::dev);
                // Empty in both rows, even where the status says that an update is available.
                EXPECT_FALSE(updaterOf(model).lastChecked());
                EXPECT_EQ(environmentOf(model).wallClock(), SnapshotServices::wallClock);
                EXPECT_EQ(environmentOf(model).calendar, (Model::Calendar{"UTC", "en_GB"}));
            });
        // Nothing is drawn here. make() alone has to run the configure step, exactly once.
        const SnapshotView view = scene.make();
        EXPECT_EQ(configured, 1);
    }
    // 13 October 2026, 09:00 UTC.
    EXPECT_EQ(Model::formatDate(SnapshotServices::wallClock, SnapshotServices::calendar(),
                                "yyyy-MM-dd HH:mm", "en_GB"),
              "2026-10-13 09:00");
}

TEST_F(SnapshotScenes, AWindowSceneShowsItsOwnModelThroughTheBridge) {
    // The root turns model state into colours: the body tells whether the live screen is shown,
    // and the 10 x 10 corner whether there is a screen to go back to.
    const auto root = folder.write("Root.qml", R"(
        import QtQuick
        import Orvo.App
        Rectangle {
            color: AppBridge.navigation.screen.kind === AppEnums.Screen.Live ? "#00ff00" : "#ff0000"
            Rectangle {
                width: 10; height: 10
                color: AppBridge.navigation.canGoBack ? "#0000ff" : "#ffffff"
            }
        })");
    const QUrl rootUrl = QUrl::fromLocalFile(QString::fromStdString(root.string()));
    struct Case {
        Model::Screen screen;
        bool goBack;  // the configure step moves on to Ask and back
        QRgb body;
        QRgb corner;
    };
    // A scene that starts on live has no history, so its corner stays white. The last row starts
    // on the default screen and then goes to live, which gives a green body and a blue corner.
    const std::vector<Case> cases = {
        {Model::Screen{Model::Screen::Kind::live}, false, qRgb(0, 255, 0), qRgb(255, 255, 255)},
        {Model::Screen{}, false, qRgb(255, 0, 0), qRgb(255, 255, 255)},
        {Model::Screen{}, true, qRgb(0, 255, 0), qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        const SnapshotScene scene = SnapshotScene::window(
            "bridge", c.screen, false, Model::AccountState::signedOut(),
            Model::AppUpdateStatus::notChecked(), rootUrl,
            [&c](Model::AppModel& model, Model::SampleLiveSession&) {
                // Navigation done in the configure step must show in the image, so the step has to
                // take effect before the drawing is made.
                if (c.goBack) navigationOf(model).go(Model::Screen{Model::Screen::Kind::live});
            });
        const auto png = SnapshotRenderer::pngData(scene.make(), {200, 100}, false, 1);
        const QImage image = QImage::fromData(png.data(), int(png.size()), "PNG");
        // At scale 1 the point (100, 50) lies well outside the corner square, and (5, 5) lies
        // inside it.
        EXPECT_EQ(image.pixel(100, 50), 0xff000000 | c.body);
        EXPECT_EQ(image.pixel(5, 5), 0xff000000 | c.corner);
    }
}

TEST_F(SnapshotScenes, TheEntryRendersTheDefaultClassesAndReportsAFailedWrite) {
    const std::vector<SnapshotScene> scenes = {Testing::probeScene("home")};
    Orvo::EntryRenderers renderers;
    renderers.renderApplication = [](Orvo::EntryMode) { return std::shared_ptr<void>(); };
    // Puts the single probe scene in place of a catalogue, while the folder, classes, filter and
    // log still come from runEntry. The scenes are captured by reference and must outlive
    // renderers.
    renderers.snapshot =
        [&scenes](const std::filesystem::path& out, const std::vector<SizeClass>& classes,
                  const std::optional<std::string>& filter, const Orvo::EntryRenderers::Log& log) {
            return SnapshotRenderer::renderAll(out, classes, filter, scenes, log);
        };
    const std::string shots = (folder / "shots").string();
    std::ostringstream out, err;
    // No class is named on the command line, so the M and L files expected below show the default
    // choice.
    EXPECT_EQ(Orvo::runEntry({"orvo", "--snapshot", shots}, renderers, out, err), 0);
    // The output holds each logged name on its own line, then a summary with the count and the
    // folder as it was given.
    EXPECT_EQ(out.str(),
              "home-M-light.png\nhome-M-dark.png\nhome-L-light.png\nhome-L-dark.png\n"
              "Rendered 4 snapshots to " +
                  shots + "\n");
    EXPECT_EQ(err.str(), "");

    // The folder is kept from writing (root ignores permissions, so a folder
    // stands where the second image goes).
    std::filesystem::remove(folder / "shots/home-M-dark.png");
    // The first run left a regular file of this name, and create_directories would fail on it, so
    // it is removed first.
    std::filesystem::create_directories(folder / "shots/home-M-dark.png/inside");
    std::ostringstream out2, err2;
    // The light image is written and logged before the dark one fails. The output therefore holds
    // one name and no summary, the exit code is 1 and the reason goes to the error stream. New
    // streams keep the first run's text out of the comparison.
    EXPECT_EQ(Orvo::runEntry({"orvo", "--snapshot", shots}, renderers, out2, err2), 1);
    EXPECT_EQ(out2.str(), "home-M-light.png\n");
    EXPECT_TRUE(err2.str().starts_with("Snapshot failed: ")) << err2.str();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "shots/home-M-light.png"));
}

}  // namespace
}  // namespace OrvoUI::Snapshot
