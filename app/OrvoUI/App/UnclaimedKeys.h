#pragma once
// Gives the command table the player's keys (Space, Left, Right) that no
// item of a window took: each such press is first delivered to the window's
// items as usual, and only when none accepted it does the table run the
// key's command. So a focused button keeps its Space and a list its
// arrows, and a text field keeps both (the table asks for that too).
// QML sets it up beside the menu bar: `UnclaimedKeys { window: ...;
// commands: ... }`. Main thread only.

#include "OrvoUI/App/OrvoCommands.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

namespace OrvoUI::App {

class UnclaimedKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(
        OrvoUI::App::OrvoCommands* commands READ commands WRITE setCommands NOTIFY commandsChanged)

  public:
    explicit UnclaimedKeys(QObject* parent = nullptr) : QObject(parent) {}

    QQuickWindow* window() const { return window_; }
    void setWindow(QQuickWindow* window);
    OrvoCommands* commands() const { return commands_; }
    void setCommands(OrvoCommands* commands);

  signals:
    void windowChanged();
    void commandsChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QQuickWindow> window_;
    QPointer<OrvoCommands> commands_;
    bool delivering_ = false;
};

}  // namespace OrvoUI::App
