#pragma once
// The app's service contracts over the backend: questions through the ask
// service, the account through the account model, and the written and live
// summaries through the summary generator and the live summary updater.
// Thin: each forwards to one operation and maps results and errors to the
// app's records. Main thread only.

#include "OrvoBackend/API/AccountRecords.h"
#include "OrvoBackend/Adapters/AccountModel.h"
#include "OrvoBackend/Adapters/BackendAskService.h"
#include "OrvoBackend/Adapters/LiveSummaryUpdater.h"
#include "OrvoBackend/Adapters/MeetingSummaryGenerator.h"
#include "OrvoBackend/Auth/HostedSignIn.h"
#include "OrvoBackend/Configuration/BackendConfiguration.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AskService.h"
#include "OrvoUI/Model/Services/Summarizers.h"

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoBackend::Adapters {

class BackendAskAdapter final : public OrvoUI::Model::AskService {
  public:
    explicit BackendAskAdapter(std::shared_ptr<BackendAskService> service);

    QCoro::Task<OrvoUI::Model::Answer> answer(OrvoUI::Model::CatchUpPrompt prompt,
                                              OrvoUI::Model::AskScope scope) override;
    QCoro::Task<OrvoUI::Model::Answer> answerQuestion(std::string question,
                                                      OrvoUI::Model::AskScope scope) override;
    QCoro::Task<OrvoUI::Model::Answer> answerQuestion(std::string question,
                                                      OrvoUI::Model::AskScope scope,
                                                      std::stop_token stop) override;
    void forgetConversation(const OrvoUI::Model::AskScope& scope) override;

    const std::shared_ptr<BackendAskService>& service() const { return service_; }

  private:
    std::shared_ptr<BackendAskService> service_;
};

// Announces a topic only when the value derived from the model changed.
class AccountServiceAdapter final : public OrvoUI::Model::AccountService {
  public:
    AccountServiceAdapter(std::shared_ptr<AccountModel> model,
                          Configuration::BackendConfiguration configuration,
                          std::shared_ptr<Auth::BrowserOpener> opener);
    ~AccountServiceAdapter() override;

    OrvoUI::Model::AccountState state() const override;
    std::optional<std::string> plan() const override;
    std::optional<OrvoUI::Model::AccountUsage> usage() const override;
    std::optional<std::string> lastError() const override;
    std::optional<OrvoUI::Model::SignInFailure> lastSignInFailure() const override;
    // Always a value: the cadence the live summarizer uses.
    std::optional<std::int64_t> liveSummaryIntervalSeconds() const override;
    QCoro::Task<void> signIn(std::string username, std::string password) override;
    QCoro::Task<void> registerAccount(std::string email, std::string password) override;
    QCoro::Task<void> signInWithGoogle() override;
    bool offersGoogle() const override;
    void cancelSignIn() override;
    QCoro::Task<void> signOut() override;
    // Clamped to 300…1200 s and stored with the other settings; never sent.
    QCoro::Task<void> setLiveSummaryInterval(std::int64_t seconds) override;
    QCoro::Task<void> refreshUsage() override;

    const std::shared_ptr<AccountModel>& model() const { return model_; }
    const Configuration::BackendConfiguration& configuration() const { return configuration_; }

    // The values the adapter presents, as they follow from the model.
    struct Derived {
        OrvoUI::Model::AccountState state;
        std::optional<std::string> plan;
        std::optional<OrvoUI::Model::AccountUsage> usage;
        std::optional<std::string> lastError;
        std::optional<OrvoUI::Model::SignInFailure> lastSignInFailure;
        std::int64_t liveSummaryIntervalSeconds = 300;

        bool operator==(const Derived&) const = default;
    };
    static Derived derive(const AccountModel& model);

  private:
    void follow();

    std::shared_ptr<AccountModel> model_;
    Configuration::BackendConfiguration configuration_;
    std::shared_ptr<Auth::BrowserOpener> opener_;
    Derived shown_;
    QMetaObject::Connection connection_;
};

struct LiveSummaryReport {
    OrvoUI::Model::LiveSummaryState state = OrvoUI::Model::LiveSummaryState::waiting;
    std::optional<OrvoUI::Model::AIFailureKind> failure;
    double seconds = 0;  // how long the update took

    bool operator==(const LiveSummaryReport&) const = default;
};

class BackendLiveSummarizer final : public OrvoUI::Model::LiveSummarizer {
  public:
    using Cadence = std::function<std::optional<API::UserSettings>()>;

    // Durations come from the executor's continuous clock.
    BackendLiveSummarizer(std::shared_ptr<LiveSummaryUpdater> updater, Cadence cadence,
                          OrvoRuntime::MainExecutor& executor);

    double interval() const override;
    QCoro::Task<OrvoUI::Model::LiveSummaryUpdate> update(
        std::vector<OrvoUI::Model::TranscriptLine> lines) override;
    void reset() override;
    void renameSpeaker(const std::string& from, const std::string& to) override;

    // Called once for each update that sent a request.
    std::function<void(const LiveSummaryReport&)> onReport;

    const std::shared_ptr<LiveSummaryUpdater>& updater() const { return updater_; }

    // What an update returns for the updater's snapshot: the error text of
    // any last error, and a failure kind (and retry time) only when this
    // update sent a request that was not cancelled.
    static OrvoUI::Model::LiveSummaryUpdate updateOf(const LiveSummaryUpdater::Snapshot& snapshot,
                                                     bool sentRequest);
    static LiveSummaryReport reportOf(const LiveSummaryUpdater::Snapshot& snapshot, double seconds);

  private:
    std::shared_ptr<LiveSummaryUpdater> updater_;
    Cadence cadence_;
    OrvoRuntime::MainExecutor& executor_;
};

class BackendMeetingSummarizer final : public OrvoUI::Model::MeetingSummarizer {
  public:
    using DefaultTemplate = std::function<std::optional<API::TemplateID>()>;

    static constexpr const char* fallbackTemplate = "requirement-workshop";

    BackendMeetingSummarizer(std::shared_ptr<MeetingSummaryGenerator> generator,
                             DefaultTemplate defaultTemplate);

    QCoro::Task<OrvoUI::Model::SummaryDraft> summarize(
        std::string meetingID, std::string templateName,
        std::vector<OrvoUI::Model::TranscriptLine> lines,
        OrvoUI::Model::SpeakerNameFunction speakerName, std::optional<std::int64_t> durationSeconds,
        OrvoUI::Model::SummaryContext context) override;
    QCoro::Task<OrvoUI::Model::WebSummary> summarizeWeb(
        std::string meetingID, std::string templateName, OrvoUI::Model::WebSummaryLayout layout,
        std::vector<OrvoUI::Model::TranscriptLine> lines,
        OrvoUI::Model::SpeakerNameFunction speakerName, std::optional<std::int64_t> durationSeconds,
        OrvoUI::Model::SummaryContext context) override;
    QCoro::Task<OrvoUI::Model::WebEdit> editWeb(std::string meetingID, std::string templateName,
                                                OrvoUI::Model::WebSummaryLayout layout,
                                                std::string document, std::string selection,
                                                std::int64_t version,
                                                std::vector<OrvoUI::Model::TranscriptLine> lines,
                                                OrvoUI::Model::SpeakerNameFunction speakerName,
                                                std::optional<std::int64_t> durationSeconds,
                                                OrvoUI::Model::SummaryContext context) override;

    // The named built-in template, else the account's default, else the fallback.
    API::TemplateID resolveTemplate(const std::string& templateName) const;
    // The distinct display names of the lines' speakers, in order of first line.
    static std::vector<std::string> attendees(
        const std::vector<OrvoUI::Model::TranscriptLine>& lines,
        const OrvoUI::Model::SpeakerNameFunction& speakerName);
    // None without a start time.
    static std::optional<API::MeetingContext> meetingContext(
        const OrvoUI::Model::SummaryContext& context, const std::vector<std::string>& attendees);

  private:
    std::shared_ptr<MeetingSummaryGenerator> generator_;
    DefaultTemplate defaultTemplate_;
};

}  // namespace OrvoBackend::Adapters
