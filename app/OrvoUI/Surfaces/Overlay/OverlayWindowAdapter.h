#pragma once
// Qt's windows and screens as the overlay tracker's interfaces. Qt measures
// from the top-left with y down; the tracker's space has its origin at the
// primary screen's bottom-left with y up, so every rectangle is converted
// here: x = x_qt - primary x, y = (primary y + primary height) - (y_qt + h).
// A screen's available geometry is its visible frame. Main thread only.

#include "OrvoUI/Surfaces/Overlay/OverlayAnchorTracker.h"

#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QWindow>

class QScreen;

namespace OrvoUI::Surfaces {

// `primary` is the primary screen's geometry in Qt's coordinates.
ScreenRect screenRect(const QRect& rect, const QRect& primary);
// Back to Qt's coordinates, rounded to whole pixels.
QRect qtRect(const ScreenRect& rect, const QRect& primary);
OverlayDisplay overlayDisplay(const QScreen& screen, const QRect& primary);
// The primary screen's geometry; empty without screens.
QRect primaryScreenGeometry();

class QtTrackedWindow final : public TrackedWindow {
  public:
    explicit QtTrackedWindow(QWindow* window);
    ~QtTrackedWindow() override;
    QtTrackedWindow(const QtTrackedWindow&) = delete;
    QtTrackedWindow& operator=(const QtTrackedWindow&) = delete;

    ScreenRect frame() const override;
    std::optional<OverlayDisplay> display() const override;
    ScreenRect setFrame(const ScreenRect& frame) override;
    void watch(std::function<void()> moved, std::function<void()> resized) override;

  private:
    void disconnectAll();

    QPointer<QWindow> window_;
    std::vector<QMetaObject::Connection> connections_;
};

// The app's main window is the top-level window whose objectName begins
// with "main"; the main display is that of the focused window, else the
// primary screen.
class QtDisplayList final : public DisplayList {
  public:
    std::optional<OverlayDisplay> mainWindowDisplay() const override;
    std::optional<OverlayDisplay> mainDisplay() const override;
    std::optional<OverlayDisplay> primaryDisplay() const override;
};

}  // namespace OrvoUI::Surfaces
