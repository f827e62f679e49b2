// The tray's coming and going on the X server this program runs under
// (xvfb-run), with the test as the tray host: it takes the screen's tray
// selection and announces it, as a panel's tray does, and quits or dies.

#include "Desktop/TrayManagerWatch.h"
#include "Desktop/X11Atoms.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using platform::desktop::TrayManagerWatch;
using platform::desktop::x11::atom;

// A tray host on a connection of its own, for the tray of `screen` (the
// selection _NET_SYSTEM_TRAY_S<screen>).
struct FakeTrayHost {
    std::string selection;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t window = xcb_generate_id(c);

    explicit FakeTrayHost(int screen = 0)
        : selection("_NET_SYSTEM_TRAY_S" + std::to_string(screen)) {}
    ~FakeTrayHost() {
        if (c) xcb_disconnect(c);
    }

    // Takes the selection with a window of its own and tells the root
    // window's listeners.
    void start() {
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, root->root_visual, 0, nullptr);
        const xcb_atom_t tray = atom(c, selection.c_str());
        xcb_set_selection_owner(c, window, tray, XCB_CURRENT_TIME);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = root->root;
        message.type = atom(c, "MANAGER");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = tray;
        message.data.data32[2] = window;
        xcb_send_event(c, 0, root->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        sync();
    }
    // An orderly quit: the selection's window goes.
    void quit() {
        xcb_destroy_window(c, window);
        sync();
    }
    // A crash: the server ends the client's windows with its connection.
    void die() {
        xcb_disconnect(c);
        c = nullptr;
    }
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }
};

// Whether the watch reads a change of the tray within the limit, waiting
// on its descriptor as the app does.
bool readsAChange(TrayManagerWatch& watch,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{watch.descriptor(), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (::poll(&ready, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) return false;
        if (watch.readEvents()) return true;
    }
    return false;
}

// The events of one step reached the watch (its descriptor turned readable
// for the first of them), and read, they changed nothing.
bool readsNoChange(TrayManagerWatch& watch) {
    pollfd ready{watch.descriptor(), POLLIN, 0};
    if (::poll(&ready, 1, 10000) <= 0) return false;
    return !watch.readEvents();
}

TEST(TrayManagerWatch, ATrayHostIsSeenToStartAndToEndHoweverItEnds) {
    struct Case {
        const char* how;
        void (FakeTrayHost::*end)();
    };
    const Case cases[] = {{"quits", &FakeTrayHost::quit}, {"dies", &FakeTrayHost::die}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TrayManagerWatch watch;
        ASSERT_TRUE(watch.connected()) << "no X server at DISPLAY";
        EXPECT_FALSE(watch.available());
        FakeTrayHost host;
        host.start();
        ASSERT_TRUE(readsAChange(watch));
        EXPECT_TRUE(watch.available());
        (host.*c.end)();
        ASSERT_TRUE(readsAChange(watch));
        EXPECT_FALSE(watch.available());
    }
}

TEST(TrayManagerWatch, AHostAlreadyUpIsThereFromTheStart) {
    FakeTrayHost host;
    host.start();
    TrayManagerWatch watch;
    ASSERT_TRUE(watch.connected()) << "no X server at DISPLAY";
    EXPECT_TRUE(watch.available());
    host.quit();
    ASSERT_TRUE(readsAChange(watch));
    EXPECT_FALSE(watch.available());
}

// A new host that takes the selection over holds the tray from then on: the
// end of the host it replaced changes nothing, and the tray ends with it.
TEST(TrayManagerWatch, TheTrayFollowsAHostThatTakesOver) {
    FakeTrayHost first;
    first.start();
    TrayManagerWatch watch;
    ASSERT_TRUE(watch.available());
    FakeTrayHost second;
    second.start();
    EXPECT_TRUE(readsNoChange(watch));
    EXPECT_TRUE(watch.available());
    first.quit();
    // Another screen's tray after it: once that is heard, whatever the old
    // host's end told the watch has been read.
    FakeTrayHost elsewhere(1);
    elsewhere.start();
    EXPECT_TRUE(readsNoChange(watch));
    EXPECT_TRUE(watch.available());
    second.quit();
    ASSERT_TRUE(readsAChange(watch));
    EXPECT_FALSE(watch.available());
}

TEST(TrayManagerWatch, AnotherScreensTrayIsNoTrayHere) {
    TrayManagerWatch watch;
    ASSERT_TRUE(watch.connected()) << "no X server at DISPLAY";
    FakeTrayHost elsewhere(1);
    elsewhere.start();
    EXPECT_TRUE(readsNoChange(watch));
    EXPECT_FALSE(watch.available());
}

TEST(TrayManagerWatch, NoDisplayNoTray) {
    TrayManagerWatch watch(":999999");
    EXPECT_FALSE(watch.connected());
    EXPECT_EQ(watch.descriptor(), -1);
    EXPECT_FALSE(watch.readEvents());
    EXPECT_FALSE(watch.available());
}

}  // namespace
