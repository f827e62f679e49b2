#pragma once
// The hooks by which services reach the model and each other, made before
// the model exists: each reaches the model through the model box and a
// service it need not keep through a weak reference, answering the neutral
// value once its target is gone. Main thread only, but for the analytics
// token, which its upload worker asks for.

#include "Orvo/ModelRef.h"

#include "OrvoAnalytics/AnalyticsClient.h"
#include "OrvoBackend/Adapters/BackendServices.h"
#include "OrvoBackend/Agent/AgentRunner.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/Services/Summarizers.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Orvo {

// The capture's person for a speaker key, with no name.
std::optional<OrvoUI::Model::Person> capturePerson(const std::string& key);

// Passes each cloud request to the store while it lives.
std::function<void(const OrvoUI::Model::CloudRequestLog&)> cloudRecorder(
    std::weak_ptr<OrvoStore::UI::PersistentMeetingStore> store);

// The model's attached-context digest of a meeting; "" without a model.
std::function<std::string(const std::string& meetingID)> storeAttachedContext(
    std::shared_ptr<ModelRef> modelRef);

// The model's `suggestAnswers`; true without a model.
std::function<bool()> suggestsAnswers(std::shared_ptr<ModelRef> modelRef);

// A token, or none when asking for one throws; nothing is logged.
std::function<QCoro::Task<std::optional<std::string>>()> tokenOrNone(
    std::function<QCoro::Task<std::string>()> token);

// The analytics client's access token, asked of the sign-in manager on the
// main thread; none on the main thread itself, when it throws, or once
// stopped. Holds the manager: the client outlives the run that made it.
OrvoAnalytics::AnalyticsClient::AccessTokenProvider analyticsToken(
    OrvoRuntime::MainExecutor& executor, std::shared_ptr<OrvoBackend::Auth::AuthManager> auth);

// The capture session's live summarizers through the service.
OrvoUI::Model::LiveSummarizerFactory captureSummarizers(
    std::shared_ptr<OrvoBackend::Adapters::BackendServices> backend,
    std::shared_ptr<OrvoUI::Model::MeetingStore> store,
    std::weak_ptr<OrvoUI::Model::LiveSession> session, std::shared_ptr<ModelRef> modelRef);

// "The account is unavailable.", of kind unknown.
OrvoUI::Model::AIServiceError accountUnavailable();

// Pictures described by the service for the model and the agent alike;
// with the service gone the account is unavailable, a client's failure is
// an unknown one with its own text.
OrvoBackend::Agent::PictureReader pictureReader(
    const std::shared_ptr<OrvoBackend::Adapters::BackendServices>& backend);

}  // namespace Orvo
