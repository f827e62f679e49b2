/*
 * Turns one model topic into the area's change signals through the routes `setTable` filled, and
 * lends the model out as a strong pointer for one use at a time.
 */
#include "OrvoUI/App/Areas/BridgeArea.h"

#include <QMetaMethod>
#include <QThread>

#include <cassert>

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
    // Comes last, so an area updates its row lists once the topic's signals are out.
    modelChanged(topic);
}

void BridgeArea::announceAll() {
    // Every change signal of the area, those of properties that follow a
    // service included.
    const QMetaObject* meta = metaObject();
    // Counting from this class's own method count skips what QObject declares. Its `destroyed`
    // also has a form without parameters, which the test below would let through and emit on a
    // living area.
    for (int i = staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0) {
            method.invoke(this, Qt::DirectConnection);
        }
    }
}

std::shared_ptr<Model::AppModel> BridgeArea::model() const {
    assert(QThread::currentThread() == thread() && "a bridge area is used off the main thread");
    return model_.lock();
}

}  // namespace OrvoUI::App
