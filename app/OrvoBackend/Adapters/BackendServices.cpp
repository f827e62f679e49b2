/*
 * Wires one set of shared service objects and hands out the adapters built on them. The
 * constructor works from the bottom up: configuration and transport, then token store, sign-in
 * manager, client and account model. Each factory method makes a new object per call on top of
 * that shared client or account model. The UI-facing ask and summary factories wrap the plain ones
 * here, so recorder, notes and context are set in one place for both.
 */
#include "OrvoBackend/Adapters/BackendServices.h"

#include "OrvoBackend/Auth/KeychainTokenStore.h"

namespace OrvoBackend::Adapters {

// Members are initialised in the order the header declares them, so each may use only those
// declared above it. `configuration` and a passed `session` are already moved from when the later
// members are built, which is why those read configuration_ and session_. Moving a field in the
// header can therefore hand an unbuilt member to a constructor.
BackendServices::BackendServices(OrvoRuntime::MainExecutor& executor,
                                 Configuration::BackendConfiguration configuration,
                                 std::shared_ptr<OrvoUI::Model::Settings> defaults,
                                 std::shared_ptr<Auth::TokenStore> tokenStore,
                                 std::shared_ptr<API::HTTPTransport> session,
                                 std::shared_ptr<Auth::BrowserOpener> opener,
                                 Auth::HostedSignInOptions hosted)
    : executor_(executor),
      configuration_(std::move(configuration)),
      session_(session ? std::move(session)
                       : std::make_shared<API::PlatformHTTPTransport>(executor)),
      tokenStore_(tokenStore ? std::move(tokenStore)
                             : std::make_shared<Auth::KeychainTokenStore>(
                                   executor, Auth::KeychainTokenStore::appService, configuration_)),
      opener_(opener ? std::move(opener) : std::make_shared<Auth::SystemBrowserOpener>()),
      auth_(std::make_shared<Auth::AuthManager>(executor, configuration_, tokenStore_, session_)),
      client_(
          std::make_shared<API::OrvoAPIClient>(configuration_.edgeURL, auth_, executor, session_)),
      account_(
          std::make_shared<AccountModel>(executor, auth_, client_, std::move(defaults), hosted)) {}

std::shared_ptr<BackendAskService> BackendServices::askService(
    BackendAskService::TranscriptProvider transcript, BackendAskService::ScopedLibrary library,
    BackendAskService::NotesProvider notes) const {
    // The question-only library stays empty, so library questions go through the scoped one and
    // keep their folder id.
    auto service = std::make_shared<BackendAskService>(client_, executor_, std::move(transcript),
                                                       BackendAskService::QuestionLibrary{},
                                                       std::move(library));
    service->setNotes(std::move(notes));
    service->setRecorder(cloudRecorder_);
    return service;
}

std::shared_ptr<BackendAskAdapter> BackendServices::uiAskService(
    BackendAskService::TranscriptProvider transcript, BackendAskService::ScopedLibrary library,
    BackendAskService::NotesProvider notes) const {
    return std::make_shared<BackendAskAdapter>(
        askService(std::move(transcript), std::move(library), std::move(notes)));
}

std::shared_ptr<LiveSummaryUpdater> BackendServices::liveSummaryUpdater(
    std::string meetingID, std::vector<std::string> glossary, std::function<bool()> isAIEnabled,
    SpeakerName speakerName, std::function<std::string()> context) const {
    auto updater =
        std::make_shared<LiveSummaryUpdater>(client_, std::move(meetingID), std::move(glossary),
                                             std::move(isAIEnabled), std::move(speakerName));
    // An empty context is not passed on, which leaves the updater as it was constructed.
    if (context) updater->setContext(std::move(context));
    updater->setRecorder(cloudRecorder_);
    return updater;
}

std::shared_ptr<MeetingSummaryGenerator> BackendServices::summaryGenerator() const {
    return std::make_shared<MeetingSummaryGenerator>(client_, API::OrvoAPIClient::systemWallClock,
                                                     cloudRecorder_);
}

std::shared_ptr<AccountServiceAdapter> BackendServices::accountService() const {
    return std::make_shared<AccountServiceAdapter>(account_, configuration_, opener_);
}

std::shared_ptr<BackendLiveSummarizer> BackendServices::liveSummarizer(
    std::string meetingID, std::vector<std::string> glossary, std::function<bool()> isAIEnabled,
    SpeakerName speakerName, std::function<std::string()> context) const {
    // The lambda shares ownership of the account model, so the summarizer can outlive this object,
    // and it reads the settings at each call. The executor is held by reference and must outlive
    // both.
    return std::make_shared<BackendLiveSummarizer>(
        liveSummaryUpdater(std::move(meetingID), std::move(glossary), std::move(isAIEnabled),
                           std::move(speakerName), std::move(context)),
        [account = account_]() -> std::optional<API::UserSettings> { return account->settings(); },
        executor_);
}

std::shared_ptr<BackendMeetingSummarizer> BackendServices::meetingSummarizer() const {
    // The default template is looked up when the summarizer asks for it, so a changed setting
    // needs no new summarizer.
    return std::make_shared<BackendMeetingSummarizer>(
        summaryGenerator(), [account = account_]() -> std::optional<API::TemplateID> {
            return account->settings().defaultTemplate;
        });
}

}  // namespace OrvoBackend::Adapters
