// A window left out of the taskbar and the pager, on the X server this
// program runs under (xvfb-run): what a window manager reads before the
// window is shown, and what it is asked once it is.

#include "Desktop/WindowLists.h"
#include "Desktop/X11Atoms.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::desktop::setSkipsWindowLists;
using platform::desktop::x11::atom;

// An own connection with one 50x50 window that is created but not mapped. Members initialise in
// declaration order, so c must stay first: screen and id are both made from it.
struct Window {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t id = xcb_generate_id(c);
    Window() {
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, 10, 10, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_flush(c);
    }
    // Disconnecting also makes the server destroy the window.
    ~Window() { xcb_disconnect(c); }
    // Reads _NET_WM_STATE back from the server and turns each atom into its name, so the tests
    // compare sets whatever the order of the atoms. A missing property gives an empty set.
    std::set<std::string> states() const {
        std::set<std::string> names;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
        if (reply && reply->format == 32) {
            const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The value length is in bytes and an atom takes four: three states are 12 bytes, so 3
            // rounds.
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
                xcb_get_atom_name_reply_t* name =
                    xcb_get_atom_name_reply(c, xcb_get_atom_name(c, held[i]), nullptr);
                if (name)
                    names.insert(std::string(xcb_get_atom_name_name(name),
                                             xcb_get_atom_name_name_length(name)));
                std::free(name);
            }
        }
        std::free(reply);
        return names;
    }
};

TEST(WindowLists, BeforeItIsShownTheWindowsOwnStatesSaySoAndKeepTheRest) {
    Window window;
    ASSERT_EQ(xcb_connection_has_error(window.c), 0) << "no X server at DISPLAY";
    const xcb_atom_t above = atom(window.c, "_NET_WM_STATE_ABOVE");
    // An unrelated state set beforehand shows whether the calls below keep what they did not add.
    xcb_change_property(window.c, XCB_PROP_MODE_REPLACE, window.id, atom(window.c, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 1, &above);
    const std::set<std::string> skipping{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                                         "_NET_WM_STATE_SKIP_PAGER"};
    setSkipsWindowLists(window.c, window.id, true);
    EXPECT_EQ(window.states(), skipping);
    // Asked twice, named once.
    setSkipsWindowLists(window.c, window.id, true);
    EXPECT_EQ(window.states(), skipping);
    setSkipsWindowLists(window.c, window.id, false);
    EXPECT_EQ(window.states(), std::set<std::string>{"_NET_WM_STATE_ABOVE"});
}

// Once shown, the window manager owns the property: it is asked, as it
// listens on the root window.
TEST(WindowLists, OnceShownTheWindowManagerIsAsked) {
    Window window;
    ASSERT_EQ(xcb_connection_has_error(window.c), 0) << "no X server at DISPLAY";
    xcb_connection_t* manager = xcb_connect(nullptr, nullptr);
    // Many clients may select SubstructureNotify on the root, while SubstructureRedirect is
    // reserved for one, so this listener can run beside a real window manager.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(manager, window.screen->root, XCB_CW_EVENT_MASK, &mask);
    // The focus itself is of no interest: waiting for a reply proves that the server has handled
    // the mask before the window is mapped on the other connection.
    std::free(xcb_get_input_focus_reply(manager, xcb_get_input_focus(manager), nullptr));
    xcb_map_window(window.c, window.id);
    xcb_flush(window.c);
    // Again a round trip, so that the window is mapped before the first call below.
    std::free(xcb_get_input_focus_reply(window.c, xcb_get_input_focus(window.c), nullptr));

    struct Asked {
        std::uint32_t action, first, second;
    };
    std::vector<Asked> asked;
    for (const bool skips : {true, false}) {
        setSkipsWindowLists(window.c, window.id, skips);
        std::free(xcb_get_input_focus_reply(window.c, xcb_get_input_focus(window.c), nullptr));
        // Two round trips in this order: the first has the server handle what the call sent, the
        // second brings the resulting events into the manager's queue. Without them the poll,
        // which does not wait, could find nothing yet.
        std::free(xcb_get_input_focus_reply(manager, xcb_get_input_focus(manager), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(manager)) {
            // The top bit marks an event sent by a client: 33 arrives as 161, and masking gives 33
            // again. Other root events, such as the window being mapped, are passed over.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (m->window == window.id && m->type == atom(manager, "_NET_WM_STATE"))
                    asked.push_back({m->data.data32[0], m->data.data32[1], m->data.data32[2]});
            }
            std::free(event);
        }
    }
    // Atoms are numbered per server, not per connection, so those looked up here match the ones
    // sent through window.c.
    const xcb_atom_t taskbar = atom(manager, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t pager = atom(manager, "_NET_WM_STATE_SKIP_PAGER");
    // One message for each call, carrying both states together; the indexing below relies on there
    // being two.
    ASSERT_EQ(asked.size(), 2u);
    // In _NET_WM_STATE messages 1 adds the states and 0 removes them.
    EXPECT_EQ(asked[0].action, 1u);
    EXPECT_EQ(asked[1].action, 0u);
    for (const Asked& a : asked) {
        EXPECT_EQ(a.first, taskbar);
        EXPECT_EQ(a.second, pager);
    }
    // The window's own property is the manager's to write: left alone.
    EXPECT_TRUE(window.states().empty());
    xcb_disconnect(manager);
}

}  // namespace
