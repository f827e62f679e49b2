// The settings screen's inline sign-in form, submitted from the keyboard:
// with a model through the model's account, without one to the view's own
// account, neither leaving the typed password in any log line; no form
// without a service; and the title strips keeping their heights when the
// app draws no window controls.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SampleData/SampleAccountService.h"
#include "OrvoUI/Surfaces/Settings/SettingsViewModel.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/LogCapture.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Surfaces {
namespace {

using Model::ContractKit::AppModelTesting;

QByteArray signInSettingsScene(double width, bool withModel) {
    return QByteArray(R"(
    import QtQuick
    import Orvo.App
    import Orvo.Surfaces
    Item {
        width: )") +
           QByteArray::number(width) + R"(; height: 720
        property alias view: view
        SettingsView {
            id: view
            anchors.fill: parent
            focus: true
            initialTab: "ai"
            bridge: )" +
           (withModel ? QByteArray("AppBridge") : QByteArray("null")) + R"(
        }
    })";
}

struct SignInSettingsRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    SignInSettingsRig(double width, bool withModel) : testing(onSettingsScreen()) {
        DesignSystem::EnvironmentOverrides env;
        env.staticMotion = true;
        harness.setEnvironment(env);
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(signInSettingsScene(width, withModel));
        settle();
        // With a model on the settings screen the tab is the model's.
        viewModel()->selectTab("ai");
        settle();
    }
    static AppModelTesting::Options onSettingsScreen() {
        AppModelTesting::Options o;
        o.screen.kind = Model::Screen::Kind::settings;
        return o;
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            harness.settle();
            testing.executor.drain();
        }
        harness.settle();
    }
    SettingsViewModel* viewModel() const {
        return root->property("view")
            .value<QQuickItem*>()
            ->property("viewModel")
            .value<SettingsViewModel*>();
    }
    // Presses the account row: sign in opens the form, sign out signs out.
    void pressAccountRow() {
        const auto groups = viewModel()->groups()->groups();
        for (std::size_t g = 0; g < groups.size(); ++g) {
            for (std::size_t r = 0; r < groups[g].rows.size(); ++r) {
                if (groups[g].rows[r].id == std::optional<std::string>("settings.ai.account")) {
                    viewModel()->press(static_cast<int>(g), static_cast<int>(r));
                    settle();
                    return;
                }
            }
        }
        ADD_FAILURE() << "no account row";
    }
    void typeInto(const char* field, const QString& text) {
        auto* item = harness.findItem(QStringLiteral("signIn.settings.") + field);
        ASSERT_TRUE(item) << field;
        item->forceActiveFocus();
        harness.type(text);
        settle();
    }
    // Every logged line, joined, to look for the password in.
    static std::string everythingLogged(const platform::testing::LogCapture& capture) {
        std::string all;
        for (const auto& record : capture.records())
            all += record.subsystem + " " + record.category + " " + record.message + "\n";
        return all;
    }
};

TEST(SettingsSignIn, WithAModelAFailedSignInLogsNoPassword) {
    const QString secret = QStringLiteral("Qx9-settings-pw4");
    platform::testing::LogCapture capture;
    SignInSettingsRig rig(900, true);
    rig.testing.account->setAccountState(Model::AccountState::signedOut());
    rig.settle();
    rig.pressAccountRow();
    ASSERT_TRUE(rig.viewModel()->showSignInForm());
    rig.typeInto("username", "me@example.com");
    rig.typeInto("password", secret);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_FALSE(rig.testing.account->state().isSignedIn());
    EXPECT_NE(rig.testing.account->lastError(), std::nullopt);
    EXPECT_EQ(SignInSettingsRig::everythingLogged(capture).find(secret.toStdString()),
              std::string::npos);

    // The right password signs in through the model, which closes the form.
    rig.typeInto("password", "correct horse");
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_TRUE(rig.testing.account->state().isSignedIn());
    EXPECT_FALSE(rig.viewModel()->showSignInForm());
}

TEST(SettingsSignIn, WithoutAModelTheFormSignsInToTheViewsOwnAccount) {
    const QString secret = QStringLiteral("Vb3-own-account-pw8");
    platform::testing::LogCapture capture;
    SignInSettingsRig rig(900, false);
    // The view's own account starts signed in as the demo user.
    ASSERT_FALSE(rig.viewModel()->groups()->groups().empty());
    rig.pressAccountRow();  // signs out
    rig.pressAccountRow();  // opens the form
    ASSERT_TRUE(rig.viewModel()->showSignInForm());
    const auto modelAccountBefore = rig.testing.account->state();
    rig.typeInto("username", "ana@example.com");
    // A refusal shows the own account's message, not the model's.
    rig.typeInto("password", QString::fromUtf8(Model::SampleAccountService::wrongPassword.data()));
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    auto* error = rig.harness.findItem("signIn.settings.error");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    EXPECT_FALSE(rig.testing.account->lastError());
    rig.typeInto("password", secret);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_FALSE(rig.viewModel()->showSignInForm()) << "the own account did not sign in";
    EXPECT_EQ(rig.testing.account->state(), modelAccountBefore) << "the model's account was used";
    const auto rows = rig.viewModel()->groups()->groups().front().rows;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().label.rfind("Signed in as", 0), 0u) << rows.front().label;
    EXPECT_EQ(SignInSettingsRig::everythingLogged(capture).find(secret.toStdString()),
              std::string::npos);
}

// A build that names no service has no account to sign in to: the row says
// so at once instead of offering a form that fails once filled in.
TEST(SettingsSignIn, WithoutAServiceSignInSaysSoAndOpensNoForm) {
    for (const bool service : {false, true}) {
        SCOPED_TRACE(service ? "with a service" : "without");
        SignInSettingsRig rig(900, true);
        serviceOf(*rig.testing).noService = !service;
        rig.testing.account->setAccountState(Model::AccountState::signedOut());
        rig.settle();
        rig.pressAccountRow();
        EXPECT_EQ(rig.viewModel()->showSignInForm(), service);
        bool formRow = false;
        for (const auto& group : rig.viewModel()->groups()->groups())
            for (const auto& row : group.rows) formRow = formRow || row.signInForm;
        EXPECT_EQ(formRow, service);
        EXPECT_TRUE(rig.testing.account->signInCalls.empty());
        const std::string refusal(Model::AppModelService::noServiceText);
        if (service) {
            EXPECT_NE(toastsOf(*rig.testing).toast(), refusal);
            continue;
        }
        EXPECT_EQ(toastsOf(*rig.testing).toast(), refusal);
        EXPECT_EQ(toastsOf(*rig.testing).toastKind(), Model::ToastKind::failure);
    }
}

TEST(SettingsSignIn, TheTitleStripsKeepTheirHeightsAndDrawNoWindowButtons) {
    struct Case {
        double width;
        double height;
    };
    for (const auto& c : {Case{900, 46}, Case{560, 44}}) {
        SCOPED_TRACE(c.width);
        SignInSettingsRig rig(c.width, true);
        std::vector<QQuickItem*> strips;
        bool lights = false;
        std::vector<QQuickItem*> pending{rig.harness.window()->contentItem()};
        while (!pending.empty()) {
            auto* item = pending.back();
            pending.pop_back();
            const QString type = item->metaObject()->className();
            if (type.startsWith("TitleBarArea")) strips.push_back(item);
            if (type.startsWith("TrafficLights")) lights = true;
            for (auto* child : item->childItems()) pending.push_back(child);
        }
        ASSERT_FALSE(strips.empty());
        EXPECT_DOUBLE_EQ(strips.front()->height(), c.height);
        EXPECT_FALSE(lights);
        // The pane's title stays in its place below the strip.
        auto* title = rig.harness.findItem("settings.title");
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->isVisible());
    }
}

}  // namespace
}  // namespace OrvoUI::Surfaces
