#pragma once
// The overlay window's background: the drag handle that moves the window by
// the pointer, and the host of the OverlayAnchorTracker, which it attaches
// to the window each time the window is shown and lets go when it is
// hidden, and tells it when the window's screen changes under it. Dragging
// moves the window itself, so press and release are the
// handle's own and the tracker reads the held button from it. displayValue
// is the UI-test value of the window's display (OverlayWindowAnchor.qml
// shows it only when exposesDisplay is set).
//
// The window's code gives the settings and the executor with setServices;
// until then the item only drags.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Settings.h"
#include "OrvoUI/Surfaces/Overlay/OverlayAnchorTracker.h"

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <array>
#include <memory>

class QWindow;

namespace OrvoUI::Surfaces {

class OverlayAnchorView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exposesDisplay READ exposesDisplay WRITE setExposesDisplay NOTIFY
                   exposesDisplayChanged)
    Q_PROPERTY(QString displayValue READ displayValue NOTIFY displayValueChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)

  public:
    explicit OverlayAnchorView(QQuickItem* parent = nullptr);
    ~OverlayAnchorView() override;

    void setServices(std::shared_ptr<Model::Settings> settings,
                     OrvoRuntime::MainExecutor& executor);
    // Qt's platform name unless a test gives another.
    void setPlatformName(const QString& name);
    // Null until the services are given.
    OverlayAnchorTracker* tracker() const { return tracker_; }

    bool exposesDisplay() const { return exposesDisplay_; }
    void setExposesDisplay(bool exposes);
    QString displayValue() const { return displayValue_; }
    bool pressed() const { return pressed_; }

  signals:
    void exposesDisplayChanged();
    void displayValueChanged();
    void pressedChanged();

  protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

  private:
    void watchWindow(QWindow* window);
    void disconnectWindow();
    void updateTracking();
    void refreshDisplayValue();
    void setPressed(bool pressed);
    // The window's screen: another one, or its geometry changed.
    void watchScreen();
    void screenChanged();
    void displayChanged();

    std::shared_ptr<Model::Settings> settings_;
    OrvoRuntime::MainExecutor* executor_ = nullptr;
    QString platformName_;
    QPointer<OverlayAnchorTracker> tracker_;
    QPointer<QWindow> window_;
    std::vector<QMetaObject::Connection> windowConnections_;
    std::array<QMetaObject::Connection, 2> screenConnections_;
    bool attached_ = false;
    bool exposesDisplay_ = false;
    QString displayValue_;
    bool pressed_ = false;
    QPointF pressGlobal_;
    QPoint windowAtPress_;
};

}  // namespace OrvoUI::Surfaces
