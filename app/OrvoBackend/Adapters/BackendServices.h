#pragma once
// The one way into the Orvo service: the configuration, the sign-in
// manager, the service client and the account model, made once and shared,
// and the service objects and adapters made on demand. Each service gets
// the cloud recorder as it is when the service is made. Main thread only.

#include "OrvoBackend/API/HTTP.h"
#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoBackend/Adapters/AccountModel.h"
#include "OrvoBackend/Adapters/BackendAdapters.h"
#include "OrvoBackend/Adapters/BackendAskService.h"
#include "OrvoBackend/Adapters/LiveSummaryUpdater.h"
#include "OrvoBackend/Adapters/MeetingSummaryGenerator.h"
#include "OrvoBackend/Auth/AuthManager.h"
#include "OrvoBackend/Auth/HostedSignIn.h"
#include "OrvoBackend/Auth/TokenStore.h"
#include "OrvoBackend/Configuration/BackendConfiguration.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/Settings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoBackend::Adapters {

class BackendServices {
  public:
    using Recorder = std::function<void(const OrvoUI::Model::CloudRequestLog&)>;
    using SpeakerName = std::function<std::string(const std::string& speakerID)>;

    // Without a token store the sign-in tokens live in the keyring (service
    // "orvoapp.macos.oidc", the configuration's session key as account); a
    // store passed in is used as it is. Without a transport one platform
    // transport serves the sign-in manager and the client alike. Without an
    // opener hosted sign-in uses the system browser. `hosted` reaches the
    // account model's browser sign-in (its port from
    // `BackendSettings::redirectPort()`). Starts nothing: the caller starts
    // the account model.
    BackendServices(OrvoRuntime::MainExecutor& executor,
                    Configuration::BackendConfiguration configuration,
                    std::shared_ptr<OrvoUI::Model::Settings> defaults,
                    std::shared_ptr<Auth::TokenStore> tokenStore = nullptr,
                    std::shared_ptr<API::HTTPTransport> session = nullptr,
                    std::shared_ptr<Auth::BrowserOpener> opener = nullptr,
                    Auth::HostedSignInOptions hosted = {});

    const Configuration::BackendConfiguration& configuration() const { return configuration_; }
    const std::shared_ptr<Auth::TokenStore>& tokenStore() const { return tokenStore_; }
    const std::shared_ptr<Auth::AuthManager>& auth() const { return auth_; }
    const std::shared_ptr<API::OrvoAPIClient>& client() const { return client_; }
    // The one transport of the sign-in manager and the client.
    const std::shared_ptr<API::HTTPTransport>& session() const { return session_; }
    const std::shared_ptr<AccountModel>& account() const { return account_; }

    // Reaches only services made after it is set.
    const Recorder& cloudRecorder() const { return cloudRecorder_; }
    void setCloudRecorder(Recorder recorder) { cloudRecorder_ = std::move(recorder); }

    std::shared_ptr<BackendAskService> askService(BackendAskService::TranscriptProvider transcript,
                                                  BackendAskService::ScopedLibrary library,
                                                  BackendAskService::NotesProvider notes) const;
    std::shared_ptr<BackendAskAdapter> uiAskService(
        BackendAskService::TranscriptProvider transcript, BackendAskService::ScopedLibrary library,
        BackendAskService::NotesProvider notes) const;
    std::shared_ptr<LiveSummaryUpdater> liveSummaryUpdater(
        std::string meetingID, std::vector<std::string> glossary, std::function<bool()> isAIEnabled,
        SpeakerName speakerName, std::function<std::string()> context) const;
    std::shared_ptr<MeetingSummaryGenerator> summaryGenerator() const;
    std::shared_ptr<AccountServiceAdapter> accountService() const;
    std::shared_ptr<BackendLiveSummarizer> liveSummarizer(
        std::string meetingID, std::vector<std::string> glossary, std::function<bool()> isAIEnabled,
        SpeakerName speakerName, std::function<std::string()> context) const;
    std::shared_ptr<BackendMeetingSummarizer> meetingSummarizer() const;

  private:
    OrvoRuntime::MainExecutor& executor_;
    Configuration::BackendConfiguration configuration_;
    std::shared_ptr<API::HTTPTransport> session_;
    std::shared_ptr<Auth::TokenStore> tokenStore_;
    std::shared_ptr<Auth::BrowserOpener> opener_;
    std::shared_ptr<Auth::AuthManager> auth_;
    std::shared_ptr<API::OrvoAPIClient> client_;
    std::shared_ptr<AccountModel> account_;
    Recorder cloudRecorder_;
};

}  // namespace OrvoBackend::Adapters
