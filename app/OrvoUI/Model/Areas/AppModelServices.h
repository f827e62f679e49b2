#pragma once
// The application model's services, owned objects, hooks and own fields,
// and its `changed` signal, reached with the model only declared: a file
// that works with a service includes this header and that service's, not
// the model's. Free functions of the model's namespace, found from any
// namespace by the model argument, so `storeOf(model)` reads as
// `model.store()` did.

#include "OrvoUI/Model/Areas/AppModelTopic.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace OrvoUI::Model {

class AccountService;
class AgentSession;
class AppModel;
class AppUpdater;
class AskService;
class DeviceStatus;
class LiveSession;
class MeetingPlayer;
class MeetingStore;
class TranslationCoordinator;
struct AppModelEnvironment;
struct AppModelHooks;
struct ModelResidency;
struct SearchFilters;

// Services, given once and never replaced.
MeetingStore& storeOf(const AppModel& model);
LiveSession& liveOf(const AppModel& model);
AskService& askServiceOf(const AppModel& model);
AccountService& accountOf(const AppModel& model);
AppUpdater& updaterOf(const AppModel& model);
DeviceStatus& deviceOf(const AppModel& model);
const AppModelEnvironment& environmentOf(const AppModel& model);

// Owned, made with the model and never replaced.
TranslationCoordinator& translationsOf(const AppModel& model);
MeetingPlayer& playerOf(const AppModel& model);
AgentSession& agentOf(const AppModel& model);

// The callback slots the composition root fills.
AppModelHooks& hooksOf(AppModel& model);
const AppModelHooks& hooksOf(const AppModel& model);

// The fields no area owns and the model's operations on them (a finish is
// marked by the recording area alone).
bool newMeetingsAIOnOf(const AppModel& model);
void startNewMeetingsWithAI(AppModel& model, bool on);
bool isFinishingOf(const AppModel& model);
const SearchFilters& searchFiltersOf(const AppModel& model);
void filterSearch(AppModel& model, SearchFilters filters);
const ModelResidency& modelResidencyOf(const AppModel& model);
void limitModelResidency(AppModel& model, ModelResidency residency);
int modelThreadsOf(const AppModel& model);
void useModelThreads(AppModel& model, int threads);

// The model's own pointer, for work that outlives a call: it holds the model
// weakly and reaches it through the lock.
std::weak_ptr<AppModel> weakOf(AppModel& model);
std::shared_ptr<AppModel> sharedOf(AppModel& model);
// An action that runs `body` with the model while it exists, and does
// nothing after its release.
std::function<void()> weakAction(AppModel& model, std::function<void(AppModel&)> body);

// `changed(topic)` of the model calls `run` while `context` lives (none:
// while the model does), as QObject::connect would.
QMetaObject::Connection connectChangedTo(AppModel& model, const QObject* context,
                                         std::function<void(AppModelTopic)> run);

// `run` is a callable taking the topic or nothing, or a member of `context`.
template <class Context, class Run>
QMetaObject::Connection connectChanged(AppModel& model, Context* context, Run run) {
    if constexpr (std::is_member_function_pointer_v<Run>) {
        if constexpr (std::is_invocable_v<Run, Context*, AppModelTopic>)
            return connectChangedTo(
                model, context, [context, run](AppModelTopic topic) { (context->*run)(topic); });
        else
            return connectChangedTo(model, context,
                                    [context, run](AppModelTopic) { (context->*run)(); });
    } else if constexpr (std::is_invocable_v<Run&, AppModelTopic>) {
        return connectChangedTo(model, context, std::move(run));
    } else {
        return connectChangedTo(model, context,
                                [run = std::move(run)](AppModelTopic) mutable { run(); });
    }
}

template <class Run>
QMetaObject::Connection connectChanged(AppModel& model, Run run) {
    return connectChanged(model, static_cast<QObject*>(nullptr), std::move(run));
}

}  // namespace OrvoUI::Model
