// The sign-in gate and the speech model setup screen: the setup's texts,
// bar and buttons for every setup value, the buttons acting on the model,
// and the gate's three screens, its column and its title-bar strip in a
// window, over the kit's scripted account and device.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/AppModelModelSetup.h"
#include "OrvoUI/Model/AppModelService.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/Setup/ModelSetupPresentation.h"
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

namespace OrvoUI::Screens {
namespace {

using Model::AccountState;
using Model::DownloadProgress;
using Model::ModelSetup;
using Model::ContractKit::AppModelTesting;
using Bar = ModelSetupPresentation::Bar;
using Buttons = ModelSetupPresentation::Buttons;

const std::string downloadingText = "Downloading what Orvo needs to transcribe on this computer";
const std::string closingText =
    ". This happens once and takes a few minutes. Keep this window open.";

TEST(ModelSetupPresentation, EverySetupValueHasItsTitleMessageBarAndButtons) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        ModelSetup setup;
        std::string message;
        Bar bar;
        double fraction;
        Buttons buttons;
    };
    const std::vector<Case> cases = {
        {"idle", ModelSetup::idle(),
         "Getting ready to download what Orvo needs to transcribe on this computer.",
         Bar::indeterminate, 0, Buttons::download},
        {"starting", ModelSetup::starting(), "Connecting to Orvo to start the download.",
         Bar::indeterminate, 0, Buttons::cancel},
        {"finishing", ModelSetup::finishing(), "Almost done. Checking everything is in place.",
         Bar::indeterminate, 0, Buttons::cancel},
        {"failed", ModelSetup::failed("The disk is full."), "The disk is full.", Bar::none, 0,
         Buttons::retry},
        {"bytes beat the percent", ModelSetup::downloading({0.42, 120'000'000, 1'400'000'000}),
         downloadingText + " \u00B7 120 MB / 1.4 GB" + closingText, Bar::determinate, 0.42,
         Buttons::cancel},
        {"a total of 0 gives the percent", ModelSetup::downloading({0.5, 0, 0}),
         downloadingText + " \u00B7 50%" + closingText, Bar::determinate, 0.5, Buttons::cancel},
        {"fraction only, rounded half up", ModelSetup::downloading({0.125, {}, {}}),
         downloadingText + " \u00B7 13%" + closingText, Bar::determinate, 0.125, Buttons::cancel},
        {"no figures", ModelSetup::downloading({}), downloadingText + closingText,
         Bar::indeterminate, 0, Buttons::cancel},
        {"not a number", ModelSetup::downloading({nan, {}, {}}), downloadingText + closingText,
         Bar::indeterminate, 0, Buttons::cancel},
        {"infinite", ModelSetup::downloading({inf, {}, {}}), downloadingText + closingText,
         Bar::indeterminate, 0, Buttons::cancel},
        {"above 1", ModelSetup::downloading({1.7, {}, {}}),
         downloadingText + " \u00B7 100%" + closingText, Bar::determinate, 1, Buttons::cancel},
        {"below 0", ModelSetup::downloading({-0.2, {}, {}}),
         downloadingText + " \u00B7 0%" + closingText, Bar::determinate, 0, Buttons::cancel},
        {"a negative written count counts as 0", ModelSetup::downloading({{}, -5, 2'000'000}),
         downloadingText + " \u00B7 0 KB / 2 MB" + closingText, Bar::indeterminate, 0,
         Buttons::cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelSetupPresentation shown = present(c.setup);
        EXPECT_EQ(shown.title,
                  c.setup.isFailed() ? "Couldn\u2019t finish the setup" : "Setting up Orvo");
        EXPECT_EQ(shown.message, c.message);
        EXPECT_EQ(shown.bar, c.bar);
        EXPECT_DOUBLE_EQ(shown.fraction, c.fraction);
        EXPECT_EQ(shown.buttons, c.buttons);
    }
}

// A window of `width` by `height` holding the gate, over a model that
// requires an account; `prepare` sets the account, device and flags first.
struct GateRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    explicit GateRig(const std::function<void(AppModelTesting&)>& prepare = {}, int width = 1200,
                     int height = 780, DesignSystem::EnvironmentOverrides environment = {}) {
        testing->service().requiresAccount.set(true);
        testing->modelSetup().modelsRequired.set(true);
        if (prepare) prepare(testing);
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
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

    void draw() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
        harness.grab();
    }
    bool shows(const char* objectName) const {
        QQuickItem* item = harness.findItem(QString::fromLatin1(objectName));
        return item && item->isVisible();
    }
    QString textOf(const char* objectName) const {
        QObject* item = harness.find(QString::fromLatin1(objectName));
        return item ? item->property("text").toString() : QStringLiteral("(missing)");
    }
};

void signedInWithoutModels(AppModelTesting& testing) {
    testing.account->setAccountState(AccountState::signedIn("Ann", "ann@example.com"));
    testing.device->setSpeechFilesPresent(false);
}

TEST(SignInGate, ShowsTheScreenOfEachGate) {
    struct Case {
        const char* name;
        std::function<void(AppModelTesting&)> prepare;
        bool checking, form, setup;
    };
    const std::vector<Case> cases = {
        {"checking",
         [](AppModelTesting& t) { t.account->setAccountState(AccountState::unknown()); }, true,
         false, false},
        {"signed out", {}, false, true, false},
        {"signing in",
         [](AppModelTesting& t) { t.account->setAccountState(AccountState::signingIn()); }, false,
         true, false},
        {"models missing", signedInWithoutModels, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GateRig rig(c.prepare);
        ASSERT_NE(rig.root, nullptr);
        EXPECT_TRUE(rig.shows("screen.accountGate"));
        EXPECT_EQ(rig.shows("accountGate.checking"), c.checking);
        EXPECT_EQ(rig.shows("accountGate.title"), c.form);
        EXPECT_EQ(rig.harness.findItem("signIn.gate.submit") != nullptr, c.form);
        EXPECT_EQ(rig.shows("screen.modelSetup"), c.setup);
        EXPECT_TRUE(rig.shows("accountGate.titleBar"));
    }
}

TEST(SignInGate, TheColumnIsCentredAndTheNameFocused) {
    {
        GateRig rig({}, 1920, 900);
        QQuickItem* column = rig.harness.findItem("accountGate.column");
        ASSERT_NE(column, nullptr);
        EXPECT_DOUBLE_EQ(column->width(), 380);
        const QPointF at = column->mapToScene(QPointF(0, 0));
        EXPECT_DOUBLE_EQ(at.x(), (1920 - 380) / 2.0);
        EXPECT_DOUBLE_EQ(at.y(), 72);
        EXPECT_TRUE(rig.harness.findItem("signIn.gate.username")->hasActiveFocus());
        EXPECT_TRUE(rig.shows("signIn.gate.mode"));
    }

    // In a window narrower than the column and its insets, 24 on each side.
    GateRig narrow({}, 400, 500);
    QQuickItem* tight = narrow.harness.findItem("accountGate.column");
    EXPECT_DOUBLE_EQ(tight->width(), 400 - 48);
    EXPECT_DOUBLE_EQ(tight->mapToScene(QPointF(0, 0)).x(), 24);
}

TEST(SignInGate, AShortWindowScrollsTheColumnUnderTheStrip) {
    GateRig rig({}, 900, 320);
    QQuickItem* column = rig.harness.findItem("accountGate.column");
    ASSERT_NE(column, nullptr);
    QQuickItem* scroller = column->parentItem()->parentItem();
    ASSERT_GT(scroller->property("contentHeight").toDouble(), 320);
    scroller->setProperty("contentY", 200);
    rig.draw();
    EXPECT_DOUBLE_EQ(column->mapToScene(QPointF(0, 0)).y(), 72 - 200);
    QQuickItem* strip = rig.harness.findItem("accountGate.titleBar");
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
    EXPECT_EQ(rig.harness.findItem("window.close"), nullptr);
}

TEST(SignInGate, ASignInMovesOnToTheSetupAndSigningOutComesBack) {
    GateRig rig([](AppModelTesting& t) { t.device->setSpeechFilesPresent(false); });
    rig.harness.type("me@example.com");
    rig.harness.key(Qt::Key_Return);
    rig.harness.type("correct horse");
    rig.harness.key(Qt::Key_Return);
    rig.draw();
    EXPECT_EQ(rig.testing.analytics->texts(),
              std::vector<std::string>{"sign_in_completed(trigger=gate)"});
    ASSERT_TRUE(rig.shows("screen.modelSetup"));
    EXPECT_EQ(rig.textOf("modelSetup.title"), "Setting up Orvo");

    rig.testing->modelSetup().modelSetup.set(
        ModelSetup::failed("Orvo couldn\u2019t download what it needs."));
    rig.draw();
    EXPECT_EQ(rig.textOf("modelSetup.title"), "Couldn\u2019t finish the setup");
    rig.harness.click(rig.harness.findItem("modelSetup.signOut"));
    rig.draw();
    EXPECT_FALSE(rig.testing.account->isSignedIn());
    EXPECT_TRUE(rig.shows("accountGate.title"));
    // The form is a new one: nothing of the earlier typing is left.
    EXPECT_EQ(rig.textOf("signIn.gate.username"), "");
    EXPECT_TRUE(rig.harness.findItem("signIn.gate.username")->hasActiveFocus());
}

TEST(ModelSetupView, TheButtonsOfEachStepActOnTheModel) {
    int downloads = 0;
    int retries = 0;
    int cancels = 0;
    GateRig rig([&](AppModelTesting& t) {
        signedInWithoutModels(t);
        t->hooks.onDownloadSpeechFiles = [&] { ++downloads; };
        t->hooks.onRetryModelDownload = [&] { ++retries; };
        t->hooks.onCancelSpeechDownload = [&] { ++cancels; };
    });
    const auto showsOnly = [&](std::vector<const char*> wanted) {
        for (const char* id :
             {"modelSetupDownload", "modelSetupCancel", "modelSetup.retry", "modelSetup.signOut",
              "modelSetup.bar", "modelSetup.indeterminate"}) {
            const bool expected =
                std::find(wanted.begin(), wanted.end(), std::string_view(id)) != wanted.end();
            EXPECT_EQ(rig.shows(id), expected) << id;
        }
    };
    // Idle: Download, focused, runs on Return.
    showsOnly({"modelSetupDownload", "modelSetup.indeterminate"});
    EXPECT_TRUE(rig.harness.findItem("modelSetupDownload")->hasActiveFocus());
    rig.harness.key(Qt::Key_Return);
    rig.draw();
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(rig.testing->modelSetup().modelSetup.get(), ModelSetup::starting());
    showsOnly({"modelSetupCancel", "modelSetup.indeterminate"});

    rig.testing->modelSetup().modelSetup.set(ModelSetup::downloading({0.25, {}, {}}));
    rig.draw();
    showsOnly({"modelSetupCancel", "modelSetup.bar"});
    EXPECT_EQ(rig.textOf("modelSetup.message").toStdString(),
              downloadingText + " \u00B7 25%" + closingText);
    // Cancel while running: the hook once, then idle.
    rig.harness.click(rig.harness.findItem("modelSetupCancel"));
    rig.draw();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(rig.testing->modelSetup().modelSetup.get(), ModelSetup::idle());
    showsOnly({"modelSetupDownload", "modelSetup.indeterminate"});

    // Failed: Try again and Sign out, Tab between them; cancel does nothing.
    rig.testing->modelSetup().modelSetup.set(ModelSetup::failed("No connection."));
    rig.draw();
    showsOnly({"modelSetup.retry", "modelSetup.signOut"});
    EXPECT_EQ(rig.textOf("modelSetup.message"), "No connection.");
    QObject* view = rig.harness.find("screen.modelSetup");
    QMetaObject::invokeMethod(view->property("presenter").value<QObject*>(), "cancel");
    rig.draw();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(rig.testing->modelSetup().modelSetup.get().isFailed());
    EXPECT_TRUE(rig.harness.findItem("modelSetup.retry")->hasActiveFocus());
    rig.harness.key(Qt::Key_Space);
    rig.draw();
    EXPECT_EQ(retries, 1);
    rig.harness.key(Qt::Key_Tab);
    EXPECT_TRUE(rig.harness.findItem("modelSetup.signOut")->hasActiveFocus());

    // The setup done: the gate goes.
    rig.testing->modelSetup().markModelsSetupDone(false);
    rig.draw();
    EXPECT_EQ(rig.bridge.gate()->kind(), App::AppEnums::AccountGate::None);
}

}  // namespace
}  // namespace OrvoUI::Screens
