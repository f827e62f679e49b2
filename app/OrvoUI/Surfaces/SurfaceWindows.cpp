/*
 * Hangs the app's SurfaceWindows on the QML engine as a dynamic property, so an object made by
 * that engine can find it without being handed it.
 */
#include "OrvoUI/Surfaces/SurfaceWindows.h"

#include <QQmlEngine>
#include <QVariant>

namespace OrvoUI::Surfaces {

namespace {
constexpr const char* windowsProperty = "_orvoSurfaceWindows";
}

void attachSurfaceWindows(QQmlEngine& engine, SurfaceWindows& windows) {
    // Stored as void*, so the cast in surfaceWindows must name this same type.
    engine.setProperty(windowsProperty, QVariant::fromValue(static_cast<void*>(&windows)));
}

SurfaceWindows* surfaceWindows(const QObject* object) {
    const QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
    return engine ? static_cast<SurfaceWindows*>(engine->property(windowsProperty).value<void*>())
                  : nullptr;
}

}  // namespace OrvoUI::Surfaces
