import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// The round send button of every question composer: an upward arrow on the
// accent. The caller decides when it is enabled and which identifier it
// carries; disabled, it takes no clicks and looks the same.
T.AbstractButton {
    id: root

    signal activated()

    function activate() {
        if (root.enabled)
            root.activated();
    }

    implicitWidth: Metrics.dim.compactControl
    implicitHeight: implicitWidth
    padding: 0
    focusPolicy: Qt.TabFocus
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onSpacePressed: activate()
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Send")
    Accessible.onPressAction: activate()

    background: Rectangle {
        radius: width / 2
        color: Tok.accentButton
    }
    contentItem: Item {
        IconView {
            anchors.centerIn: parent
            icon: "arrow_upward"
            size: 16
            color: "white"
        }
    }
    FocusRing {
        anchors.fill: parent
        visible: root.visualFocus
        radius: root.width / 2
    }
}
