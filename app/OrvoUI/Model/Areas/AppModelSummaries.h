#pragma once
// Summaries and summary pages of the application model: one tracked job per
// meeting, written or page, that the store runs; rewrites of a part of a
// page with an undo; version restores; and how each meeting's summary shows.
// The asynchronous operations never throw: every check and the job's entry
// come before their first wait, so of two calls for one meeting only the
// first starts. Generation keeps its failure in summaryJobs and shows no
// toast; a rewrite's failure is a toast. Reached as `model.summaries()`;
// main thread only, as the model is.

#include "OrvoUI/Model/AIJobStatus.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelSummariesTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/SummaryViewMode.h"
#include "OrvoUI/Model/WebSummary.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace OrvoUI::Model {

class AppModel;
class AppModelAIAccess;
class AppModelAnalytics;
class AppModelToasts;
struct AppModelHooks;

class AppModelSummaries final : public AppModelArea {
  public:
    using Topic = AppModelSummariesTopic;

    AppModelSummaries(AppModel& model, AppModelToasts& toasts, AppModelAIAccess& aiAccess,
                      AppModelAnalytics& analytics);

    static constexpr std::string_view showWebCitationsKey = "OrvoShowWebCitations";
    static constexpr std::string_view summaryViewModeKey = "OrvoSummaryViewMode";
    static constexpr std::string_view webSummaryLayoutKey = "OrvoWebSummaryLayout";
    // Holds an entry while a job runs and after it failed.
    Observed<AppModelSummaries, std::map<std::string, AIJobStatus>> summaryJobs{*this,
                                                                                Topic::summaryJobs};
    // Wall-clock seconds since 1970, exactly while the meeting's job runs.
    Observed<AppModelSummaries, std::map<std::string, double>> summaryJobStarted{
        *this, Topic::summaryJobStarted};
    // The meeting whose generation composer is open.
    Observed<AppModelSummaries, std::optional<std::string>> summaryGenerationRequest{
        *this, Topic::summaryGenerationRequest};
    // The meeting whose page-rewrite composer is open; the screens set it.
    Observed<AppModelSummaries, std::optional<std::string>> webRewriteRequest{
        *this, Topic::webRewriteRequest};
    // Exactly while a rewrite of the meeting's page is awaited.
    Observed<AppModelSummaries, std::set<std::string>> webPartBusy{*this, Topic::webPartBusy};
    // The version the screen compares the current one with.
    Observed<AppModelSummaries, std::map<std::string, std::int64_t>> summaryCompare{
        *this, Topic::summaryCompare};
    Observed<AppModelSummaries, std::optional<std::string>> summarySourceScope{
        *this, Topic::summarySourceScope};
    Observed<AppModelSummaries, bool> summarySourcesVisible{*this, Topic::summarySourcesVisible,
                                                            false};
    Observed<AppModelSummaries, std::map<std::string, SummaryStyle>> summaryStyleChoice{
        *this, Topic::summaryStyleChoice};
    // The layout picked, or that of the last page generated.
    Observed<AppModelSummaries, std::map<std::string, WebSummaryLayout>> webLayoutChoice{
        *this, Topic::webLayoutChoice};
    // Kept between runs: each change of these three is told to its
    // on…Change callback, which stores it under its key.
    Observed<AppModelSummaries, WebSummaryLayout> webSummaryLayout{*this, Topic::webSummaryLayout,
                                                                   WebSummaryLayout::report};
    Observed<AppModelSummaries, SummaryViewMode> summaryViewMode{*this, Topic::summaryViewMode,
                                                                 SummaryViewMode::overview};
    Observed<AppModelSummaries, bool> showWebCitations{*this, Topic::showWebCitations, false};

    // An empty instruction is valid. Closes the composer even when a job of
    // the meeting already runs.
    QCoro::Task<void> generateSummary(std::string meetingID, std::string instruction);
    // In the meeting's current layout; success makes the page the meeting's
    // style and its layout the meeting's.
    QCoro::Task<void> generateWebSummary(std::string meetingID, std::string instruction);
    // Rewrites the selected part of the current page; the toast's undo puts
    // the earlier page back.
    QCoro::Task<void> editWebSelection(std::string meetingID, std::string selection,
                                       std::string instruction);
    // Opens the composer of the form on show (the summary's, or the page's
    // in the web form) once AI is allowed for the meeting.
    void requestRegenerate(const std::string& meetingID);
    void restoreSummaryVersion(const std::string& meetingID, std::int64_t version);
    // The choice, else web when a page is stored, else text.
    SummaryStyle summaryStyle(const std::string& meetingID) const;
    // The choice, else the most recently stored page's, else webSummaryLayout.
    WebSummaryLayout webLayout(const std::string& meetingID) const;
    // Also the new default for meetings without a choice.
    void chooseWebLayout(WebSummaryLayout layout, const std::string& meetingID);

    // How the summary tab shows; each stores what it is given.
    void scopeSources(std::optional<std::string> title) {
        summarySourceScope.set(std::move(title));
    }
    void showSources(bool shown) { summarySourcesVisible.set(shown); }
    void dropGenerationRequest() { summaryGenerationRequest.set(std::nullopt); }
    void showSummaryAs(SummaryViewMode mode) { summaryViewMode.set(mode); }
    void compareWithVersion(const std::string& meetingID, std::int64_t version) {
        summaryCompare.update([&](auto& compare) { compare.insert_or_assign(meetingID, version); });
    }
    void closeComparison(const std::string& meetingID) {
        summaryCompare.update([&](auto& compare) { compare.erase(meetingID); });
    }
    // The meeting whose web summary the rewrite bar is open over; none closes it.
    void openWebRewrite(std::optional<std::string> meetingID) {
        webRewriteRequest.set(std::move(meetingID));
    }
    void showCitations(bool shown) { showWebCitations.set(shown); }
    void chooseSummaryStyle(const std::string& meetingID, SummaryStyle style) {
        summaryStyleChoice.update(
            [&](auto& choices) { choices.insert_or_assign(meetingID, style); });
    }
    void layWebSummaryOut(WebSummaryLayout layout) { webSummaryLayout.set(layout); }
    // A deleted meeting's job goes with it.
    void forgetJob(const std::string& meetingID) {
        summaryJobs.update([&](auto& jobs) { jobs.erase(meetingID); });
    }

  private:
    friend class AppModel;

    // Tells the stored fields' changes to the root's slots.
    void installHooks(const AppModelHooks& hooks);
    // The checks and entry before the first wait; false when the job does
    // not start.
    bool startSummaryJob(const std::string& meetingID, const std::string& instruction,
                         const std::string& reason);
    void endSummaryJob(const std::string& meetingID, double started,
                       const std::optional<AIServiceError>& error);

    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelAIAccess& aiAccess_;
    AppModelAnalytics& analytics_;
};

// The model's summaries area, reached with the model only declared.
AppModelSummaries& summariesOf(const AppModel& model);

}  // namespace OrvoUI::Model
