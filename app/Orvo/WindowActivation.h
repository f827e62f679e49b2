#pragma once
// A window brought forward for a launch that handed its action over, with
// what the desktop gave that launch, the end of that launch's startup on
// the desktop, and whether the desktop lists a window. Main thread only.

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

// Leaves `window` out of the desktop's taskbar, pager and window switcher,
// or lists it again (X11; elsewhere the compositor decides). Creates the
// window's platform window when it has none yet.
void keepOutOfWindowLists(QWindow& window, bool out);

}  // namespace Orvo
