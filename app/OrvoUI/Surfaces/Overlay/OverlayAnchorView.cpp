/*
 * Turns the visibility and screen signals of the item's window into calls on the tracker, and
 * pointer events into window moves. Both setServices and watchWindow end in updateTracking, which
 * compares the window's visibility with attached_ and attaches or detaches on a difference. So
 * attached_ has to be cleared whenever the tracker or the window is replaced, or the new one would
 * pass for attached already. A manual drag runs from press to release through pressed_, which the
 * tracker can read through HandleButtons.
 */
#include "OrvoUI/Surfaces/Overlay/OverlayAnchorView.h"

#include "OrvoUI/Surfaces/Overlay/OverlayWindowAdapter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QScreen>

#include <utility>

namespace OrvoUI::Surfaces {
namespace {

// The tracker shares ownership of this object, so it holds the view through a QPointer and reports
// no button once the view is gone.
class HandleButtons final : public PointerButtons {
  public:
    explicit HandleButtons(const OverlayAnchorView* view) : view_(view) {}
    bool anyPressed() const override { return view_ && view_->pressed(); }

  private:
    QPointer<const OverlayAnchorView> view_;
};

}  // namespace

OverlayAnchorView::OverlayAnchorView(QQuickItem* parent)
    : QQuickItem(parent), platformName_(QGuiApplication::platformName()) {
    setAcceptedMouseButtons(Qt::AllButtons);
    // A parent given here put the item in its window before this class's
    // itemChange could hear of it.
    if (window()) watchWindow(window());
}

OverlayAnchorView::~OverlayAnchorView() {
    // Cut first, so that no window or screen signal calls into this object while the tracker is
    // being destroyed.
    disconnectWindow();
    // Its destructor lets the window go.
    delete tracker_;
}

void OverlayAnchorView::disconnectWindow() {
    for (const QMetaObject::Connection& connection : windowConnections_)
        QObject::disconnect(connection);
    windowConnections_.clear();
    // The handles stay in the array: disconnecting one a second time does nothing.
    for (const QMetaObject::Connection& connection : screenConnections_)
        QObject::disconnect(connection);
}

// The executor is kept as a plain pointer and used again by setPlatformName, so it must outlive
// this item's use of it.
void OverlayAnchorView::setServices(std::shared_ptr<Model::Settings> settings,
                                    OrvoRuntime::MainExecutor& executor) {
    settings_ = std::move(settings);
    executor_ = &executor;
    delete tracker_;
    // Lets updateTracking attach the new tracker at once when the window is already showing.
    attached_ = false;
    tracker_ = new OverlayAnchorTracker(settings_, executor, std::make_shared<QtDisplayList>(),
                                        std::make_shared<HandleButtons>(this),
                                        platformName_.toStdString(), this);
    updateTracking();
}

void OverlayAnchorView::setPlatformName(const QString& name) {
    platformName_ = name;
    // The tracker takes the platform name at construction, so a new name needs a new tracker.
    if (settings_ && executor_) setServices(settings_, *executor_);
}

void OverlayAnchorView::setExposesDisplay(bool exposes) {
    if (exposes == exposesDisplay_) return;
    exposesDisplay_ = exposes;
    emit exposesDisplayChanged();
}

void OverlayAnchorView::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) watchWindow(value.window);
}

// Takes null when the item leaves its scene; the tracker then ends up detached and nothing stays
// connected.
void OverlayAnchorView::watchWindow(QWindow* window) {
    disconnectWindow();
    if (attached_ && tracker_) tracker_->detach();
    attached_ = false;
    window_ = window;
    if (window) {
        windowConnections_.push_back(
            connect(window, &QWindow::visibleChanged, this, &OverlayAnchorView::updateTracking));
        windowConnections_.push_back(
            connect(window, &QWindow::screenChanged, this, &OverlayAnchorView::screenChanged));
    }
    watchScreen();
    updateTracking();
}

void OverlayAnchorView::watchScreen() {
    QObject::disconnect(screenConnections_[0]);
    QObject::disconnect(screenConnections_[1]);
    QScreen* screen = window_ ? window_->screen() : nullptr;
    if (!screen) return;
    screenConnections_[0] =
        connect(screen, &QScreen::geometryChanged, this, &OverlayAnchorView::displayChanged);
    screenConnections_[1] = connect(screen, &QScreen::availableGeometryChanged, this,
                                    &OverlayAnchorView::displayChanged);
}

void OverlayAnchorView::screenChanged() {
    watchScreen();
    displayChanged();
}

void OverlayAnchorView::displayChanged() {
    // The tracker hears of the change before its value is read below.
    if (tracker_ && attached_) tracker_->displayChanged();
    refreshDisplayValue();
}

void OverlayAnchorView::updateTracking() {
    const bool shown = window_ && window_->isVisible();
    if (tracker_ && shown != attached_) {
        // Each showing is a fresh entry: the anchor is loaded again.
        if (shown) {
            tracker_->attach(std::make_shared<QtTrackedWindow>(window_));
        } else {
            tracker_->detach();
        }
        attached_ = shown;
    }
    refreshDisplayValue();
}

void OverlayAnchorView::refreshDisplayValue() {
    const QString value = tracker_ && attached_
                              ? QString::fromStdString(tracker_->automationDisplayValue())
                              : QString();
    if (value == displayValue_) return;
    displayValue_ = value;
    emit displayValueChanged();
}

void OverlayAnchorView::setPressed(bool pressed) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    emit pressedChanged();
}

void OverlayAnchorView::mousePressEvent(QMouseEvent* event) {
    if (!window_) {
        event->ignore();
        return;
    }
    // A Wayland client cannot place its windows: there the compositor
    // moves it.
    if (!OverlayAnchorTracker::placesWindows(platformName_.toStdString()) &&
        window_->startSystemMove()) {
        // pressed_ stays false here, so mouseMoveEvent leaves the window alone. Had
        // startSystemMove failed, the manual drag below would be tried instead.
        event->accept();
        return;
    }
    // Every press that gets here takes a new origin, so a second button pressed during a drag
    // continues from where the window now stands.
    pressGlobal_ = event->globalPosition();
    windowAtPress_ = window_->position();
    setPressed(true);
    event->accept();
}

void OverlayAnchorView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !window_) return;
    // Global positions, which do not move with the window as the item's own
    // coordinates do.
    const QPointF moved = event->globalPosition() - pressGlobal_;
    // Counted from the press and not from the last move, so rounding does not add up: pressed at
    // (500, 300) with the window at (100, 100), a pointer at (530, 290) puts it at (130, 90).
    window_->setPosition(windowAtPress_ + moved.toPoint());
    event->accept();
}

void OverlayAnchorView::mouseReleaseEvent(QMouseEvent* event) {
    // On a release, buttons() holds those still down, so the handle stays pressed until the last
    // one is let go.
    setPressed(event->buttons() != Qt::NoButton);
    event->accept();
}

void OverlayAnchorView::mouseUngrabEvent() {
    // A grab that is taken away brings no release event; without this the handle would stay
    // pressed.
    setPressed(false);
}

}  // namespace OrvoUI::Surfaces
