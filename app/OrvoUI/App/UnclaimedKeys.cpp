#include "OrvoUI/App/UnclaimedKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

#include <memory>
#include <optional>

namespace OrvoUI::App {

namespace {

bool isPlayerKeyCode(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Left || key == Qt::Key_Right;
}

bool isPlayerPress(const QKeyEvent& press) {
    return isPlayerKeyCode(press.key()) && !(press.modifiers() & ~Qt::KeypadModifier);
}

// The digit of the digit row's key that Ctrl alone holds down, when the
// layout gives neither that digit there (its shortcut is the table's own)
// nor a character the table binds with Ctrl (AZERTY's Ctrl+- keeps
// Decrease UI Scale).
std::optional<int> ctrlDigitRowKey(const QKeyEvent& press) {
    constexpr quint32 oneKey = 10;  // X key codes: evdev's plus 8
    constexpr quint32 zeroKey = 19;
    const quint32 code = press.nativeScanCode();
    if (press.modifiers() != Qt::ControlModifier || code < oneKey || code > zeroKey)
        return std::nullopt;
    if (press.key() >= Qt::Key_0 && press.key() <= Qt::Key_9) return std::nullopt;
    if (OrvoCommands::commandBinding(QKeySequence(press.keyCombination()))) return std::nullopt;
    return int(code - oneKey + 1) % 10;
}

// Whether the item lies in a popup (a menu, a popover): the popup has the
// keys, and one it leaves unused must not act on the meeting behind it.
bool inPopup(const QQuickItem* item) {
    for (; item; item = item->parentItem())
        if (item->inherits("QQuickPopupItem")) return true;
    return false;
}

}  // namespace

void UnclaimedKeys::setWindow(QQuickWindow* window) {
    if (window == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (window) window->installEventFilter(this);
    emit windowChanged();
}

void UnclaimedKeys::setCommands(OrvoCommands* commands) {
    if (commands == commands_) return;
    commands_ = commands;
    emit commandsChanged();
}

void UnclaimedKeys::setMenuActive(bool active) {
    if (active == menuActive_) return;
    menuActive_ = active;
    emit menuActiveChanged();
}

bool UnclaimedKeys::eventFilter(QObject* watched, QEvent* event) {
    if (delivering_ || menuActive_ || watched != window_ || event->type() != QEvent::KeyPress ||
        !commands_)
        return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    const bool playerKey = isPlayerPress(*press);
    const auto digit = playerKey ? std::nullopt : ctrlDigitRowKey(*press);
    if (!playerKey && !digit) return false;
    // The window's own delivery first; a press its items took is theirs.
    // An item hidden while it had the focus keeps it, but takes no key the
    // user cannot see it take (a toolbar button its tab hid).
    const QQuickItem* focused = window_->activeFocusItem();
    const bool hiddenFocus = focused && !focused->isVisible();
    // A row of a list keeps the keys a click gave it, for its arrows; it
    // says when Space is then not its own (no ring shows the keys there),
    // and the player's Space does not open the row again.
    const bool spaceLeft = press->key() == Qt::Key_Space && focused &&
                           focused->property("leavesSpaceToTheApp").toBool();
    const std::unique_ptr<QKeyEvent> copy(press->clone());
    copy->setAccepted(false);
    if (!hiddenFocus && !spaceLeft) {
        delivering_ = true;
        QCoreApplication::sendEvent(window_, copy.get());
        delivering_ = false;
    }
    // A shortcut runs in a popup too, as Ctrl with the digit itself does; a
    // modal popup accepts every key it is sent, so its taking one says
    // nothing about the row's.
    if (digit && (!copy->isAccepted() || inPopup(focused)))
        commands_->triggerDigitKey(*digit);
    else if (!copy->isAccepted() && commands_ && !inPopup(focused))
        commands_->triggerUnclaimedKey(press->key(), int(press->modifiers()),
                                       press->isAutoRepeat());
    event->accept();
    return true;
}

}  // namespace OrvoUI::App
