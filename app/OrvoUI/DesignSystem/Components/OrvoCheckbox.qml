import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// A square (or round) check box. Activation emits `activated` and changes
// nothing: the owner passes the new `checked` back. Disabled it does not
// fire and draws as it is; the row that holds it dims.
T.CheckBox {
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

    // A check box underneath, for the role and the checked state Qt 6.4
    // reports from the control itself; a click leaves `checked` to the owner.
    nextCheckState: function() { return checkState; }
    focusPolicy: Qt.TabFocus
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
    // Qt 6.4 runs no press or toggle action of a button: both take a
    // click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Accessible.onToggleAction: if (root.enabled) root.clicked()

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
