#pragma once
// The X11 side of the desktop's startup notification: a launcher shows a
// launch as busy until the program it started says the launch is complete,
// or until it gives up waiting. An Orvo that a later launch hands its action
// to tells it for that launch, under the id the launch was given.

#include <cstdint>
#include <string>
#include <string_view>

struct xcb_connection_t;

namespace platform::desktop {

inline constexpr std::size_t maxLaunchIdSize = 1024;

// Whether `id`, a launch's DESKTOP_STARTUP_ID or XDG_ACTIVATION_TOKEN, can be
// passed on and sent: 1 to maxLaunchIdSize printable ASCII characters.
// Another process wrote it; anything else is dropped.
bool isLaunchId(std::string_view id);

// The message that ends the launch `id`: "remove: ID=<id>", the id quoted
// when it holds a space, a quote or a backslash.
std::string startupRemoveMessage(std::string_view id);

// Names the launch `id` as the one `window` is shown for (its
// _NET_STARTUP_ID), so that the window manager brings it forward with the
// launch's time, as it does a new program's first window. Before the window
// is shown or asked to be active. Nothing for an id that isLaunchId refuses.
void setWindowStartupId(xcb_connection_t* connection, std::uint32_t window, std::string_view id);

// Tells the launchers on every screen of `connection` that the launch `id`
// is complete. Nothing for an id that isLaunchId refuses.
void completeStartup(xcb_connection_t* connection, std::string_view id);

}  // namespace platform::desktop
