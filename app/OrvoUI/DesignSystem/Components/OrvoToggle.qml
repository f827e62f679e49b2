import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// A switch bound to a value: a click, Space or Return asks for the flipped
// value through `toggled`; the owner writes `isOn`. The knob and the track
// ease out over 150 ms, at once under reduce or static motion. `label` is
// the accessible name only.
//
//     OrvoToggle { isOn: settings.sync; label: qsTr("Sync"); onToggled: (on) => settings.sync = on }
T.CheckBox {
    id: root

    property bool isOn: false
    property string label
    signal toggled(bool on)

    readonly property bool animates: !Environment.reduceMotion && !Environment.staticMotion
    readonly property alias knobMotion: knobMotion
    readonly property alias trackMotion: trackMotion
    readonly property alias knob: knob

    function activate() {
        if (root.enabled) {
            root.toggled(!root.isOn);
        }
    }

    // A check box underneath, for the role and the checked state Qt 6.4
    // reports from the control itself; a click leaves the value to the owner.
    checked: isOn
    nextCheckState: function() { return checkState; }
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: 28
    implicitHeight: 16
    opacity: enabled ? 1 : 0.4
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

        ContinuousRect {
            anchors.fill: parent
            radius: height / 2
            color: root.isOn ? Tok.accentButton : Tok.sel
            borderColor: Tok.controlEdge
            borderWidth: root.isOn ? 0 : 1

            Behavior on color {
                id: trackMotion
                enabled: root.animates
                ColorAnimation { duration: Metrics.motion.fastDuration; easing.type: Easing.OutQuad }
            }
        }
        // The knob and, a point below it, its shadow, moving together.
        Item {
            id: knob
            x: root.isOn ? 14 : 2
            y: 2
            width: 12
            height: width

            Behavior on x {
                id: knobMotion
                enabled: root.animates
                NumberAnimation { duration: Metrics.motion.fastDuration; easing.type: Easing.OutQuad }
            }
            ShadowImage {
                look: ShadowImages.drop(6, 0.3, 1, 1)
            }
            Rectangle {
                width: 12
                height: width
                radius: width / 2
                color: "white"
            }
        }
        FocusRing {
            anchors.fill: parent
            radius: height / 2
            visible: root.visualFocus
        }
    }
}
