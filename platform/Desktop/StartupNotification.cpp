/*
 * Marks a window with the id of a launch, and broadcasts the text that ends a launch to the root
 * window of each screen. Both X11 functions check the connection and the id first and intern their
 * atoms next, so a refused id costs no request. The broadcast text is built once and cut into
 * client messages. Both end with a flush, as xcb would otherwise keep the requests in its own
 * buffer.
 */
#include "Desktop/StartupNotification.h"
#include "Desktop/X11Atoms.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace platform::desktop {

using x11::atoms;
using x11::usable;

namespace {

// A message travels in pieces of this many bytes, the last one ending with
// the message's zero.
constexpr std::size_t pieceSize = 20;

}  // namespace

bool isLaunchId(std::string_view id) {
    // Bytes from 0x80 up fail whether char is signed or not: as negative values they are below
    // 0x20, as positive ones above 0x7e. A zero fails too, which matters because a zero ends the
    // message.
    return !id.empty() && id.size() <= maxLaunchIdSize &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

std::string startupRemoveMessage(std::string_view id) {
    std::string message = "remove: ID=";
    if (id.find_first_of(" \"\\") == std::string_view::npos) return message.append(id);
    message += '"';
    for (const char c : id) {
        // Unescaped, a quote inside the id would end the quoted part early.
        if (c == '"' || c == '\\') message += '\\';
        message += c;
    }
    message += '"';
    return message;
}

void setWindowStartupId(xcb_connection_t* connection, std::uint32_t window, std::string_view id) {
    if (!usable(connection) || !isLaunchId(id)) return;
    const auto [property, type] = atoms(connection, {"_NET_STARTUP_ID", "UTF8_STRING"});
    if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                        static_cast<std::uint32_t>(id.size()), id.data());
    xcb_flush(connection);
}

void completeStartup(xcb_connection_t* connection, std::string_view id) {
    if (!usable(connection) || !isLaunchId(id)) return;
    const auto [begin, more] = atoms(connection, {"_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO"});
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) return;
    const std::string message = startupRemoveMessage(id);
    // With its terminating zero, which data() has past size().
    const std::size_t length = message.size() + 1;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem;
         xcb_screen_next(&screens)) {
        const xcb_window_t root = screens.data->root;
        // The pieces' own window: a listener puts together the pieces that
        // name one window, so another sender's cannot mix into them.
        const xcb_window_t source = xcb_generate_id(connection);
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(connection, 0, source, root, -100, -100, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        // An id of 31 characters that needs no quotes gives 11 + 31 + 1 = 43 bytes, sent as pieces
        // of 20, 20 and 3.
        for (std::size_t sent = 0; sent < length; sent += pieceSize) {
            xcb_client_message_event_t piece{};
            piece.response_type = XCB_CLIENT_MESSAGE;
            piece.format = 8;
            piece.window = source;
            piece.type = sent == 0 ? begin : more;
            std::memcpy(piece.data.data8, message.data() + sent,
                        std::min(pieceSize, length - sent));
            // Launchers watch the root window's property changes for these.
            xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char*>(&piece));
        }
        // The server handles one connection's requests in order, so the window goes only after its
        // pieces are sent.
        xcb_destroy_window(connection, source);
    }
    xcb_flush(connection);
}

}  // namespace platform::desktop
