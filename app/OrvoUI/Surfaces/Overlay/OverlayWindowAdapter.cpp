/*
 * Lets the tracker work with real windows and screens by passing each rectangle through screenRect
 * or qtRect at the boundary. The primary screen's geometry is read anew for each query, so results
 * follow a change of screens. QtTrackedWindow wraps one window and owns its signal connections,
 * while QtDisplayList keeps no state and asks Qt each time.
 */
#include "OrvoUI/Surfaces/Overlay/OverlayWindowAdapter.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <utility>

namespace OrvoUI::Surfaces {
namespace {

std::optional<OverlayDisplay> displayOf(const QScreen* screen) {
    if (!screen) return std::nullopt;
    return overlayDisplay(*screen, primaryScreenGeometry());
}

}  // namespace

// Adds the height itself because QRect::bottom() lies one pixel short of the edge. With a primary
// screen of 1920x1080 at the origin, a window at (100, 50) of 800x600 gets y 1080 - 650 = 430.
ScreenRect screenRect(const QRect& rect, const QRect& primary) {
    return {double(rect.x() - primary.x()),
            double(primary.y() + primary.height()) - double(rect.y() + rect.height()),
            double(rect.width()), double(rect.height())};
}

QRect qtRect(const ScreenRect& rect, const QRect& primary) {
    const long x = std::lround(rect.x) + primary.x();
    const long width = std::lround(rect.width);
    const long height = std::lround(rect.height);
    // Uses the rounded height, so the bottom edge depends on the rounded y alone: y 430 with
    // height 600 gives 1080 - 430 - 600 = 50.
    const long y = primary.y() + primary.height() - std::lround(rect.y) - height;
    return QRect(int(x), int(y), int(width), int(height));
}

OverlayDisplay overlayDisplay(const QScreen& screen, const QRect& primary) {
    return {screen.name().toStdString(), screenRect(screen.geometry(), primary),
            screenRect(screen.availableGeometry(), primary)};
}

QRect primaryScreenGeometry() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

QtTrackedWindow::QtTrackedWindow(QWindow* window) : window_(window) {}

// The connections have no receiver object that would end them, so without this the window could
// call the callbacks after this wrapper is gone.
QtTrackedWindow::~QtTrackedWindow() {
    disconnectAll();
}

// Gives an all-zero rectangle once the window has been destroyed.
ScreenRect QtTrackedWindow::frame() const {
    if (!window_) return {};
    return screenRect(window_->geometry(), primaryScreenGeometry());
}

std::optional<OverlayDisplay> QtTrackedWindow::display() const {
    return window_ ? displayOf(window_->screen()) : std::nullopt;
}

ScreenRect QtTrackedWindow::setFrame(const ScreenRect& frame) {
    const QRect primary = primaryScreenGeometry();
    const QRect rect = qtRect(frame, primary);
    if (window_) window_->setGeometry(rect);
    // The requested rectangle after rounding to pixels, not one read back from the window; it is
    // returned even when the window is gone.
    return screenRect(rect, primary);
}

// Replaces the callbacks of an earlier call, and an empty function is not connected. A move that
// changes both x and y calls moved twice, since Qt signals each coordinate separately; the same
// goes for width and height with resized.
void QtTrackedWindow::watch(std::function<void()> moved, std::function<void()> resized) {
    disconnectAll();
    if (!window_) return;
    if (moved) {
        auto notice = [moved = std::move(moved)](int) { moved(); };
        connections_.push_back(QObject::connect(window_, &QWindow::xChanged, notice));
        connections_.push_back(QObject::connect(window_, &QWindow::yChanged, notice));
    }
    if (resized) {
        auto notice = [resized = std::move(resized)](int) { resized(); };
        connections_.push_back(QObject::connect(window_, &QWindow::widthChanged, notice));
        connections_.push_back(QObject::connect(window_, &QWindow::heightChanged, notice));
    }
}

void QtTrackedWindow::disconnectAll() {
    for (const QMetaObject::Connection& connection : connections_) QObject::disconnect(connection);
    connections_.clear();
}

// The first match decides, even when that window has no screen and the result is empty.
std::optional<OverlayDisplay> QtDisplayList::mainWindowDisplay() const {
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->objectName().startsWith(QLatin1String("main")))
            return displayOf(window->screen());
    }
    return std::nullopt;
}

std::optional<OverlayDisplay> QtDisplayList::mainDisplay() const {
    if (const QWindow* focused = QGuiApplication::focusWindow()) {
        // A focused window without a screen falls through to the primary one.
        if (auto display = displayOf(focused->screen())) return display;
    }
    return displayOf(QGuiApplication::primaryScreen());
}

std::optional<OverlayDisplay> QtDisplayList::primaryDisplay() const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? std::nullopt : displayOf(screens.first());
}

}  // namespace OrvoUI::Surfaces
