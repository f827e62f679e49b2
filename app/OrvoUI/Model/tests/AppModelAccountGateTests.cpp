// What covers the main window before it can be used, and the speech model
// setup operations the gate's setup screen drives.

#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using OrvoUI::Model::AccountState;
using OrvoUI::Model::AppModel;
using OrvoUI::Model::ModelSetup;
using OrvoUI::Model::ContractKit::AppModelTesting;
using Gate = AppModel::AccountGate;

TEST(AppModelAccountGate, FollowsTheAccountTheRecordingAndTheSpeechModels) {
    const auto signedIn = AccountState::signedIn("Ann", "ann@example.com");
    struct Case {
        const char* name;
        std::function<void(AppModelTesting&)> prepare;
        std::optional<Gate::Kind> gate;
    };
    const auto missing = [](AppModelTesting& t) { t.device->setSpeechFilesPresent(false); };
    const std::vector<Case> cases = {
        {"no account required", [](AppModelTesting& t) { t->requiresAccount.set(false); },
         std::nullopt},
        {"unknown", [](AppModelTesting& t) { t.account->setAccountState(AccountState::unknown()); },
         Gate::Kind::checking},
        {"signed out", {}, Gate::Kind::signIn},
        {"signing in",
         [](AppModelTesting& t) { t.account->setAccountState(AccountState::signingIn()); },
         Gate::Kind::signIn},
        {"recording while signed out", [](AppModelTesting& t) { t.live->start(); }, std::nullopt},
        {"signed in, models missing",
         [&](AppModelTesting& t) {
             t.account->setAccountState(signedIn);
             missing(t);
         },
         Gate::Kind::models},
        {"signed in, models present",
         [&](AppModelTesting& t) { t.account->setAccountState(signedIn); }, std::nullopt},
        {"signed in, models not required",
         [&](AppModelTesting& t) {
             t.account->setAccountState(signedIn);
             missing(t);
             t->modelsRequired.set(false);
         },
         std::nullopt},
        {"signed in, setup already done",
         [&](AppModelTesting& t) {
             t.account->setAccountState(signedIn);
             missing(t);
             t->markModelsSetupDone(true);
         },
         std::nullopt},
        {"signed in, models not measured yet",
         [&](AppModelTesting& t) {
             t.account->setAccountState(signedIn);
             t.device->setSpeechModels(std::nullopt);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting testing;
        testing->requiresAccount.set(true);
        testing->modelsRequired.set(true);
        if (c.prepare) c.prepare(testing);
        const auto gate = testing->accountGate();
        ASSERT_EQ(gate.has_value(), c.gate.has_value());
        if (!gate) continue;
        EXPECT_EQ(gate->kind, *c.gate);
        if (gate->kind == Gate::Kind::models) {
            testing->modelSetup.set(ModelSetup::downloading({0.5, {}, {}}));
            EXPECT_EQ(testing->accountGate()->setup, ModelSetup::downloading({0.5, {}, {}}));
        }
    }
}

TEST(AppModelAccountGate, DownloadCancelAndDoneFollowTheSetupsStep) {
    AppModelTesting testing;
    int downloads = 0;
    int cancels = 0;
    int done = 0;
    testing->onDownloadSpeechFiles = [&] { ++downloads; };
    testing->onCancelSpeechDownload = [&] { ++cancels; };
    testing->onModelsSetupDone = [&] { ++done; };

    // Signed out: a toast and nothing else.
    testing->downloadSpeechFiles();
    EXPECT_EQ(testing->toast(), std::optional<std::string>("Sign in to download"));
    EXPECT_EQ(testing->modelSetup.get(), ModelSetup::idle());
    EXPECT_EQ(downloads, 0);

    testing.account->setAccountState(AccountState::signedIn("Ann", "ann@example.com"));
    testing->downloadSpeechFiles();
    EXPECT_EQ(testing->modelSetup.get(), ModelSetup::starting());
    EXPECT_EQ(downloads, 1);
    // Running: a second download is ignored; cancel runs the hook, then idle.
    testing->downloadSpeechFiles();
    EXPECT_EQ(downloads, 1);
    testing->cancelSpeechDownload();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(testing->modelSetup.get(), ModelSetup::idle());
    testing->cancelSpeechDownload();
    EXPECT_EQ(cancels, 1);

    // After a failure: cancel keeps it, download starts again.
    testing->modelSetup.set(ModelSetup::failed("No connection."));
    testing->cancelSpeechDownload();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(testing->modelSetup.get().isFailed());
    testing->downloadSpeechFiles();
    EXPECT_EQ(testing->modelSetup.get(), ModelSetup::starting());
    EXPECT_EQ(downloads, 2);

    testing->markModelsSetupDone(false);
    testing->markModelsSetupDone(false);
    EXPECT_TRUE(testing->modelsSetupDone.get());
    EXPECT_EQ(done, 1);
}

}  // namespace
