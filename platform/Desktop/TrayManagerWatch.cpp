#include "Desktop/TrayManagerWatch.h"

#include "Desktop/X11Atoms.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace platform::desktop {

namespace {

// A selection whose owners keep coming and going faster than it can be
// followed is taken as having none.
constexpr int maxLookups = 8;

}  // namespace

TrayManagerWatch::TrayManagerWatch(const char* display) {
    int screenNumber = 0;
    connection_ = xcb_connect(display, &screenNumber);
    if (!x11::usable(connection_)) return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    root_ = screens.data->root;
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
    const char* const names[] = {selection.c_str(), "MANAGER"};
    const auto [tray, manager] = x11::atoms(connection_, names);
    selection_ = tray;
    manager_ = manager;
    // A tray host that starts tells the root window's structure listeners.
    // Listened to before the owner is looked up, so that one starting in
    // between is heard.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    follow();
    // What came while the lookup awaited its replies sits in the queue, where
    // no readable descriptor would ever point at it. What it finds is where
    // the watch starts, not a change.
    readEvents();
}

TrayManagerWatch::~TrayManagerWatch() {
    if (connection_) xcb_disconnect(connection_);
}

bool TrayManagerWatch::connected() const {
    return x11::usable(connection_);
}

int TrayManagerWatch::descriptor() const {
    return connected() ? xcb_get_file_descriptor(connection_) : -1;
}

void TrayManagerWatch::follow() {
    if (selection_ == XCB_ATOM_NONE) return;
    for (int lookup = 0; lookup < maxLookups; ++lookup) {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
        std::free(reply);
        if (owner == owner_) return;
        // A host replaced by another may keep its window: its events are
        // no longer wanted (an error for a window gone is read and dropped).
        if (owner_ != 0) {
            const std::uint32_t none = 0;
            xcb_change_window_attributes(connection_, owner_, XCB_CW_EVENT_MASK, &none);
            owner_ = 0;
        }
        if (owner == XCB_WINDOW_NONE) return;
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_generic_error_t* error = xcb_request_check(
            connection_,
            xcb_change_window_attributes_checked(connection_, owner, XCB_CW_EVENT_MASK, &mask));
        if (!error) {
            owner_ = owner;
            return;
        }
        // Gone before it could be watched: the selection has moved on.
        std::free(error);
    }
}

bool TrayManagerWatch::readEvents() {
    if (!connected()) {
        owner_ = 0;
    } else {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == manager_ && message->format == 32 &&
                    message->data.data32[1] == selection_)
                    follow();
            } else if (type == XCB_DESTROY_NOTIFY) {
                const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
                // The server lets the selection go with its window; a host
                // that takes over tells so itself.
                if (destroyed->window == owner_) owner_ = 0;
            }
            std::free(event);
        }
        // A display that went away has no tray either.
        if (!connected()) owner_ = 0;
    }
    const bool changed = available() != told_;
    told_ = available();
    return changed;
}

}  // namespace platform::desktop
