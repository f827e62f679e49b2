#pragma once
// UI tests find the main window at a known place inside the primary
// screen's visible area, whatever place the window system would choose.

#include "Orvo/LaunchOptions.h"

class QRect;
class QWindow;

namespace Orvo {

struct WindowFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const WindowFrame&) const = default;
};

// Qt's rectangle as a frame.
WindowFrame windowFrame(const QRect& rect);

// Whether the window system lets a client place its windows: Wayland's
// does not.
bool windowsCanBePlaced();

// The window's frame with its top-left corner `origin` from the top-left of
// `visible` (y grows downwards), narrowed and shortened to fit it.
WindowFrame uiTestWindowFrame(const WindowFrame& frame, const WindowFrame& visible,
                              const LaunchOptions::Point& origin);

// Places `window` on the primary screen when it is first exposed and once
// more after that turn of the event loop (window systems move a new window
// after showing it); never again, also when it is shown anew. The window
// system of Wayland lets no client place its windows: there it logs once
// and does nothing. Returns how many times it has placed the window.
class UITestWindowPlacement {
  public:
    static void install(QWindow* window, LaunchOptions::Point origin);
    static int placements(const QWindow* window);
};

}  // namespace Orvo
