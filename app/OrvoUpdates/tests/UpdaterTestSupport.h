#pragma once
// What the updater's and the update engine's tests share: a network path
// that is always online, settling the manual executor, and the check that
// no log line holds a signed link.

#include "OrvoUpdates/UpdatesAPI.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace OrvoUpdates::testing {

class OnlineNetworkPath final : public NetworkPath {
  public:
    bool reportsNoConnection() const override { return false; }
};

// Runs held requests and what they resume until nothing is left.
inline void settleUpdates(OrvoRuntime::ManualMainExecutor& executor) {
    while (executor.heldCount() > 0 || executor.queuedCount() > 0) {
        executor.releaseBackground();
        executor.runQueued();
    }
}

inline void expectNoLogLineHolds(const platform::testing::LogCapture& logs,
                                 const std::string& secret) {
    for (const auto& record : logs.records()) {
        EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
    }
}

}  // namespace OrvoUpdates::testing
