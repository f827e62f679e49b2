#include "Desktop/WindowLists.h"

#include "Desktop/X11Atoms.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform::desktop {

namespace {

// The states on the window itself, as a window not yet shown carries them
// for the window manager to read.
void writeStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t state,
                 xcb_atom_t taskbar, xcb_atom_t pager, bool skips) {
    std::vector<xcb_atom_t> states;
    xcb_get_property_reply_t* current = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(current));
        states.assign(held, held + xcb_get_property_value_length(current) / sizeof(xcb_atom_t));
    }
    std::free(current);
    std::erase_if(states, [&](xcb_atom_t a) { return a == taskbar || a == pager; });
    if (skips) states.insert(states.end(), {taskbar, pager});
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
}

// The window manager asked to add or remove the states of a window it
// manages.
void askStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t state,
               xcb_atom_t taskbar, xcb_atom_t pager, bool skips) {
    // _NET_WM_STATE's add and remove, each for two states at once.
    constexpr std::uint32_t remove = 0;
    constexpr std::uint32_t add = 1;
    constexpr std::uint32_t fromApplication = 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const xcb_window_t root = geometry ? geometry->root : screen->root;
    std::free(geometry);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = state;
    message.data.data32[0] = skips ? add : remove;
    message.data.data32[1] = taskbar;
    message.data.data32[2] = pager;
    message.data.data32[3] = fromApplication;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

}  // namespace

void setSkipsWindowLists(xcb_connection_t* connection, std::uint32_t window, bool skips) {
    if (!x11::usable(connection) || window == XCB_WINDOW_NONE) return;
    const auto [state, taskbar, pager] = x11::atoms(
        connection, {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    if (state == XCB_ATOM_NONE || taskbar == XCB_ATOM_NONE || pager == XCB_ATOM_NONE) return;

    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    if (!attributes) return;
    const bool shown = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);

    // A window asked to map that the window manager has not shown yet reads
    // as unmapped, while the manager may already have read its states: it
    // is written and asked for both, and a manager that does not manage it
    // yet ignores the asking.
    if (!shown) writeStates(connection, window, state, taskbar, pager, skips);
    askStates(connection, window, state, taskbar, pager, skips);
    xcb_flush(connection);
}

}  // namespace platform::desktop
