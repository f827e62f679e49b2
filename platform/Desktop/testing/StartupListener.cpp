/*
 * Puts startup messages broadcast to the root window back together, and reads the startup id off a
 * window. The constructor subscribes to the root, so a listener has to exist before the sender
 * acts. From then on heard() drains the event queue, gathering pieces by window until a zero
 * completes a message, and hears() calls it repeatedly until the wanted text is there or time runs
 * out.
 */
#include "Desktop/testing/StartupListener.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform::desktop::testing {

namespace {

std::uint32_t internedAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const std::uint32_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

}  // namespace

StartupListener::StartupListener(const char* display) {
    int screenNumber = 0;
    connection_ = xcb_connect(display, &screenNumber);
    // Returning early here or below leaves the atoms at 0, which is XCB_ATOM_NONE, so connected()
    // answers false.
    if (xcb_connection_has_error(connection_)) return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) return;
    // The messages go to the clients that watch the root's property changes.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The atom lookups that follow wait for replies, so the server has handled this subscription
    // by the time the constructor returns.
    xcb_change_window_attributes(connection_, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    begin_ = internedAtom(connection_, "_NET_STARTUP_INFO_BEGIN");
    more_ = internedAtom(connection_, "_NET_STARTUP_INFO");
    startupId_ = internedAtom(connection_, "_NET_STARTUP_ID");
    utf8_ = internedAtom(connection_, "UTF8_STRING");
}

StartupListener::~StartupListener() {
    if (connection_) xcb_disconnect(connection_);
}

bool StartupListener::connected() const {
    return connection_ && !xcb_connection_has_error(connection_) && begin_ != XCB_ATOM_NONE &&
           more_ != XCB_ATOM_NONE;
}

const std::vector<std::string>& StartupListener::heard() {
    if (!connected()) return heard_;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit marks an event sent by another client, as these messages are, and is masked
        // off before comparing.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* piece = reinterpret_cast<const xcb_client_message_event_t*>(event);
            const bool first = piece->type == begin_;
            const auto it = partial_.find(piece->window);
            // A first piece discards whatever its window had left unfinished; a later piece
            // without a first one is dropped.
            if (piece->format == 8 && (first || (piece->type == more_ && it != partial_.end()))) {
                std::string& text = first ? (partial_[piece->window] = "") : it->second;
                const char* bytes = reinterpret_cast<const char*>(piece->data.data8);
                // No zero among the 20 bytes means more pieces follow. A message of 20 characters
                // fills one piece without a zero, and a second piece that starts with the zero
                // completes it.
                const char* end = static_cast<const char*>(std::memchr(bytes, 0, 20));
                text.append(bytes, end ? end : bytes + 20);
                if (end) {
                    // The text lives in the map entry, so it is moved out before the entry is
                    // erased.
                    heard_.push_back(std::move(text));
                    partial_.erase(piece->window);
                }
            }
        }
        std::free(event);
    }
    return heard_;
}

std::string StartupListener::windowStartupId(std::uint32_t window) const {
    if (!connected()) return {};
    // The length is counted in units of four bytes, so up to 4096 bytes are read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, startupId_, utf8_, 0, 1024), nullptr);
    std::string id;
    if (reply && reply->type == utf8_ && reply->format == 8)
        id.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                  static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return id;
}

bool StartupListener::hears(const std::string& message, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        // Heard messages are never removed, so one that came before this call matches as well, and
        // even a limit of zero gets one look.
        const auto& all = heard();
        if (std::find(all.begin(), all.end(), message) != all.end()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace platform::desktop::testing
