/*
 * Moves a window to a fixed offset inside the primary screen's available area and counts how often
 * it did so. Installing attaches an event filter that waits for the first exposure, then places
 * the window twice, the second time from a zero-delay timer. The count lives on the window itself,
 * so it can be read without reaching the filter.
 */
#include "Orvo/UITestWindowPlacement.h"

#include "Log/Log.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Orvo {
namespace {

constexpr const char* placementsProperty = "orvoUITestPlacements";

QRect rect(const WindowFrame& f) {
    return QRect(static_cast<int>(std::lround(f.x)), static_cast<int>(std::lround(f.y)),
                 static_cast<int>(std::lround(f.width)), static_cast<int>(std::lround(f.height)));
}

void place(QWindow* window, const LaunchOptions::Point& origin) {
    // Without a window or a primary screen nothing moves and the count stays as it was.
    if (!window) return;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    const WindowFrame placed = uiTestWindowFrame(windowFrame(window->geometry()),
                                                 windowFrame(primary->availableGeometry()), origin);
    window->setGeometry(rect(placed));
    // An unset property reads as 0, so the first placement stores 1 and the deferred one 2.
    window->setProperty(placementsProperty, window->property(placementsProperty).toInt() + 1);
}

class PlacementFilter final : public QObject {
  public:
    // The window is the filter's parent and deletes it, so nobody else has to own it.
    PlacementFilter(QWindow* window, LaunchOptions::Point origin)
        : QObject(window), window_(window), origin_(origin) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Expose events also arrive when a window gets hidden, hence the isExposed() check in
        // placeOnce(). Returning false lets the window handle the event as usual.
        if (watched == window_ && event->type() == QEvent::Expose) placeOnce();
        return false;
    }

    // Once, when the window is first on screen: at once and again after
    // this turn of the event loop.
    void placeOnce() {
        if (placed_ || !window_ || !window_->isExposed()) return;
        // Set before the move, so that an expose event caused by setGeometry() cannot start a
        // second round.
        placed_ = true;
        place(window_, origin_);
        QPointer<QWindow> window = window_;
        const LaunchOptions::Point origin = origin_;
        // With the window as context, the timer's call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, window, [window, origin] { place(window, origin); });
    }

  private:
    QPointer<QWindow> window_;
    LaunchOptions::Point origin_;
    bool placed_ = false;
};

}  // namespace

WindowFrame windowFrame(const QRect& rect) {
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

bool windowsCanBePlaced() {
    // "wayland", "wayland-egl" and the other Wayland platforms alike, as the
    // overlay and the window's activation tell them.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

WindowFrame uiTestWindowFrame(const WindowFrame& frame, const WindowFrame& visible,
                              const LaunchOptions::Point& origin) {
    // With a visible width of 1440 and an origin x of 100, a 1500 wide window becomes 1340 wide,
    // while an 800 wide one keeps its width.
    const double width = std::min(frame.width, visible.width - origin.x);
    const double height = std::min(frame.height, visible.height - origin.y);
    return {visible.x + origin.x, visible.y + origin.y, width, height};
}

void UITestWindowPlacement::install(QWindow* window, LaunchOptions::Point origin) {
    if (!window) return;
    if (!windowsCanBePlaced()) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            platform::appLogger("app").notice(
                "UI-test window placement skipped: Wayland does not let windows be placed");
        }
        return;
    }
    auto* filter = new PlacementFilter(window, origin);
    window->installEventFilter(filter);
    // A window shown before this call has had its first exposure already.
    filter->placeOnce();
}

int UITestWindowPlacement::placements(const QWindow* window) {
    return window ? window->property(placementsProperty).toInt() : 0;
}

}  // namespace Orvo
