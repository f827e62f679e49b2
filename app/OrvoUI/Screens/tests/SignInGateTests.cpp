// The sign-in gate, its two screens, its column and its title-bar strip in
// a window, the notice of missing speech models that takes the place of a
// setup screen, and the notice of a library that could not be opened, over
// the kit's scripted account and device.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AccountState;
using Model::DownloadProgress;
using Model::ModelSetup;
using Model::ContractKit::AppModelTesting;
// A window of `width` by `height` holding the gate, over a model that
// requires an account; `prepare` sets the account, device and flags first.
struct GateRig {
    // The order of these members matters. The bridge is built from the model inside `testing`, so
    // `testing` comes first, and destruction runs the other way: the harness and its engine go
    // before the bridge and the model that the screens read.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // The result of loading the inline QML. A constructor can't use gtest's ASSERT macros, so a
    // test that needs the root checks it itself.
    QObject* root = nullptr;

    // Everything that decides which screen shows is set before the QML loads, so the first frame
    // already has the right gate. The bridge is also installed before the load, as the gate's
    // bindings read it while they are made.
    explicit GateRig(const std::function<void(AppModelTesting&)>& prepare = {}, int width = 1200,
                     int height = 780, DesignSystem::EnvironmentOverrides environment = {}) {
        // Both flags are set before `prepare` runs, so a test can still override them.
        Staging::set(serviceOf(*testing).requiresAccount, true);
        Staging::set(modelSetupOf(*testing).modelsRequired, true);
        // The default `{}` is an empty std::function. Calling it would throw, so it is skipped and
        // the kit's own starting state stands.
        if (prepare) prepare(testing);
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        // QString::arg fills the lowest numbered marker first, so the width goes to %1 and the
        // height to %2. The order of the two calls can't be swapped.
        root = harness.loadInline(QStringLiteral(R"(
            import QtQuick
            import Orvo.Screens
            Item {
                width: %1; height: %2
                SignInGateView { anchors.fill: parent }
            })")
                                      .arg(width)
                                      .arg(height)
                                      .toUtf8());
        draw();
    }

    // Work queued on the executor runs between two settles: the first lets the QML react and
    // perhaps queue something, the second lets the results reach the items. The grab then renders
    // a frame. Call it after any change to the model, the device or the input.
    void draw() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
        harness.grab();
    }
    // False both for an item that was never made and for one that is hidden, itself or through a
    // parent. Tests that care about the difference look the item up directly.
    bool shows(const char* objectName) const {
        QQuickItem* item = harness.findItem(QString::fromLatin1(objectName));
        return item && item->isVisible();
    }
    QString textOf(const char* objectName) const {
        QObject* item = harness.find(QString::fromLatin1(objectName));
        return item ? item->property("text").toString() : QStringLiteral("(missing)");
    }
};

TEST(SignInGate, ShowsTheScreenOfEachGate) {
    struct Case {
        const char* name;
        std::function<void(AppModelTesting&)> prepare;
        // Which of the two screens is expected. In these cases exactly one is true, so each case
        // also proves that the other screen is absent.
        bool checking, form;
    };
    const std::vector<Case> cases = {
        {"checking",
         [](AppModelTesting& t) { t.account->setAccountState(AccountState::unknown()); }, true,
         false},
        {"signed out", {}, false, true},
        {"signing in",
         [](AppModelTesting& t) { t.account->setAccountState(AccountState::signingIn()); }, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so no account state carries over from the case before.
        GateRig rig(c.prepare);
        ASSERT_NE(rig.root, nullptr);
        EXPECT_TRUE(rig.shows("screen.accountGate"));
        EXPECT_EQ(rig.shows("accountGate.checking"), c.checking);
        EXPECT_EQ(rig.shows("accountGate.title"), c.form);
        // Checks that the button exists, not that it is visible: while the account is being
        // checked, the form must not have been made at all.
        EXPECT_EQ(rig.harness.findItem("signIn.gate.submit") != nullptr, c.form);
        EXPECT_TRUE(rig.shows("accountGate.titleBar"));
    }
}

TEST(SignInGate, TheColumnIsCentredAndTheNameFocused) {
    {
        // The inner scope destroys this rig and its window before the narrow one is built, so two
        // windows never compete for the active focus.
        GateRig rig({}, 1920, 900);
        QQuickItem* column = rig.harness.findItem("accountGate.column");
        ASSERT_NE(column, nullptr);
        EXPECT_DOUBLE_EQ(column->width(), 380);
        const QPointF at = column->mapToScene(QPointF(0, 0));
        // Centred in the window: (1920 - 380) / 2 puts the left edge at 770.
        EXPECT_DOUBLE_EQ(at.x(), (1920 - 380) / 2.0);
        EXPECT_DOUBLE_EQ(at.y(), 72);
        // The field has focus without a click. The sign-in test below depends on this when it
        // starts typing straight away.
        EXPECT_TRUE(rig.harness.findItem("signIn.gate.username")->hasActiveFocus());
        EXPECT_TRUE(rig.shows("signIn.gate.mode"));
    }

    // In a window narrower than the column and its insets, 24 on each side.
    GateRig narrow({}, 400, 500);
    QQuickItem* tight = narrow.harness.findItem("accountGate.column");
    // 400 - 48 leaves 352, less than the usual 380, so the column shrinks to fit and keeps its
    // insets instead of running off the sides.
    EXPECT_DOUBLE_EQ(tight->width(), 400 - 48);
    EXPECT_DOUBLE_EQ(tight->mapToScene(QPointF(0, 0)).x(), 24);
}

TEST(SignInGate, AShortWindowScrollsTheColumnUnderTheStrip) {
    GateRig rig({}, 900, 320);
    QQuickItem* column = rig.harness.findItem("accountGate.column");
    ASSERT_NE(column, nullptr);
    // Two levels up, past the content item that holds the column, is the item with `contentHeight`
    // and `contentY`. Another wrapper around the column would make this reach the wrong item.
    QQuickItem* scroller = column->parentItem()->parentItem();
    // The content has to be taller than the 320 of the window, or there would be nothing to scroll
    // and the rest of the test would prove little.
    ASSERT_GT(scroller->property("contentHeight").toDouble(), 320);
    scroller->setProperty("contentY", 200);
    rig.draw();
    // The column starts at 72 and moves up by the 200 scrolled, so its top is now at -128, above
    // the window's edge.
    EXPECT_DOUBLE_EQ(column->mapToScene(QPointF(0, 0)).y(), 72 - 200);
    QQuickItem* strip = rig.harness.findItem("accountGate.titleBar");
    // The strip hasn't moved, so it isn't part of the scrolled content.
    EXPECT_DOUBLE_EQ(strip->mapToScene(QPointF(0, 0)).y(), 0);
}

TEST(SignInGate, TheTitleStripSpansTheWindowWithoutWindowButtons) {
    GateRig rig({}, 1200, 780);
    QQuickItem* strip = rig.harness.findItem("accountGate.titleBar");
    ASSERT_NE(strip, nullptr);
    EXPECT_DOUBLE_EQ(strip->height(), 52);
    EXPECT_DOUBLE_EQ(strip->width(), 1200);
    // The window manager draws the window's buttons; the gate draws none.
    EXPECT_EQ(rig.harness.countOfType(QStringLiteral("TrafficLights")), 0);
    // The count above goes by type and this lookup by object name, so a close button built from
    // some other type would be caught too.
    EXPECT_EQ(rig.harness.findItem("window.close"), nullptr);
}

// Missing models never hold the window back: after sign-in the app opens.
TEST(SignInGate, ASignInWithTheModelsMissingOpensTheApp) {
    GateRig rig([](AppModelTesting& t) { t.device->setSpeechFilesPresent(false); });
    // Nothing is clicked first: the text goes to the focused name field, Return moves on to the
    // password, and the second Return submits.
    rig.harness.type("me@example.com");
    rig.harness.key(Qt::Key_Return);
    rig.harness.type("correct horse");
    rig.harness.key(Qt::Key_Return);
    rig.draw();
    // The whole list is compared, so a second event or another trigger fails the test as well.
    EXPECT_EQ(rig.testing.analytics->texts(),
              std::vector<std::string>{"sign_in_completed(trigger=gate)"});
    // No gate is left although the speech files are missing. What remains of them is the banner's
    // flag, which is true because the rig requires models and the device has none.
    EXPECT_EQ(rig.bridge.gate()->kind(), App::AppEnums::AccountGate::None);
    EXPECT_TRUE(rig.bridge.gate()->missingModelsBanner());
}

// The banner of Home and the live screen, over a build without a service.
struct BannerRig {
    // Declared in the same order as in GateRig, and for the same reason: the engine must go before
    // the bridge, and the bridge before the model.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // Counts the calls of the download hook, so a test can tell one start from none or from two.
    int downloads = 0;

    explicit BannerRig(int width) {
        Staging::set(modelSetupOf(*testing).modelsRequired, true);
        // No account is set up in this rig, so the download must not ask for one, or pressing the
        // button wouldn't reach the hook.
        modelSetupOf(*testing).speechDownloadNeedsAccount = false;
        // The hook keeps a pointer to this rig, so a rig must stay where it was built and not be
        // copied or moved.
        hooksOf(*testing).onDownloadSpeechFiles = [this] { ++downloads; };
        testing.device->setSpeechFilesPresent(false);
        App::AppBridge::install(harness.engine(), bridge);
        // EXPECT and not ASSERT, since ASSERT returns from the function and a constructor can't do
        // that.
        EXPECT_NE(harness.loadInline(QStringLiteral(R"(
            import QtQuick
            import Orvo.Screens
            Item {
                width: %1; height: 200
                MissingModelsBanner { width: parent.width }
            })")
                                         .arg(width)
                                         .toUtf8()),
                  nullptr);
        draw();
    }
    void draw() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
        harness.grab();
    }
    QQuickItem* banner() const { return harness.findItem(QStringLiteral("banner.missingModels")); }
    QQuickItem* inBanner(const char* name) const {
        return harness.findItem(QString::fromLatin1(name));
    }
};

TEST(MissingModelsBanner, SaysWhatHappensWithoutThemAndItsActionsWork) {
    // One narrow and one wide window, each with a new rig, because the steps below end with the
    // banner dismissed.
    for (const int width : {420, 1100}) {
        SCOPED_TRACE(width);
        BannerRig rig(width);
        QQuickItem* banner = rig.banner();
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->isVisible());
        EXPECT_GT(banner->height(), 0);
        QQuickItem* download = rig.inBanner("banner.action");
        QQuickItem* folder = rig.inBanner("banner.secondAction");
        QQuickItem* dismiss = rig.inBanner("banner.dismiss");
        ASSERT_TRUE(download && folder && dismiss);
        EXPECT_EQ(download->property("text").toString(), QStringLiteral("Download\u2026"));
        EXPECT_EQ(folder->property("text").toString(), QStringLiteral("Use a folder\u2026"));
        // Every button lies inside the banner, whatever its width.
        for (QQuickItem* button : {download, folder, dismiss}) {
            // The button's rectangle is mapped into the banner's own coordinates, so 0 and the
            // banner's width are the limits however deeply the button is nested. The extra 0.5
            // allows for fractional positions.
            const QRectF at = button->mapRectToItem(banner, button->boundingRect());
            EXPECT_GE(at.left(), 0);
            EXPECT_LE(at.right(), banner->width() + 0.5);
        }

        // Download…: the download starts where it shows, on Settings.
        rig.harness.click(download);
        rig.draw();
        EXPECT_EQ(rig.downloads, 1);
        EXPECT_EQ(navigationOf(*rig.testing).screen.get().kind, Model::Screen::Kind::settings);
        EXPECT_EQ(navigationOf(*rig.testing).settingsTab.get(), Model::SettingsTab::models);

        // Dismissed: gone, and zero high.
        rig.harness.click(dismiss);
        rig.draw();
        EXPECT_FALSE(banner->isVisible());
        // Hiding alone isn't enough: a layout that goes by the implicit height would still keep a
        // gap for it.
        EXPECT_EQ(banner->implicitHeight(), 0);
        EXPECT_TRUE(modelSetupOf(*rig.testing).missingModelsBannerDismissed.get());
    }
}

TEST(MissingModelsBanner, IsHiddenOnceTheModelsAreThere) {
    BannerRig rig(900);
    // The files arrive after the banner was loaded, so this tests that it follows a change, not
    // just that it starts out hidden.
    rig.testing.device->setSpeechFilesPresent(true);
    rig.draw();
    ASSERT_NE(rig.banner(), nullptr);
    EXPECT_FALSE(rig.banner()->isVisible());
    EXPECT_EQ(rig.banner()->implicitHeight(), 0);
    // Hidden, none of its controls is made.
    EXPECT_EQ(rig.inBanner("banner.action"), nullptr);
    EXPECT_EQ(rig.inBanner("banner.dismiss"), nullptr);
}

// Shown for the whole run while a temporary library stands in, with nothing
// to press that could hide it; never otherwise. It names why the library
// could not be opened and what the user can do about it.
TEST(TemporaryLibraryBanner, StaysForTheRunOnlyWhileTheLibraryIsTemporary) {
    using Why = Model::LibraryOpenFailure;
    const struct {
        const char* name;
        bool temporary;
        Why why;
        // Null in the row that isn't temporary. The loop leaves that row before it reads the title
        // or the advice.
        const char* title;   // shown
        const char* advice;  // in the body
    } cases[] = {
        {"the user's library", false, Why::unknown, nullptr, nullptr},
        {"temporary", true, Why::unknown, "Your library couldn\u2019t be opened",
         "Check that the library\u2019s drive is connected, then open Orvo again."},
        {"temporary, the drive not mounted", true, Why::driveAbsent,
         "Your library\u2019s drive isn\u2019t available",
         "Check that the library\u2019s drive is connected, then open Orvo again."},
        {"the disk full", true, Why::diskFull, "Your library\u2019s disk is full",
         "Free some space on that disk, then open Orvo again."},
        {"the database damaged", true, Why::damaged, "Your library is damaged",
         "Nothing in it was changed; it is still in /media/disk/Orvo."},
        {"made by a newer Orvo", true, Why::newerVersion, "Your library was made by a newer Orvo",
         "Nothing in it was changed. Update Orvo, then open it again."},
        {"held by another program", true, Why::inUse, "Your library is in use by another program",
         "Close the other program, then open Orvo again."},
        {"a read-only folder", true, Why::readOnly, "Your library\u2019s folder is read-only",
         "Allow writing to it, then open Orvo again."},
        {"a path too long for the database", true, Why::pathTooLong,
         "Your library\u2019s folder path is too long",
         "Move the library to a folder with a shorter path, then open Orvo again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting testing;
        App::AppBridge bridge{testing.model};
        Testing::QmlHarness harness;
        // Said before the bridge is installed and the QML loaded, so the banner is right from its
        // first layout. The path goes along in each case, but of the expected advice just the
        // damaged library's names it.
        housekeepingOf(*testing).sayLibraryIsTemporary(c.temporary, c.why, "/media/disk/Orvo");
        App::AppBridge::install(harness.engine(), bridge);
        ASSERT_NE(harness.loadInline(R"(
            import QtQuick
            import Orvo.Screens
            Item {
                width: 420; height: 300
                TemporaryLibraryBanner { width: parent.width }
            })"),
                  nullptr);
        harness.settle();
        harness.grab();
        QQuickItem* banner = harness.findItem(QStringLiteral("banner.temporaryLibrary"));
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->isVisible(), c.temporary);
        EXPECT_EQ(banner->implicitHeight() > 0, c.temporary);
        for (const char* control : {"banner.dismiss", "banner.action", "banner.secondAction"}) {
            const QQuickItem* item = harness.findItem(QString::fromLatin1(control));
            // A control may be missing or merely hidden; both leave the user nothing to press.
            EXPECT_TRUE(!item || !item->isVisible()) << control;
        }
        // The remaining checks need the expected texts, and `ends_with` on a null pointer would be
        // undefined behaviour.
        if (!c.temporary) continue;
        // Every line of it fits the narrowest window.
        EXPECT_LE(banner->childrenRect().right(), banner->width() + 0.5);
        EXPECT_EQ(banner->property("title").toString(), QString::fromUtf8(c.title));
        const std::string body = banner->property("body").toString().toStdString();
        EXPECT_TRUE(body.starts_with("Meetings recorded now go to a temporary library")) << body;
        EXPECT_TRUE(body.ends_with(c.advice)) << body;
        // The drive is blamed only when nothing else is known.
        EXPECT_EQ(body.find("drive") != std::string::npos,
                  c.why == Why::unknown || c.why == Why::driveAbsent)
            << body;
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
