// The hooks services reach the model and each other through, each with its
// target there and gone, on the manual executor over the kit's model.

#include "Orvo/ServiceHooks.h"

#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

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
    app->suggestAnswers.set(false);
    EXPECT_FALSE(suggestsAnswers(live)());
    app->suggestAnswers.set(true);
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

}  // namespace
}  // namespace Orvo
