#pragma once
// Whether a window is left out of the desktop's taskbar and pager (and so
// its window switcher): a floating panel is, a window the user comes back
// to is not. X11 only, over the connection of the app's windows.

#include <cstdint>

struct xcb_connection_t;

namespace platform::desktop {

// Sets or clears _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER of
// `window`, keeping its other states. Before the window is shown, on its
// own property (which the window manager reads when it maps it); once
// shown, as the request to the window manager that the property then is.
void setSkipsWindowLists(xcb_connection_t* connection, std::uint32_t window, bool skips);

}  // namespace platform::desktop
