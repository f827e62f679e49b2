/*
 * Turns a topic of the model into the signals QML listens for, by walking routes_. announce serves
 * one topic and then calls the modelChanged hook; announceAll emits the signals without that hook.
 */
#include "OrvoUI/App/BridgeArea.h"

#include <QThread>

#include <cassert>
#include <set>

namespace OrvoUI::App {

BridgeArea::BridgeArea(const char* name, std::weak_ptr<Model::AppModel> model, QObject* parent)
    : QObject(parent), model_(std::move(model)) {
    setObjectName(QString::fromLatin1(name));
}

std::vector<BridgeArea::Mapped> BridgeArea::mapped() const {
    std::vector<Mapped> all;
    for (const Routing& routing : routes_) all.push_back({routing.topic, routing.route});
    return all;
}

void BridgeArea::announce(Topic topic) {
    assert(QThread::currentThread() == thread() && "a bridge area is used off the main thread");
    for (const Routing& routing : routes_) {
        if (routing.topic == topic) routing.fire();
    }
    modelChanged(topic);
}

void BridgeArea::announceAll() {
    // A signal several topics share is emitted once.
    std::set<int> done;
    // Two topics routed to signal index 7 fire once: the second insert reports false.
    for (const Routing& routing : routes_) {
        if (done.insert(routing.signalIndex).second) routing.fire();
    }
}

std::shared_ptr<Model::AppModel> BridgeArea::model() const {
    assert(QThread::currentThread() == thread() && "a bridge area is used off the main thread");
    // Null once the model is gone; the returned pointer keeps it alive while held.
    return model_.lock();
}

}  // namespace OrvoUI::App
