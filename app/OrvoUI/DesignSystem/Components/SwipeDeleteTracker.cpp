/*
 * Sums the scroll deltas of one swipe and judges at its end whether it deletes. handle() resets
 * the totals when a swipe begins, feeds them through add() and reports each step to onChange and
 * the outcome to onEnd.
 */
#include "OrvoUI/DesignSystem/Components/SwipeDeleteTracker.h"

#include <cmath>

namespace OrvoUI::DesignSystem {

void SwipeDeleteTracker::add(double ddx, double ddy, double time) {
    dx += ddx;
    dy += ddy;
    // The first event has no interval to measure. After that each new velocity counts half: 800
    // followed by 400 gives 600.
    if (lastTime && time > *lastTime) {
        const double velocity = ddx / (time - *lastTime);
        speed = speed == 0 ? velocity : 0.5 * velocity + 0.5 * speed;
    }
    lastTime = time;
    if (!decided && std::abs(dx) + std::abs(dy) >= SwipeDeleteRule::decideDistance) {
        decided = true;
        // With dx 5, a dy of 3 passes (4.5 < 5) but a dy of 4 does not (6).
        horizontal = dx > 0 && 1.5 * std::abs(dy) < std::abs(dx);
    }
}

bool SwipeGesture::handle(const SwipeScrollEvent& event) {
    // Coasting after the fingers lifted: the swipe that ended has reset the
    // tracker, so it passes on to the views below.
    if (event.momentum) return tracker_.horizontal;
    if (!event.hasPhase) return false;
    if (event.began || event.mayBegin) reset();
    if (!event.mayBegin) tracker_.add(event.dx, event.dy, event.time);
    if (onChange) onChange(tracker_);
    const bool consumed = tracker_.decided && tracker_.horizontal;
    if (!event.ended && !event.cancelled) return consumed;

    // A travel of 80 deletes at a speed of 700 but not at 500; from 170 on, speed does not matter.
    const bool deletes = tracker_.horizontal && !event.cancelled &&
                         (tracker_.dx >= SwipeDeleteRule::deleteDistance ||
                          (tracker_.dx >= SwipeDeleteRule::fastDistance &&
                           tracker_.speed >= SwipeDeleteRule::fastSpeed));
    reset();
    if (onEnd) onEnd(deletes);
    return consumed;
}

}  // namespace OrvoUI::DesignSystem
