#pragma once
// Where the app reports usage events, from any thread.

#include "OrvoAnalytics/AnalyticsEvent.h"

#include <memory>

namespace OrvoAnalytics {

class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    virtual void track(const AnalyticsEvent& event) = 0;
};

// The sink used when the process has no analytics client.
class NoAnalytics final : public AnalyticsSink {
  public:
    void track(const AnalyticsEvent&) override {}

    static const std::shared_ptr<NoAnalytics>& shared() {
        static const auto instance = std::make_shared<NoAnalytics>();
        return instance;
    }
};

}  // namespace OrvoAnalytics
