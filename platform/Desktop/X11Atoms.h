#pragma once
// What the desktop's X11 helpers share: the connection's usability and its
// atoms asked for by name. Internal to the module.

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform::desktop::x11 {

inline bool usable(xcb_connection_t* connection) {
    return connection && !xcb_connection_has_error(connection);
}

// The atoms of `names`, asked for at once; XCB_ATOM_NONE for one the server
// did not answer.
template <std::size_t N>
std::array<xcb_atom_t, N> atoms(xcb_connection_t* connection, const char* const (&names)[N]) {
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i)
        cookies[i] = xcb_intern_atom(connection, 0,
                                     static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        out[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    return out;
}

// One atom by name; XCB_ATOM_NONE when the server did not answer.
inline xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    return atoms(connection, {name})[0];
}

}  // namespace platform::desktop::x11
