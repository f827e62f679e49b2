// The service's picture reader and summary assistant once what they reach
// is gone: each fails as an unavailable account, never reaching a service
// that is not there.

#include "Orvo/ModelHooks.h"
#include "Orvo/ServiceHooks.h"

#include "OrvoBackend/Auth/TokenStore.h"
#include "OrvoBackend/Configuration/BackendConfiguration.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orvo {
namespace {

using OrvoUI::Model::AIFailureKind;
using OrvoUI::Model::AIServiceError;
using OrvoUI::Model::ContractKit::AppModelTesting;

std::shared_ptr<OrvoBackend::Adapters::BackendServices> unconfiguredService(
    OrvoRuntime::MainExecutor& executor) {
    return std::make_shared<OrvoBackend::Adapters::BackendServices>(
        executor, OrvoBackend::Configuration::BackendConfiguration::unconfigured(),
        std::make_shared<OrvoUI::Model::MemorySettings>(),
        std::make_shared<OrvoBackend::Auth::InMemoryTokenStore>());
}

template <class Run>
void expectAccountUnavailable(Run run) {
    try {
        run();
        ADD_FAILURE() << "answered without what it needs";
    } catch (const AIServiceError& error) {
        EXPECT_EQ(error.errorCase(), AIServiceError::Case::failed);
        EXPECT_EQ(error.failureKind(), AIFailureKind::unknown);
        EXPECT_EQ(error.message(), "The account is unavailable.");
    }
}

TEST(ModelHooks, ThePictureReaderAndAssistantFailAsAnUnavailableAccountOnceTheirTargetIsGone) {
    struct Case {
        const char* name;
        bool backendGone;
        bool modelGone;
    };
    const std::vector<Case> cases = {
        {"service gone", true, false},
        {"model gone", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelTesting app;
        auto backend = unconfiguredService(app.executor);
        auto modelRef = std::make_shared<ModelRef>(ModelRef{app.model});
        const auto reader = pictureReader(backend);
        const auto assistant = serviceSummaryAssistant(backend, app.store, modelRef);
        if (c.backendGone) backend.reset();
        if (c.modelGone) modelRef->model.reset();
        OrvoUI::Model::SummaryAssistantRequest request;
        request.meetingID = "m1";
        request.document = "# Notes";
        request.operation = "rewrite";
        expectAccountUnavailable([&] { app.executor.runUntilDone(assistant(request)); });
        if (c.backendGone) {
            expectAccountUnavailable([&] {
                app.executor.runUntilDone(reader({0xff, 0xd8, 0xff}, "board.jpg"));
            });
        }
    }
}

}  // namespace
}  // namespace Orvo
