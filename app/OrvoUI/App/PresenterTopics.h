#pragma once
// Where a presenter's topic table finds each topic's service on the
// application model; a presenter's source includes it to build the table.

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

namespace OrvoUI::App {

template <>
struct TopicSource<Model::AppModel::Topic> {
    using Type = Model::AppModel;
    static Type& of(Model::AppModel& model) { return model; }
};

template <class Service, Service& (Model::AppModel::*member)() const>
struct ServiceOf {
    using Type = Service;
    static Type& of(Model::AppModel& model) { return (model.*member)(); }
};

template <>
struct TopicSource<Model::MeetingStore::Topic>
    : ServiceOf<Model::MeetingStore, &Model::AppModel::store> {};
template <>
struct TopicSource<Model::LiveSession::Topic>
    : ServiceOf<Model::LiveSession, &Model::AppModel::live> {};
template <>
struct TopicSource<Model::DeviceStatus::Topic>
    : ServiceOf<Model::DeviceStatus, &Model::AppModel::device> {};
template <>
struct TopicSource<Model::AccountService::Topic>
    : ServiceOf<Model::AccountService, &Model::AppModel::account> {};
template <>
struct TopicSource<Model::AppUpdater::Topic>
    : ServiceOf<Model::AppUpdater, &Model::AppModel::updater> {};
template <>
struct TopicSource<Model::TranslationCoordinator::Topic>
    : ServiceOf<Model::TranslationCoordinator, &Model::AppModel::translations> {};
template <>
struct TopicSource<Model::MeetingPlayer::Topic>
    : ServiceOf<Model::MeetingPlayer, &Model::AppModel::player> {};
template <>
struct TopicSource<Model::AgentSession::Topic>
    : ServiceOf<Model::AgentSession, &Model::AppModel::agent> {};

}  // namespace OrvoUI::App
