pragma Singleton
import QtQuick

// The keys that open the context menu of the focused item, the Menu key and
// Shift+F10, for the items' own key handlers:
//
//     Keys.onPressed: event => { if (MenuKeys.opensMenu(event)) { openMenu(); event.accepted = true; } }
//
// It imports no module of the app's, so it makes no cycle with Tok, the
// module's other singleton.
QtObject {
    function opensMenu(event: KeyEvent): bool {
        return event.key === Qt.Key_Menu
            || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier) !== 0);
    }
}
