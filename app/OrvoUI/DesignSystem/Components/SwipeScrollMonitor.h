#pragma once
// Feeds a row's swipe from the scroll events the application receives,
// while the row is armed (the pointer inside it; one row at a time), and
// swallows the ones the swipe takes so the list under the row does not
// scroll meanwhile.

#include "OrvoUI/DesignSystem/Components/SwipeDeleteTracker.h"

#include <QObject>

class QWheelEvent;

namespace OrvoUI::DesignSystem {

// The record of one wheel event. Pixel deltas only: a mouse wheel's angle
// steps (120 a notch) are not distances. dx is positive when the fingers
// move to the right whatever the user's scroll direction setting.
SwipeScrollEvent swipeScrollEvent(const QWheelEvent& event);

class SwipeScrollMonitor : public QObject {
    Q_OBJECT

  public:
    explicit SwipeScrollMonitor(QObject* parent = nullptr);
    ~SwipeScrollMonitor() override;

    // Starting twice watches once; stopping resets the swipe and keeps the
    // callbacks.
    void start();
    void stop();
    bool running() const { return running_; }
    SwipeGesture& gesture() { return gesture_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    SwipeGesture gesture_;
    bool running_ = false;
};

}  // namespace OrvoUI::DesignSystem
