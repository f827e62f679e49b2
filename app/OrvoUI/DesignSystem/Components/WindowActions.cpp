/*
 * Carries window commands from QML items to a QWindow. A WindowControls method looks up the
 * WindowActions pointer stored on its item's QML engine and forwards the call; QtWindowActions
 * then picks its window afresh for each command. attachWindowActions has to run on an engine
 * before its items can reach a window this way. The double click takes another path, handing the
 * engine straight to performTitleBarDoubleClick.
 */
#include "OrvoUI/DesignSystem/Components/WindowActions.h"

#include "OrvoUI/DesignSystem/TitleBarDoubleClick.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QVariant>

namespace OrvoUI::DesignSystem {

namespace {

constexpr const char* actionsProperty = "orvoWindowActions";

}  // namespace

QWindow* QtWindowActions::target() const {
    // A QPointer turns null when its window is destroyed, so the choice then falls back to the
    // focused window, itself null while the application has no focus.
    if (mainWindow_) return mainWindow_;
    return QGuiApplication::focusWindow();
}

void QtWindowActions::close() {
    if (QWindow* window = target()) window->close();
}

void QtWindowActions::minimise() {
    if (QWindow* window = target()) window->showMinimized();
}

void QtWindowActions::toggleZoom() {
    QWindow* window = target();
    if (!window) return;
    if (window->windowStates().testFlag(Qt::WindowMaximized)) {
        window->showNormal();
    } else {
        window->showMaximized();
    }
}

void QtWindowActions::startMove() {
    if (QWindow* window = target()) window->startSystemMove();
}

void QtWindowActions::startResize(Qt::Edges edges) {
    if (QWindow* window = target()) window->startSystemResize(edges);
}

void attachWindowActions(QQmlEngine& engine, WindowActions& actions) {
    // The engine holds a bare address and takes no ownership; a second attach replaces the first.
    // The pointer goes in as WindowActions*, so the cast back in windowActions must name that same
    // type.
    engine.setProperty(actionsProperty, QVariant::fromValue(static_cast<void*>(&actions)));
}

WindowActions* windowActions(const QObject* object) {
    const QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
    return engine ? windowActions(*engine) : nullptr;
}

WindowActions* windowActions(const QQmlEngine& engine) {
    // An engine with nothing attached gives an invalid QVariant, whose value<void*>() is null.
    return static_cast<WindowActions*>(engine.property(actionsProperty).value<void*>());
}

void WindowControls::close() const {
    if (WindowActions* actions = windowActions(this)) actions->close();
}

void WindowControls::minimise() const {
    if (WindowActions* actions = windowActions(this)) actions->minimise();
}

void WindowControls::toggleZoom() const {
    if (WindowActions* actions = windowActions(this)) actions->toggleZoom();
}

void WindowControls::startMove() const {
    if (WindowActions* actions = windowActions(this)) actions->startMove();
}

void WindowControls::performDoubleClick() const {
    performTitleBarDoubleClick(qmlEngine(this));
}

void WindowControls::startResize(int edges) const {
    if (WindowActions* actions = windowActions(this))
        actions->startResize(static_cast<Qt::Edges>(edges));
}

}  // namespace OrvoUI::DesignSystem
