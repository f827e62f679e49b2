#pragma once
// The usage analytics of the application model: where its events go, the
// user's consent, and the hooks the owning operations call with the facts
// each event needs. They only build events and hand them to the sink; none
// fails or blocks, and none names a meeting, person or text. Start instants
// are the executor's continuous clock (`now()`). Nothing is sent until the
// composition root sets a sink (AppModel::setAnalytics). Reached as
// `model.analytics()`; main thread only, as the model is.

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelAnalyticsTopic.h"
#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/Services/Answer.h"
#include "OrvoUI/Model/Services/AskScope.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSummaryUpdate.h"

#include "OrvoAnalytics/AnalyticsEvent.h"
#include "OrvoAnalytics/AnalyticsSink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace OrvoUI::Model {

class AppModel;
class AppModelSettings;
class AppModelToasts;
struct AppModelHooks;

namespace ContractKit {
class AppModelTesting;
}

class AppModelAnalytics final : public AppModelArea {
  public:
    using Topic = AppModelAnalyticsTopic;

    using AnalyticsEvent = OrvoAnalytics::AnalyticsEvent;

    AppModelAnalytics(AppModel& model, AppModelToasts& toasts, AppModelSettings& settings);

    // Where usage events go: no analytics until the root sets a sink.
    const std::shared_ptr<OrvoAnalytics::AnalyticsSink>& sink() const { return sink_; }
    // The user's consent; each change is told to onShareDiagnosticsChange.
    Observed<AppModelAnalytics, bool> shareDiagnostics{*this, Topic::shareDiagnostics, true};
    struct RecordingAnalytics {
        AnalyticsEvent::Sources sources = AnalyticsEvent::Sources::micAndSystem;
        bool operator==(const RecordingAnalytics&) const = default;
    };
    void recordingDidStart(AnalyticsEvent::RecordingTrigger trigger);
    // Sends at most one end per start.
    void recordingDidEnd(AnalyticsEvent::EndReason reason);
    void recordingInterruptedByQuit();
    void trackAsk(const AskScope& scope, double started, const Answer& answer);
    void trackAsk(const AskScope& scope, double started, const AIServiceError& error);
    // No error: the summary was made.
    void trackSummary(const std::string& meetingID, double started,
                      const std::optional<AIServiceError>& error);
    void trackLiveSummary(LiveSummaryState state, std::optional<AIFailureKind> failure,
                          double seconds, const std::string& meetingID);
    void trackSearch(std::int64_t resultCount, AnalyticsEvent::SearchScope scope);
    void trackExport(AnalyticsEvent::ExportFormat format,
                     std::optional<AnalyticsEvent::ExportDestination> destination);
    void trackSettingChange(const AnalyticsEvent::SettingChange& change);
    // After an attempt: its outcome is read from the account.
    void trackSignIn(AnalyticsEvent::SignInTrigger trigger);
    void resetAnalyticsID();
    // Hands one event to the sink: for the areas that report their own.
    void sendEvent(const AnalyticsEvent& event) const;

    void shareDiagnosticsData(bool share) { shareDiagnostics.set(share); }

  private:
    // Sets the sink and starts the model's live watch.
    friend class AppModel;
    // Reports each onboarding page viewed once per run.
    friend class AppModelOnboarding;
    friend class ContractKit::AppModelTesting;

    // Tells the consent's changes to the root's slot.
    void installHooks(const AppModelHooks& hooks);

    std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink_;
    // The recording being counted, none once its end was sent. Kept with
    // any sink, the null one too: the live watch reads it to tell a
    // recording that ended by itself.
    std::optional<RecordingAnalytics> analyticsRecording_;
    // The session's banner as the live watch last saw it.
    std::optional<LiveBannerKind> analyticsLastBanner_;
    // The state trackLiveSummary last reported; never cleared.
    std::optional<LiveSummaryState> analyticsLiveSummaryState_;
    // Onboarding steps reported as viewed in this run.
    std::set<std::int64_t> analyticsViewedSteps_;

    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelSettings& settings_;
};

// The model's analytics area, reached with the model only declared.
AppModelAnalytics& analyticsOf(const AppModel& model);

}  // namespace OrvoUI::Model
