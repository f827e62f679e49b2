#pragma once
// What the overlay and the tray panel ask of the app's windows: bring the
// main window forward (raise it and ask for activation; a window system
// may refuse the focus, as Wayland does), quit through the app's one quit
// path, and put the tray panel away. The shell attaches its implementation
// to the engine; tests attach a recording fake. Without any, all do
// nothing.

class QObject;
class QQmlEngine;

namespace OrvoUI::Surfaces {

class SurfaceWindows {
  public:
    virtual ~SurfaceWindows() = default;
    // Creates no window when the main window is gone.
    virtual void bringMainWindowForward() = 0;
    virtual void quit() = 0;
    // The tray panel closes, as a menu does once one of its items ran.
    virtual void closeTrayPanel() {}
};

// The windows must outlive the engine's views.
void attachSurfaceWindows(QQmlEngine& engine, SurfaceWindows& windows);
// The windows of the engine that made `object`; null when none.
SurfaceWindows* surfaceWindows(const QObject* object);

}  // namespace OrvoUI::Surfaces
