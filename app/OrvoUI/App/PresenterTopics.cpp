// Where a presenter's topic table finds each topic's source on the
// application model: the model for its own topics, else the service or
// owned object whose `changed` carries the topic.

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

namespace OrvoUI::App {

namespace {

// Maps a topic type to the class that emits it (`Type`) and to the way to reach that object on a
// model (`of`). The primary template stays undefined, so a topic with no specialization fails to
// compile in connectTopic() instead of connecting to nothing.
template <class Topic>
struct TopicSource;

// The shared half of the service specializations. `reach` is a template argument, so each one
// names its accessor at compile time and needs no body of its own.
template <class Service, Service& (*reach)(const Model::AppModel&)>
struct ServiceOf {
    using Type = Service;
    static Type& of(Model::AppModel& model) { return reach(model); }
};

// The model emits its own topics, so it is handed back as it came, with no accessor between.
template <>
struct TopicSource<Model::AppModelTopic> {
    using Type = Model::AppModel;
    static Type& of(Model::AppModel& model) { return model; }
};
// From here on, each topic type nested in a service is paired with the accessor that reaches that
// service from the model.
template <>
struct TopicSource<Model::MeetingStore::Topic> : ServiceOf<Model::MeetingStore, Model::storeOf> {};
template <>
struct TopicSource<Model::LiveSession::Topic> : ServiceOf<Model::LiveSession, Model::liveOf> {};
template <>
struct TopicSource<Model::DeviceStatus::Topic> : ServiceOf<Model::DeviceStatus, Model::deviceOf> {};
template <>
struct TopicSource<Model::AccountService::Topic>
    : ServiceOf<Model::AccountService, Model::accountOf> {};
template <>
struct TopicSource<Model::AppUpdater::Topic> : ServiceOf<Model::AppUpdater, Model::updaterOf> {};
template <>
struct TopicSource<Model::TranslationCoordinator::Topic>
    : ServiceOf<Model::TranslationCoordinator, Model::translationsOf> {};
template <>
struct TopicSource<Model::MeetingPlayer::Topic> : ServiceOf<Model::MeetingPlayer, Model::playerOf> {
};
template <>
struct TopicSource<Model::AgentSession::Topic> : ServiceOf<Model::AgentSession, Model::agentOf> {};

}  // namespace

// `Topic` alone picks the sender. `&Source::changed` has to name a single signal: an overloaded
// `changed` would leave the connect call ambiguous.
template <class Topic>
QMetaObject::Connection connectTopic(Model::AppModel& model, QObject* receiver,
                                     std::function<void(Topic)> run) {
    using Source = typename TopicSource<Topic>::Type;
    // With `receiver` as context, Qt ends the connection when either side is destroyed. The handle
    // returned lets a presenter end it sooner, when it turns to another model.
    return QObject::connect(&TopicSource<Topic>::of(model), &Source::changed, receiver,
                            std::move(run));
}

// The template's body is visible in this source alone, so each topic type a table uses needs its
// instantiation here; without one, the presenter compiles but does not link. A new source takes
// two additions: a TopicSource specialization and a line below.
template QMetaObject::Connection connectTopic(Model::AppModel&, QObject*,
                                              std::function<void(Model::AppModelTopic)>);
template QMetaObject::Connection connectTopic(Model::AppModel&, QObject*,
                                              std::function<void(Model::MeetingStore::Topic)>);
template QMetaObject::Connection connectTopic(Model::AppModel&, QObject*,
                                              std::function<void(Model::LiveSession::Topic)>);
template QMetaObject::Connection connectTopic(Model::AppModel&, QObject*,
                                              std::function<void(Model::DeviceStatus::Topic)>);
template QMetaObject::Connection connectTopic(Model::AppModel&, QObject*,
                                              std::function<void(Model::AccountService::Topic)>);
template QMetaObject::Connection connectTopic(Model::AppModel&, QObject*,
                                              std::function<void(Model::AppUpdater::Topic)>);
template QMetaObject::Connection connectTopic(
    Model::AppModel&, QObject*, std::function<void(Model::TranslationCoordinator::Topic)>);
template QMetaObject::Connection connectTopic(Model::AppModel&, QObject*,
                                              std::function<void(Model::MeetingPlayer::Topic)>);
template QMetaObject::Connection connectTopic(Model::AppModel&, QObject*,
                                              std::function<void(Model::AgentSession::Topic)>);

}  // namespace OrvoUI::App
