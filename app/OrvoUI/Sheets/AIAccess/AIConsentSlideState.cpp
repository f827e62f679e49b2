/*
 * Turns drags, arrow steps and presses into requests on the model's progress, then compares that
 * progress with the values last seen to decide merging and haptics. Drags and steps call react()
 * themselves, and progressChanged() runs the same comparison for changes made elsewhere. Because
 * react() acts on differences only, a second call for the same change does nothing.
 */
#include "OrvoUI/Sheets/AIAccess/AIConsentSlideState.h"

#include "OrvoUI/Sheets/AIAccess/AIConsentGeometry.h"

#include <cmath>

namespace OrvoUI::Sheets {

namespace Geometry = AIConsentGeometry;

AIConsentSlideState::AIConsentSlideState(Progress& progress, AIConsentHaptics& haptics,
                                         std::string requestID)
    : progress_(progress), haptics_(haptics), requestID_(std::move(requestID)) {
    const double p = progress_.value();
    quarter_ = Geometry::quarter(p);
    full_ = p == 1.0;
    complete_ = complete();
    merge_ = complete_ ? 1 : 0;
}

bool AIConsentSlideState::complete() const {
    return progress_.value() == 1.0 && !dragging();
}

bool AIConsentSlideState::dragChanged(double width, double startX, double translationX) {
    if (!dragStart_) {
        // Only the horizontal distance decides; a start that is not a number
        // is too far.
        const double distance = std::abs(startX - Geometry::knobCentre(width, progress_.value()));
        if (!(distance < Geometry::grabTolerance)) return false;
        dragStart_ = progress_.value();
        needsFullSlide_ = false;
        react();
    }
    // Counts from the progress at the grab, since the translation is the whole distance moved so
    // far: grabbed at 0.25 and moved half the travel, the drag asks for 0.75.
    progress_.update(*dragStart_ + translationX / Geometry::travel(width));
    react();
    return true;
}

void AIConsentSlideState::dragEnded() {
    if (!dragStart_) return;
    // Read before finish(), which may move the progress and hide how far the drag got.
    const double released = progress_.value();
    progress_.finish();
    react();
    const bool short_ = released < Geometry::snapFrom;
    needsFullSlide_ = short_;
    // Letting go can itself complete the control: complete() is false while dragStart_ is set, so
    // only the react() after this can merge the knob.
    dragStart_.reset();
    react();
    if (short_) {
        if (animates_) ++shake_;
        haptics_.fellShort();
    }
}

void AIConsentSlideState::stepRight() {
    progress_.update(progress_.value() + Geometry::keyStep);
    react();
}

void AIConsentSlideState::stepLeft() {
    progress_.update(progress_.value() - Geometry::keyStep);
    react();
}

void AIConsentSlideState::pressAllow() {
    if (!complete()) return;
    haptics_.allowPressed();
    progress_.confirm(requestID_);
}

void AIConsentSlideState::progressChanged() {
    react();
}

void AIConsentSlideState::react() {
    const double p = progress_.value();
    const int quarter = Geometry::quarter(p);
    if (quarter != quarter_) {
        quarter_ = quarter;
        if (dragging() && quarter >= 1 && quarter <= 3) haptics_.quarterReached();
    }
    const bool full = p == 1.0;
    if (full != full_) {
        full_ = full;
        if (full) needsFullSlide_ = false;
    }
    const bool nowComplete = complete();
    if (nowComplete != complete_) {
        complete_ = nowComplete;
        merge_ = nowComplete ? 1 : 0;
        if (nowComplete) haptics_.completed();
    }
}

}  // namespace OrvoUI::Sheets
