import QtQuick
import QtQuick.Templates as T

// A popup made only while it is open, for a control that shows from the
// first frame while its menu is seldom opened: `make()` makes `component`
// as a child of `holder`, and the popup's closing destroys it. `popup` is
// that popup, null while none is open.
QtObject {
    id: root

    required property Component component
    required property Item holder
    property T.Popup popup: null

    // The popup just made, for the caller to fill and show; null while one
    // is open.
    function make(): T.Popup {
        if (root.popup !== null)
            return null;
        const made = root.component.createObject(root.holder) as T.Popup;
        root.popup = made;
        made.closed.connect(() => {
            // A holder that goes with its popup open takes the popup with it.
            if (!root)
                return;
            if (root.popup === made)
                root.popup = null;
            made.destroy();
        });
        return made;
    }
}
