#pragma once
// What the app's own window controls do to a window: close, minimise,
// toggle zoom, and hand a move or a resize to the window manager. The
// process attaches a QtWindowActions to its engine; tests attach a fake.
// QML reaches them through a WindowControls item.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <Qt>

class QQmlEngine;

namespace OrvoUI::DesignSystem {

class WindowActions {
  public:
    virtual ~WindowActions() = default;
    virtual void close() = 0;
    virtual void minimise() = 0;
    // Maximised becomes normal, anything else maximised.
    virtual void toggleZoom() = 0;
    virtual void startMove() = 0;
    virtual void startResize(Qt::Edges edges) = 0;
};

// Acts on the main window the shell registered, else on the application's
// focused window, else on nothing. A window is never looked up by its
// title: a dialog may carry the app's name.
class QtWindowActions final : public WindowActions {
  public:
    void registerMainWindow(QWindow* window) { mainWindow_ = window; }
    QWindow* target() const;

    void close() override;
    void minimise() override;
    void toggleZoom() override;
    void startMove() override;
    void startResize(Qt::Edges edges) override;

  private:
    QPointer<QWindow> mainWindow_;
};

// The actions must outlive the engine's views.
void attachWindowActions(QQmlEngine& engine, WindowActions& actions);
// The actions of the engine that made `object`; null when none.
WindowActions* windowActions(const QObject* object);
WindowActions* windowActions(const QQmlEngine& engine);

// The window actions of this item's engine; each call does nothing where
// none are attached.
class WindowControls : public QObject {
    Q_OBJECT
    QML_ELEMENT

  public:
    using QObject::QObject;

    Q_INVOKABLE void close() const;
    Q_INVOKABLE void minimise() const;
    Q_INVOKABLE void toggleZoom() const;
    Q_INVOKABLE void startMove() const;
    // What the desktop asks a title bar's double click to do
    // (TitleBarDoubleClick.h).
    Q_INVOKABLE void performDoubleClick() const;
    // `edges` is a combination of Qt.TopEdge, Qt.LeftEdge, ...
    Q_INVOKABLE void startResize(int edges) const;
};

}  // namespace OrvoUI::DesignSystem
