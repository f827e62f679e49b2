#pragma once
// Whether an X display has a system tray: a tray host owns the manager
// selection of the screen (_NET_SYSTEM_TRAY_S<n>), announces itself with a
// MANAGER message on the root window when it starts, and its owner window
// goes when it quits. Watched on an X connection of its own, whose events
// its user reads when the connection's descriptor turns readable: nothing
// runs while no tray comes or goes.

#include <cstdint>

struct xcb_connection_t;

namespace platform::desktop {

class TrayManagerWatch {
  public:
    // On `display` (DISPLAY when null), for its default screen.
    explicit TrayManagerWatch(const char* display = nullptr);
    ~TrayManagerWatch();
    TrayManagerWatch(const TrayManagerWatch&) = delete;
    TrayManagerWatch& operator=(const TrayManagerWatch&) = delete;

    // False when the display could not be reached: then nothing is ever
    // available.
    bool connected() const;
    // The connection's descriptor to wait on; -1 when not connected.
    int descriptor() const;

    // A tray host holds the selection now, as far as the events read so far
    // tell.
    bool available() const { return owner_ != 0; }

    // Reads every event that has come, and follows the selection's owner;
    // true when available() changed since the last call. Also when the
    // descriptor is not readable: a reply awaited inside may have queued
    // events past it.
    bool readEvents();

  private:
    // Looks the selection's owner up again and watches its window for its
    // end. An owner gone before it could be watched is looked for again.
    void follow();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t selection_ = 0;
    std::uint32_t manager_ = 0;
    std::uint32_t owner_ = 0;
    // What the last readEvents call told.
    bool told_ = false;
};

}  // namespace platform::desktop
