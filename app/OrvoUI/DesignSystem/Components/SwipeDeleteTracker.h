#pragma once
// A two-finger swipe to the right that deletes a row: the running totals of
// one swipe, the record each scroll event becomes, and the handling that
// decides per event whether the row takes it and, at the end, whether the
// swipe deletes. Plain values, so every ordering can be tested without a
// window.

#include <functional>
#include <optional>

namespace OrvoUI::DesignSystem {

struct SwipeDeleteTracker {
    // Distance so far in points, dx positive towards the right.
    double dx = 0;
    double dy = 0;
    bool decided = false;
    // Decided as a horizontal swipe towards the right.
    bool horizontal = false;
    // Smoothed horizontal speed, points per second.
    double speed = 0;
    // Seconds.
    std::optional<double> lastTime;

    // Counts one event. The direction is decided once, on the event that
    // brings the distance to 6 points, and never revised.
    void add(double ddx, double ddy, double time);

    bool operator==(const SwipeDeleteTracker&) const = default;
};

// One scroll event of the platform, as the swipe reads it.
struct SwipeScrollEvent {
    double dx = 0;
    double dy = 0;
    double time = 0;
    bool began = false;
    bool mayBegin = false;
    bool ended = false;
    bool cancelled = false;
    bool hasPhase = false;
    bool momentum = false;
};

// The distances that decide a swipe.
struct SwipeDeleteRule {
    static constexpr double deleteDistance = 170;
    static constexpr double fastDistance = 70;
    static constexpr double fastSpeed = 700;
    static constexpr double decideDistance = 6;
};

class SwipeGesture {
  public:
    // Told after every counted event.
    std::function<void(const SwipeDeleteTracker&)> onChange;
    // Told when a swipe ends; true deletes.
    std::function<void(bool)> onEnd;

    // Whether the row takes the event, so the list under it does not
    // scroll. An event without a phase (a mouse wheel, or a touchpad that
    // reports none) is never a swipe: it passes on and changes nothing, so
    // one wheel event cannot delete a row.
    bool handle(const SwipeScrollEvent& event);
    void reset() { tracker_ = {}; }
    const SwipeDeleteTracker& tracker() const { return tracker_; }

  private:
    SwipeDeleteTracker tracker_;
};

}  // namespace OrvoUI::DesignSystem
