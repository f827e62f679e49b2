import QtQuick
import QtQuick.Templates as T

// Every button takes a screen reader's press; the checkable ones its
// toggle too; the hidden one says why it needs none.
Column {
    T.AbstractButton {
        id: plain
        onClicked: console.log("{ plain }")
        Accessible.onPressAction: if (plain.enabled) plain.clicked()
        contentItem: Item {}
    }
    T.Switch {
        id: toggle
        Accessible.onPressAction: if (toggle.enabled) toggle.clicked()
        Accessible.onToggleAction: if (toggle.enabled) toggle.clicked()
    }
    T.Button {
        id: outer
        background: Rectangle {}
        Accessible.onPressAction: if (outer.enabled) outer.clicked()
        T.MenuItem {
            id: inner
            Accessible.onPressAction: if (inner.enabled) inner.clicked()
        }
    }
    // A dot drawn under the window manager's own buttons.
    // no press action: hidden from accessibility, as the dot is.
    T.AbstractButton {
        Accessible.ignored: true
    }
    T.AbstractButton { // no press action: a fixture's own excuse on its line
    }
    T.ButtonGroup { id: group }
    T.Control {}
}
