#pragma once
// An analytics sink that keeps every event it is given, in order, for a test
// to read back. Safe from any thread, as a sink must be.

#include "OrvoAnalytics/AnalyticsSink.h"

#include <mutex>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class RecordingAnalyticsSink final : public OrvoAnalytics::AnalyticsSink {
  public:
    void track(const OrvoAnalytics::AnalyticsEvent& event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }

    std::vector<OrvoAnalytics::AnalyticsEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<OrvoAnalytics::AnalyticsEvent> events_;
};

}  // namespace OrvoUI::Model::ContractKit
