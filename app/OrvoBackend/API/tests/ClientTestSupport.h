#pragma once
// What the client tests share: the executor, the fake service, a scripted
// token provider, the log lines written meanwhile, and access to the client's
// one request operation.

#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"
#include "OrvoBackend/Testing/ScriptedTokenProvider.h"
#include "OrvoRuntime/ManualMainExecutor.h"

#include "Log/Log.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoBackend::API {

struct OrvoAPIClientTesting {
    static QCoro::Task<platform::http::Response> perform(OrvoAPIClient& client,
                                                         OrvoAPIClient::Call call,
                                                         std::stop_token stop = {}) {
        return client.perform(std::move(call), std::move(stop));
    }
    // The generic single exchange, with a profile update as the body record.
    static QCoro::Task<Versioned<Me>> sendUpdate(OrvoAPIClient& client, MeUpdate update,
                                                 std::int64_t bodyLimit) {
        return client.send<Me, MeUpdate>(
            {.method = "PATCH", .path = "v1/me", .body = std::move(update), .bodyLimit = bodyLimit},
            {});
    }
};

namespace testsupport {

// Log lines of the backend loggers while it lives, from info up.
class CapturedLog : public platform::testing::LogCapture {
  public:
    CapturedLog() : LogCapture(platform::LogLevel::info) {}
    // Messages of one category ("api", "auth").
    std::vector<std::string> lines(const std::string& category = "api") const {
        return messages(platform::appSubsystem, category);
    }
};

// The error a task ends with; a task that succeeds fails the test.
template <class T>
OrvoAPIError failureOf(OrvoRuntime::ManualMainExecutor& executor, QCoro::Task<T> task) {
    try {
        executor.runUntilDone(std::move(task));
    } catch (const OrvoAPIError& error) {
        return error;
    }
    ADD_FAILURE() << "expected the call to fail";
    return OrvoAPIError(OrvoAPIError::Case::unexpected);
}

// A fixed wall clock: 2025-03-04T05:06:07Z.
inline double fixedWallClock() {
    return 1741064767;
}

struct ClientFixture : ::testing::Test {
    CapturedLog log;
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    Testing::FakeOrvoService service{Testing::FakeOrvoService::Options{"/api", false}};
    std::shared_ptr<Testing::ScriptedTokenProvider> tokens =
        std::make_shared<Testing::ScriptedTokenProvider>("token-one", "token-two");
    OrvoAPIClient client{service.baseURL(), tokens, executor, nullptr, fixedWallClock};

    void TearDown() override {
        service.release();
        // Neither token reaches any log line of any test.
        for (const auto& record : log.records()) {
            EXPECT_EQ(record.message.find("token-one"), std::string::npos) << record.message;
            EXPECT_EQ(record.message.find("token-two"), std::string::npos) << record.message;
        }
    }

    template <class T>
    T run(QCoro::Task<T> task) {
        return executor.runUntilDone(std::move(task));
    }
};

}  // namespace testsupport
}  // namespace OrvoBackend::API
