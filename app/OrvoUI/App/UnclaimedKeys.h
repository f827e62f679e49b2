#pragma once
// Gives the command table the player's keys (Space, Left, Right) that no
// item of a window took: each such press is first delivered to the window's
// items as usual, and only when none accepted it does the table run the
// key's command. So a focused button keeps its Space and a list its
// arrows, and a text field keeps both (the table asks for that too); an
// item that was hidden while it had the focus keeps none.
// While `menuActive` (the menu bar walks its menus or has the focus) the
// keys are the window's alone: the bar and its menus act on the arrows
// without accepting them, and the player would skip as well.
// Ctrl and a key of the digit row runs the command bound to Ctrl and that
// digit on any layout, found by the key's place (its X key code, 10 for the
// 1 key to 19 for the 0, as xcb and Wayland give it): on a layout whose row
// gives other characters without Shift (AZERTY's & é " ' ( - è) no
// shortcut matches the press. A key the layout binds itself (AZERTY's
// Ctrl+- is Decrease UI Scale) keeps its shortcut.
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
    Q_PROPERTY(bool menuActive READ menuActive WRITE setMenuActive NOTIFY menuActiveChanged)

  public:
    explicit UnclaimedKeys(QObject* parent = nullptr) : QObject(parent) {}

    QQuickWindow* window() const { return window_; }
    void setWindow(QQuickWindow* window);
    OrvoCommands* commands() const { return commands_; }
    void setCommands(OrvoCommands* commands);
    bool menuActive() const { return menuActive_; }
    void setMenuActive(bool active);

  signals:
    void windowChanged();
    void commandsChanged();
    void menuActiveChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QQuickWindow> window_;
    QPointer<OrvoCommands> commands_;
    bool delivering_ = false;
    bool menuActive_ = false;
};

}  // namespace OrvoUI::App
