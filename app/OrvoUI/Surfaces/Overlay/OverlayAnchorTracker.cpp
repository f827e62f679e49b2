#include "OrvoUI/Surfaces/Overlay/OverlayAnchorTracker.h"

#include "OrvoUI/Surfaces/Overlay/OverlayPositions.h"

#include <algorithm>
#include <utility>

namespace OrvoUI::Surfaces {

OverlayAnchorTracker::OverlayAnchorTracker(std::shared_ptr<Model::Settings> settings,
                                           OrvoRuntime::MainExecutor& executor,
                                           std::shared_ptr<const DisplayList> displays,
                                           std::shared_ptr<const PointerButtons> buttons,
                                           std::string platformName, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      executor_(executor),
      displays_(std::move(displays)),
      buttons_(std::move(buttons)),
      placesWindows_(placesWindows(platformName)) {}

OverlayAnchorTracker::~OverlayAnchorTracker() {
    detach();
}

bool OverlayAnchorTracker::placesWindows(std::string_view platformName) {
    return !platformName.starts_with("wayland");
}

void OverlayAnchorTracker::attach(std::shared_ptr<TrackedWindow> window) {
    executor_.assertMainThread();
    detach();
    window_ = std::move(window);
    if (!window_ || !placesWindows_) return;
    std::optional<OverlayDisplay> display = displays_->mainWindowDisplay();
    if (!display) display = window_->display();
    if (!display) display = displays_->mainDisplay();
    if (display) restore(*display);
    QPointer<OverlayAnchorTracker> self = this;
    window_->watch(
        [self] {
            if (self) self->windowMoved();
        },
        [self] {
            if (self) self->windowResized();
        });
}

void OverlayAnchorTracker::detach() {
    cancelSettle();
    if (window_) window_->watch({}, {});
    window_.reset();
    echoes_.clear();
}

void OverlayAnchorTracker::displayChanged() {
    executor_.assertMainThread();
    if (!window_ || !placesWindows_ || settlePending_) return;
    if (const std::optional<OverlayDisplay> display = windowDisplay()) restore(*display);
}

std::string OverlayAnchorTracker::automationDisplayValue() const {
    if (!window_) return {};
    const std::optional<OverlayDisplay> display = windowDisplay();
    const std::optional<OverlayDisplay> primary = displays_->primaryDisplay();
    if (!display || !primary) return {};
    return OverlayPlacement::automationValue(
        OverlayPlacement::automationFrame(display->visibleFrame, primary->frame));
}

void OverlayAnchorTracker::restore(const OverlayDisplay& display) {
    screenKey_ = OverlayPositions::key(display);
    const OverlayPositions positions = OverlayPositions::load(*settings_);
    const auto saved = positions.byDisplay.find(*screenKey_);
    anchor_ = saved != positions.byDisplay.end() ? saved->second : OverlayAnchor::standard();
    apply(OverlayPlacement::frame(window_->frame().size(), anchor_, display.visibleFrame));
}

void OverlayAnchorTracker::windowMoved() {
    if (!window_ || applying_ || isOwnEcho()) return;
    // A drag never changes the size: a move at another size than the one
    // last asked for is a late notice from the middle of a resize.
    if (!echoes_.empty() && window_->frame().size() != echoes_.back().size()) return;
    armSettle();
}

void OverlayAnchorTracker::windowResized() {
    if (!window_ || applying_ || isOwnEcho()) return;
    // The window took its new size at its old top-left corner; X11 may tell
    // of that frame again after the move below, which is no one's drag.
    expectEcho(window_->frame());
    // A pending settle decides where the window ends, with its size then.
    if (settlePending_) return;
    const std::optional<OverlayDisplay> display = windowDisplay();
    if (!display) return;
    apply(OverlayPlacement::frame(window_->frame().size(), anchor_, display->visibleFrame));
}

QCoro::Task<void> OverlayAnchorTracker::settleAfterDelay(QPointer<OverlayAnchorTracker> tracker,
                                                         OrvoRuntime::MainExecutor& executor,
                                                         std::stop_token stop) {
    try {
        co_await executor.sleep(settleDelay, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    // The timer can fire before a cancellation queued meanwhile runs.
    if (!tracker || stop.stop_requested()) co_return;
    tracker->settleIfReleased();
}

void OverlayAnchorTracker::armSettle() {
    cancelSettle();
    settlePending_ = true;
    OrvoRuntime::spawn(settleAfterDelay(this, executor_, settle_.get_token()), "overlay settle");
}

void OverlayAnchorTracker::cancelSettle() {
    settle_.request_stop();
    settle_ = std::stop_source();
    settlePending_ = false;
}

void OverlayAnchorTracker::settleIfReleased() {
    settlePending_ = false;
    if (!window_) return;
    if (buttons_->anyPressed()) {
        armSettle();
        return;
    }
    const std::optional<OverlayDisplay> display = windowDisplay();
    if (!display) return;
    const ScreenRect settled = OverlayPlacement::snapped(window_->frame(), display->visibleFrame);
    apply(settled);
    // From the snapped frame, not one read back: the window may apply it later.
    anchor_ = OverlayPlacement::anchor(settled, display->visibleFrame);
    screenKey_ = OverlayPositions::key(*display);
    OverlayPositions positions = OverlayPositions::load(*settings_);
    positions.byDisplay[*screenKey_] = anchor_;
    positions.save(*settings_);
}

void OverlayAnchorTracker::apply(const ScreenRect& frame) {
    if (frame == window_->frame()) {
        // Its size is the one a drag keeps.
        expectEcho(frame);
        return;
    }
    applying_ = true;
    expectEcho(window_->setFrame(frame));
    applying_ = false;
}

void OverlayAnchorTracker::expectEcho(const ScreenRect& frame) {
    if (!echoes_.empty() && echoes_.back() == frame) return;
    echoes_.push_back(frame);
    // Echoes come in the order asked for; a handful covers any burst.
    constexpr std::size_t kept = 16;
    if (echoes_.size() > kept) echoes_.pop_front();
}

bool OverlayAnchorTracker::isOwnEcho() {
    const ScreenRect now = window_->frame();
    const auto found = std::find(echoes_.begin(), echoes_.end(), now);
    if (found == echoes_.end()) return false;
    // The ones asked for before it have been applied or overtaken. This one
    // stays: a move and a resize notice can tell of the same frame.
    echoes_.erase(echoes_.begin(), found);
    return true;
}

std::optional<OverlayDisplay> OverlayAnchorTracker::windowDisplay() const {
    if (std::optional<OverlayDisplay> display = window_->display()) return display;
    return displays_->mainDisplay();
}

}  // namespace OrvoUI::Surfaces
