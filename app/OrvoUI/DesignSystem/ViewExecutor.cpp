/*
 * Ties one executor to a QML engine by hanging a holder object among the engine's children, where
 * viewExecutor() later finds it from any object of that engine.
 */
#include "OrvoUI/DesignSystem/ViewExecutor.h"

#include <QObject>
#include <QQmlEngine>

namespace OrvoUI::DesignSystem {

namespace {

// Found among the engine's children, so it goes with the engine.
class ViewExecutorHolder : public QObject {
  public:
    ViewExecutorHolder(QQmlEngine& engine, OrvoRuntime::MainExecutor& executor)
        : QObject(&engine), executor(&executor) {
        setObjectName(QStringLiteral("orvo-view-executor"));
    }
    OrvoRuntime::MainExecutor* executor;
};

ViewExecutorHolder* holderOf(const QQmlEngine& engine) {
    // Uses dynamic_cast because the holder has no Q_OBJECT macro, which qobject_cast needs.
    for (QObject* child : engine.children()) {
        if (auto* holder = dynamic_cast<ViewExecutorHolder*>(child)) return holder;
    }
    return nullptr;
}

}  // namespace

void attachViewExecutor(QQmlEngine& engine, OrvoRuntime::MainExecutor& executor) {
    if (ViewExecutorHolder* holder = holderOf(engine)) {
        // A second attach swaps the pointer in the existing holder, so an engine never gets two
        // from here.
        holder->executor = &executor;
        return;
    }
    // Not leaked: the constructor makes the engine its parent, which deletes it.
    new ViewExecutorHolder(engine, executor);
}

OrvoRuntime::MainExecutor* viewExecutor(const QObject* object) {
    const QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
    const ViewExecutorHolder* holder = engine ? holderOf(*engine) : nullptr;
    return holder ? holder->executor : nullptr;
}

}  // namespace OrvoUI::DesignSystem
