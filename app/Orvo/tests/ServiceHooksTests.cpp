// The hooks services reach the model and each other through, each with its
// target there and gone, on the manual executor over the kit's model.

#include "Orvo/ServiceHooks.h"

#include "OrvoBackend/Auth/TokenStore.h"
#include "OrvoBackend/Configuration/BackendConfiguration.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using OrvoUI::Model::Staging;

namespace Orvo {
namespace {

using OrvoUI::Model::ContractKit::AppModelTesting;

QCoro::Task<std::string> tokenThatThrows() {
    throw std::runtime_error("refresh token rejected for ada@example.com");
    co_return std::string();
}

QCoro::Task<std::string> tokenThatAnswers() {
    co_return std::string("eyJ.token");
}

TEST(ServiceHooks, EachHookAnswersItsNeutralValueOnceItsTargetIsGone) {
    AppModelTesting app;
    auto live = std::make_shared<ModelRef>(ModelRef{app.model});
    auto empty = std::make_shared<ModelRef>();

    // The capture's person for a key, named by the key alone; none for a
    // key outside the scheme.
    const auto person = capturePerson("s2");
    ASSERT_TRUE(person);
    EXPECT_EQ(person->name, "Speaker 2");
    EXPECT_FALSE(capturePerson("speaker-2"));

    // A store already gone takes nothing and breaks nothing.
    cloudRecorder({})(OrvoUI::Model::CloudRequestLog{});

    EXPECT_EQ(storeAttachedContext(empty)("m1"), "");

    EXPECT_TRUE(suggestsAnswers(empty)());
    Staging::set(askOf(*app).suggestAnswers, false);
    EXPECT_FALSE(suggestsAnswers(live)());
    Staging::set(askOf(*app).suggestAnswers, true);
    EXPECT_TRUE(suggestsAnswers(live)());

    // The analytics token is never waited for on the main thread itself.
    EXPECT_EQ(analyticsToken(app.executor, {})(false, {}), std::nullopt);
}

TEST(ServiceHooks, ATokenProviderThatThrowsGivesNoneAndLogsNothing) {
    platform::testing::LogCapture logs;
    OrvoRuntime::ManualMainExecutor executor;
    EXPECT_EQ(executor.runUntilDone(tokenOrNone(tokenThatThrows)()), std::nullopt);
    EXPECT_EQ(executor.runUntilDone(tokenOrNone(tokenThatAnswers)()), "eyJ.token");
    EXPECT_TRUE(logs.records().empty());
}

TEST(ServiceHooks, TheAnalyticsTokenOfASignedOutAccountIsNoneAndOutlivesTheRunsService) {
    platform::testing::LogCapture logs;
    OrvoRuntime::ManualMainExecutor executor;
    auto backend = std::make_shared<OrvoBackend::Adapters::BackendServices>(
        executor, OrvoBackend::Configuration::BackendConfiguration::unconfigured(),
        std::make_shared<OrvoUI::Model::MemorySettings>(),
        std::make_shared<OrvoBackend::Auth::InMemoryTokenStore>());
    const std::weak_ptr<OrvoBackend::Auth::AuthManager> auth = backend->auth();
    const auto provider = analyticsToken(executor, backend->auth());
    backend.reset();
    // The client's worker asks; the manager answers on the main thread.
    std::atomic<bool> answered{false};
    std::optional<std::string> token = "unset";
    std::thread worker([&] {
        token = provider(false, {});
        answered = true;
    });
    while (!answered) executor.drain();
    worker.join();
    EXPECT_EQ(token, std::nullopt);
    EXPECT_FALSE(auth.expired()) << "the client's provider let go of the manager";
    EXPECT_TRUE(logs.records().empty());
}

TEST(ServiceHooks, ALiveSummarizerTakesTheGlossaryAndTheSessionsSwitchAndReportsToTheModel) {
    using OrvoBackend::Adapters::BackendLiveSummarizer;
    using OrvoUI::Model::LiveSummaryState;
    AppModelTesting app;
    auto backend = std::make_shared<OrvoBackend::Adapters::BackendServices>(
        app.executor, OrvoBackend::Configuration::BackendConfiguration::unconfigured(),
        std::make_shared<OrvoUI::Model::MemorySettings>(),
        std::make_shared<OrvoBackend::Auth::InMemoryTokenStore>());
    app.store->setGlossary(
        {OrvoUI::Model::GlossaryTerm{.term = "KYC"}, OrvoUI::Model::GlossaryTerm{.term = "Orvo"}});
    auto session = std::make_shared<OrvoUI::Model::ContractKit::FakeLiveSession>();
    session->setAIEnabled(true);
    auto modelRef = std::make_shared<ModelRef>(ModelRef{app.model});
    const auto factory = captureSummarizers(backend, app.store, session, modelRef);
    // The glossary is read when the summarizer is made.
    const auto made = factory("m1");
    app.store->setGlossary({});
    auto* summarizer = dynamic_cast<BackendLiveSummarizer*>(made.get());
    ASSERT_NE(summarizer, nullptr);
    EXPECT_EQ(summarizer->updater()->meetingID(), "m1");
    EXPECT_EQ(summarizer->updater()->glossary(), (std::vector<std::string>{"KYC", "Orvo"}));

    // The session's switch is read on each pass; a session gone is off.
    const auto stateAfterReset = [&] {
        summarizer->reset();
        return summarizer->updater()->snapshot().state;
    };
    EXPECT_EQ(stateAfterReset(), LiveSummaryState::waiting);
    session->setAIEnabled(false);
    EXPECT_EQ(stateAfterReset(), LiveSummaryState::off);
    session->setAIEnabled(true);
    session.reset();
    EXPECT_EQ(stateAfterReset(), LiveSummaryState::off);

    // Each report is counted by the model while it lives, then by nobody.
    ASSERT_TRUE(summarizer->onReport);
    const auto counted = [&] {
        std::size_t count = 0;
        for (const auto& text : app.analytics->texts())
            if (text.starts_with("summary_generated")) ++count;
        return count;
    };
    summarizer->onReport({LiveSummaryState::ok, std::nullopt, 2.5});
    EXPECT_EQ(counted(), 1u);
    modelRef->model.reset();
    summarizer->onReport({LiveSummaryState::ok, std::nullopt, 2.5});
    EXPECT_EQ(counted(), 1u);
}

}  // namespace
}  // namespace Orvo
