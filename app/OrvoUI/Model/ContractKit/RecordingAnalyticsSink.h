#pragma once
// An analytics sink that keeps every event it is given, in order, for a test
// to read back, as events or as texts. Safe from any thread, as a sink must
// be.

#include "OrvoAnalytics/AnalyticsSink.h"

#include <mutex>
#include <string>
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

    // Each event as its name and its properties in key order, with the
    // values as sent: "ask_used(latency=2_5s outcome=error scope=live)".
    std::vector<std::string> texts() const {
        std::vector<std::string> texts;
        for (const auto& event : events()) {
            std::string text = std::string(event.name()) + "(";
            bool first = true;
            for (const auto& [key, value] : event.properties()) {
                text += (first ? "" : " ") + key + "=";
                first = false;
                if (const auto* name = value.asEnum()) text += *name;
                if (const auto* flag = value.asBool()) text += *flag ? "true" : "false";
                if (const auto* number = value.asInt()) text += std::to_string(*number);
            }
            texts.push_back(text + ")");
        }
        return texts;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<OrvoAnalytics::AnalyticsEvent> events_;
};

}  // namespace OrvoUI::Model::ContractKit
