#pragma once
// Keeps the floating overlay's window at its anchor: restores the anchor
// saved for the window's display when it attaches, snaps and saves a quarter
// of a second after a drag ends (the pointer released), and re-places the
// window by its anchor when its size changes, so the anchored corner stays
// put. Everything runs on the main thread; the window, the displays and the
// pointer are small interfaces, so the tracker runs on fakes in tests and
// on the Qt window through OverlayWindowAdapter.h in the app.
//
// Window systems that let no client place its windows (Wayland) get
// nothing restored and nothing saved: the compositor decides.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Settings.h"
#include "OrvoUI/Surfaces/Overlay/OverlayAnchor.h"
#include "OrvoUI/Surfaces/Overlay/OverlayPlacement.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace OrvoUI::Surfaces {

// The overlay's window, in the tracker's screen space (origin at the
// primary display's bottom-left, y up).
class TrackedWindow {
  public:
    virtual ~TrackedWindow() = default;

    virtual ScreenRect frame() const = 0;
    // The display the window is on; none when the window system names none.
    virtual std::optional<OverlayDisplay> display() const = 0;
    // Asks for the frame and returns it as the window will report it once
    // applied (a window system may round it). The window may apply it later,
    // and its move and resize notices may come after this returns.
    virtual ScreenRect setFrame(const ScreenRect& frame) = 0;
    // From now on calls `moved` after each change of the window's place and
    // `resized` after each change of its size, whoever made it; replaces the
    // earlier pair. Empty functions stop the notices.
    virtual void watch(std::function<void()> moved, std::function<void()> resized) = 0;
};

class DisplayList {
  public:
    virtual ~DisplayList() = default;

    // The display of the app's main window, when it has one.
    virtual std::optional<OverlayDisplay> mainWindowDisplay() const = 0;
    // The display the user works on (that of the focused window, else the
    // primary one).
    virtual std::optional<OverlayDisplay> mainDisplay() const = 0;
    // The first display of the system's list.
    virtual std::optional<OverlayDisplay> primaryDisplay() const = 0;
};

// Whether a pointer button is held on the overlay's drag handle.
class PointerButtons {
  public:
    virtual ~PointerButtons() = default;
    virtual bool anyPressed() const = 0;
};

class OverlayAnchorTracker final : public QObject {
    Q_OBJECT

  public:
    // How long after the last move a released window settles.
    static constexpr double settleDelay = 0.25;

    // `platformName` is Qt's platform name ("xcb", "wayland", ...).
    OverlayAnchorTracker(std::shared_ptr<Model::Settings> settings,
                         OrvoRuntime::MainExecutor& executor,
                         std::shared_ptr<const DisplayList> displays,
                         std::shared_ptr<const PointerButtons> buttons, std::string platformName,
                         QObject* parent = nullptr);
    ~OverlayAnchorTracker() override;

    // Every attach restores with the anchor freshly loaded for the display of
    // the main window (else the window's, else the main display) and starts
    // watching the window; a window attached earlier is let go first.
    void attach(std::shared_ptr<TrackedWindow> window);
    // Stops watching and drops a pending settle.
    void detach();
    // The window's display changed under it (another screen, a new
    // resolution, a panel that came or went): the window goes to the anchor
    // saved for the display it is on now, kept inside that display's visible
    // frame, so it never stays off screen. A pending settle decides instead.
    void displayChanged();

    // Whether the window system lets the tracker place windows: every one
    // but Wayland's.
    static bool placesWindows(std::string_view platformName);

    const OverlayAnchor& anchor() const { return anchor_; }
    // The key of the display whose anchor was last restored or saved.
    const std::optional<std::string>& screenKey() const { return screenKey_; }
    bool settlePending() const { return settlePending_; }

    // The UI-test value: the visible frame of the window's display (else
    // the main display) from the primary display's top-left, as
    // OverlayPlacement::automationValue writes it; empty when either
    // display is missing.
    std::string automationDisplayValue() const;

  private:
    void windowMoved();
    void windowResized();
    void restore(const OverlayDisplay& display);
    static QCoro::Task<void> settleAfterDelay(QPointer<OverlayAnchorTracker> tracker,
                                              OrvoRuntime::MainExecutor& executor,
                                              std::stop_token stop);
    void armSettle();
    void cancelSettle();
    void settleIfReleased();
    void apply(const ScreenRect& frame);
    // A notice of a frame the tracker set itself (or one the window had on
    // the way), which X11 may deliver after setFrame returned, even after
    // later frames were asked for.
    bool isOwnEcho();
    void expectEcho(const ScreenRect& frame);
    std::optional<OverlayDisplay> windowDisplay() const;

    std::shared_ptr<Model::Settings> settings_;
    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<const DisplayList> displays_;
    std::shared_ptr<const PointerButtons> buttons_;
    bool placesWindows_;

    std::shared_ptr<TrackedWindow> window_;
    std::stop_source settle_;
    bool settlePending_ = false;
    bool applying_ = false;
    // The frames whose notices may still come, oldest first.
    std::deque<ScreenRect> echoes_;
    OverlayAnchor anchor_ = OverlayAnchor::standard();
    std::optional<std::string> screenKey_;
};

}  // namespace OrvoUI::Surfaces
