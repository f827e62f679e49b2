#pragma once
// A window brought forward for a launch that handed its action over, with
// what the desktop gave that launch, and the end of that launch's startup
// on the desktop. Main thread only.

#include "Orvo/SingleInstance.h"

class QWindow;

namespace Orvo {

// Shows `window`, raises it and asks for the focus for it as the launch's
// window (X11: named for the launch's startup id; Wayland: with its
// activation token), then ends the launch's startup.
void bringForwardForLaunch(QWindow& window, const LaunchActivation& activation);

// Ends the startup of a launch that brings no window forward, so that the
// launcher stops showing it as busy. Wayland has no such end: a token left
// unused runs out.
void endLaunch(const LaunchActivation& activation);

}  // namespace Orvo
