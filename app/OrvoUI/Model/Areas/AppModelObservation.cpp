// Announcing the model's changes, and the one-shot watches its loops are
// made of.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

#include <QMetaObject>

#include <atomic>
#include <vector>

namespace OrvoUI::Model {

void AppModel::announce(Topic topic) {
    emit changed(topic);
}

void AppModelArea::announce(Topic topic) {
    emit model_.changed(topic);
}

MeetingStore& AppModelArea::store() const {
    return storeOf(model_);
}
LiveSession& AppModelArea::live() const {
    return liveOf(model_);
}
AccountService& AppModelArea::account() const {
    return accountOf(model_);
}
DeviceStatus& AppModelArea::device() const {
    return deviceOf(model_);
}
TranslationCoordinator& AppModelArea::translations() const {
    return translationsOf(model_);
}
MeetingPlayer& AppModelArea::player() const {
    return playerOf(model_);
}
const AppModelEnvironment& AppModelArea::environment() const {
    return environmentOf(model_);
}
const AppModelHooks& AppModelArea::hooks() const {
    return hooksOf(model_);
}

namespace {

// The connections of one watch, all cut by its first match.
struct ArmedWatch {
    std::atomic<bool> fired{false};
    std::vector<QMetaObject::Connection> connections;

    void disconnect() {
        for (const auto& connection : connections) QObject::disconnect(connection);
    }
};

}  // namespace

void AppModel::watchOnce(const Watched& topics, Reaction reaction) {
    assertMainThread();
    auto armed = std::make_shared<ArmedWatch>();
    // A service may announce from any thread: the handler only decides, once,
    // and queues the reaction for the main thread.
    auto fire = [armed, &executor = environment_.executor, model = weak_from_this(),
                 reaction = std::move(reaction)] {
        if (armed->fired.exchange(true)) return;
        armed->disconnect();
        executor.post([model, reaction] {
            if (const auto self = model.lock()) reaction(*self);
        });
    };
    // Each connection lives no longer than the model (the context object), so
    // a released model leaves nothing connected.
    auto listen = [&](auto& service, const auto& wanted) {
        using Service = std::remove_cvref_t<decltype(service)>;
        if (wanted.empty()) return;
        armed->connections.push_back(QObject::connect(
            &service, &Service::changed, this,
            [wanted, fire](typename Service::Topic topic) {
                if (wanted.contains(topic)) fire();
            },
            Qt::DirectConnection));
    };
    listen(*this, topics.model);
    listen(*store_, topics.store);
    listen(*live_, topics.live);
    listen(*account_, topics.account);
}

void AppModel::startWatchLoop(Watched topics, Reaction step, Reaction reaction) {
    assertMainThread();
    step(*this);
    auto next = topics;
    watchOnce(next, [topics = std::move(topics), step = std::move(step),
                     reaction = std::move(reaction)](AppModel& model) {
        if (reaction) reaction(model);
        model.startWatchLoop(topics, step, reaction);
    });
}

}  // namespace OrvoUI::Model
