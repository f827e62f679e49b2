import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// A text link in the accent text colour: no hover look, no tooltip.
T.AbstractButton {
    id: root

    required property string title
    property real size: 12.5
    signal activated()

    function activate() {
        if (root.enabled) {
            root.activated();
        }
    }

    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: contentItem.implicitWidth
    implicitHeight: contentItem.implicitHeight
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Accessible.role: Accessible.Link
    Accessible.name: title
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()

    contentItem: Text {
        text: root.title
        textFormat: Text.PlainText
        font: ComponentRules.font(false, root.size, Font.Normal)
        color: Tok.accentText
        Accessible.ignored: true
    }
    background: FocusRing {
        radius: 3
        visible: root.visualFocus
    }
}
