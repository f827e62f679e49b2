import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// A square (or round) check box. Activation emits `activated` and changes
// nothing: the owner passes the new `checked` back. Disabled it does not
// fire and draws as it is; the row that holds it dims.
T.AbstractButton {
    id: root

    property bool round: false
    property real size: 16
    property string label
    signal activated()

    readonly property alias box: box

    function activate() {
        if (root.enabled) {
            root.activated();
        }
    }

    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitWidth: size
    implicitHeight: size
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.description: checked ? qsTr("Checked") : qsTr("Unchecked")

    Item {
        anchors.fill: parent

        CheckMark {
            id: box
            anchors.fill: parent
            radius: root.round ? root.size * 0.5 : Metrics.radius.tag
            checked: root.checked
            glyphSize: root.size * 0.55
        }
        FocusRing {
            anchors.fill: parent
            radius: root.round ? root.size * 0.5 : Metrics.radius.tag
            visible: root.visualFocus
        }
    }
}
