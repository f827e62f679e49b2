#pragma once
// The desktop's side of startup notification for tests: an X client that
// hears the messages sent to its screen's root window, as a launcher waiting
// for its launches does, and reads a window's launch as a window manager
// does.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace platform::desktop::testing {

class StartupListener {
  public:
    // Listens on `display` (DISPLAY when null). Check connected().
    explicit StartupListener(const char* display = nullptr);
    ~StartupListener();
    StartupListener(const StartupListener&) = delete;
    StartupListener& operator=(const StartupListener&) = delete;

    bool connected() const;

    // The whole messages heard so far, in the order their last pieces came.
    const std::vector<std::string>& heard();
    // Whether `message` is heard within `limit`.
    bool hears(const std::string& message,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

    // The _NET_STARTUP_ID of `window` as the server has it now, a UTF-8
    // string; empty when it has none or one of another type.
    std::string windowStartupId(std::uint32_t window) const;

  private:
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t begin_ = 0, more_ = 0, startupId_ = 0, utf8_ = 0;
    // The pieces so far of each sender's message, by the window they name.
    std::map<std::uint32_t, std::string> partial_;
    std::vector<std::string> heard_;
};

}  // namespace platform::desktop::testing
