import QtQuick
import QtQuick.Templates as T

// Each button here ignores a screen reader's press.
Column {
    T.AbstractButton {
        id: plain
        onClicked: console.log("plain")
    }
    T.CheckBox {
        id: check
        Accessible.onPressAction: if (check.enabled) check.clicked()
    }
    T.Button {
        id: outer
        Accessible.onPressAction: if (outer.enabled) outer.clicked()
        T.AbstractButton {
            id: inner
            onClicked: console.log("inner")
        }
    }
    T.ItemDelegate {
        id: delegate
        contentItem: Item {
            Accessible.onPressAction: delegate.clicked()
        }
    }
    T.TabButton {
        id: tab
        // Accessible.onPressAction: if (tab.enabled) tab.clicked()
        text: "Accessible.onPressAction: none"
    }
    // A comment above that is no excuse.
    T.Switch { id: toggle }
}
