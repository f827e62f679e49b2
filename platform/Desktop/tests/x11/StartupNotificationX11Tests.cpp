// The startup notification on the X server this program runs under
// (xvfb-run): what a launcher hears, and what a window manager reads.

#include "Desktop/StartupNotification.h"
#include "Desktop/testing/StartupListener.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace {

using namespace platform::desktop;
using platform::desktop::testing::StartupListener;

// Xvfb starts over once its last client leaves, and refuses connections
// while it does: one connection held for the whole program keeps it up
// between the tests.
class ServerKeptUp : public ::testing::Environment {
  public:
    void SetUp() override { connection_ = xcb_connect(nullptr, nullptr); }
    void TearDown() override { xcb_disconnect(connection_); }

  private:
    xcb_connection_t* connection_ = nullptr;
};
const ::testing::Environment* const serverKeptUp =
    ::testing::AddGlobalTestEnvironment(new ServerKeptUp);

// The app's side: a connection of its own to the same server.
struct Connection {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(connection); }
    // Once the server has done what this connection asked.
    void sync() const {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
};

TEST(StartupNotification, ALauncherHearsTheEndOfEachLaunchWhateverItsLength) {
    StartupListener launcher;
    ASSERT_TRUE(launcher.connected()) << "no X server at DISPLAY";
    Connection app;
    ASSERT_EQ(xcb_connection_has_error(app.connection), 0);
    // 11 bytes of "remove: ID=" and the closing zero: 8 fill one piece of
    // 20 bytes, 9 need a second one.
    const std::pair<std::string, std::string> cases[] = {
        {"12345678", "remove: ID=12345678"},
        {"123456789", "remove: ID=123456789"},
        {"orvo-4221-host-orvo-0_TIME83520", "remove: ID=orvo-4221-host-orvo-0_TIME83520"},
        {std::string(300, 'q'), "remove: ID=" + std::string(300, 'q')},
        {"say \"hi\" now", "remove: ID=\"say \\\"hi\\\" now\""},
    };
    for (const auto& [id, message] : cases) {
        SCOPED_TRACE(id);
        completeStartup(app.connection, id);
        EXPECT_TRUE(launcher.hears(message));
    }
    // An id that cannot be an id sends nothing; what comes after it still
    // arrives whole.
    completeStartup(app.connection, "line\nbreak");
    completeStartup(app.connection, "");
    completeStartup(app.connection, "after");
    EXPECT_TRUE(launcher.hears("remove: ID=after"));
    EXPECT_EQ(launcher.heard().size(), std::size(cases) + 1);
}

TEST(StartupNotification, AWindowCarriesTheIdOfTheLaunchItIsShownFor) {
    StartupListener windowManager;
    ASSERT_TRUE(windowManager.connected()) << "no X server at DISPLAY";
    Connection app;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(app.connection)).data;
    const xcb_window_t window = xcb_generate_id(app.connection);
    xcb_create_window(app.connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    setWindowStartupId(app.connection, window, "orvo-1_TIME5");
    // Refused: the property stays as it was.
    setWindowStartupId(app.connection, window, "bad\nid");
    app.sync();
    EXPECT_EQ(windowManager.windowStartupId(window), "orvo-1_TIME5");
    setWindowStartupId(app.connection, window, "orvo-2 with spaces");
    app.sync();
    EXPECT_EQ(windowManager.windowStartupId(window), "orvo-2 with spaces");
}

}  // namespace
