#pragma once
// What the overlay and the tray panel ask of the app's windows: bring the
// main window forward (raise it and ask for activation; a window system
// may refuse the focus, as Wayland does) and quit through the app's one
// quit path. The shell attaches its implementation to the engine; tests
// attach a recording fake. Without any, both do nothing.

class QObject;
class QQmlEngine;

namespace OrvoUI::Surfaces {

class SurfaceWindows {
  public:
    virtual ~SurfaceWindows() = default;
    // Creates no window when the main window is gone.
    virtual void bringMainWindowForward() = 0;
    virtual void quit() = 0;
};

// The windows must outlive the engine's views.
void attachSurfaceWindows(QQmlEngine& engine, SurfaceWindows& windows);
// The windows of the engine that made `object`; null when none.
SurfaceWindows* surfaceWindows(const QObject* object);

}  // namespace OrvoUI::Surfaces
