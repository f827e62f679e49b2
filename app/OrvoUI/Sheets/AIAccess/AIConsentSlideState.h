#pragma once
// The slide-to-allow control's own state and its reactions, without Qt: a
// drag takes hold of the knob only near its centre, a release short of the
// end springs back with a shake, arrow keys step by a quarter, and the knob
// merges into the "Allow" button exactly while the progress is 1 and no drag
// holds it. The progress itself is the model's: this reads and moves it
// only through `Progress`, whose updates the model clamps and whose finish
// it snaps. Haptics go to `Haptics` at their four moments.
//
// The owner calls progressChanged() after every change of the model's
// progress (the model's own or the one this made); the derived values react
// to their changes only, never to their first value. Main thread.

#include <cstdint>
#include <optional>
#include <string>

namespace OrvoUI::Sheets {

// The four moments that give haptic feedback. On Linux nothing performs
// them; tests record them.
class AIConsentHaptics {
  public:
    virtual ~AIConsentHaptics() = default;
    // While dragging, into the second, third or fourth quarter: alignment.
    virtual void quarterReached() = 0;
    // A drag that held the knob ended short: generic.
    virtual void fellShort() = 0;
    // The control became complete: level change.
    virtual void completed() = 0;
    // The "Allow" button was pressed: level change.
    virtual void allowPressed() = 0;
};

class AIConsentSlideState {
  public:
    // The model's side of the slide.
    class Progress {
      public:
        virtual ~Progress() = default;
        virtual double value() const = 0;
        virtual void update(double progress) = 0;
        virtual void finish() = 0;
        virtual void confirm(const std::string& requestID) = 0;
    };

    // Starts merged when the progress is already 1, without a haptic.
    AIConsentSlideState(Progress& progress, AIConsentHaptics& haptics, std::string requestID);

    // Motion may be switched off at any time; it decides only the shake.
    void setAnimates(bool animates) { animates_ = animates; }

    std::optional<double> dragStart() const { return dragStart_; }
    bool dragging() const { return dragStart_.has_value(); }
    bool needsFullSlide() const { return needsFullSlide_; }
    // Raised once per short release while motion is allowed.
    std::int64_t shake() const { return shake_; }
    // 1 while complete, else 0; the view animates towards it.
    double merge() const { return merge_; }
    bool complete() const;

    // Each change of a drag on the track of `width`: where it started and
    // how far it has moved, horizontally. Whether true it holds the knob.
    bool dragChanged(double width, double startX, double translationX);
    void dragEnded();
    // The focused track's arrows and the assistive steps.
    void stepRight();
    void stepLeft();
    void pressAllow();
    void progressChanged();

  private:
    void react();

    Progress& progress_;
    AIConsentHaptics& haptics_;
    std::string requestID_;
    bool animates_ = true;
    std::optional<double> dragStart_;
    bool needsFullSlide_ = false;
    std::int64_t shake_ = 0;
    double merge_ = 0;
    // The derived values as last seen.
    int quarter_ = 0;
    bool full_ = false;
    bool complete_ = false;
};

}  // namespace OrvoUI::Sheets
