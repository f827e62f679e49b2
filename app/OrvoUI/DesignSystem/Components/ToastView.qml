import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// The toast: a check (an error mark with `failure`, so nothing that went
// wrong reads as done; an information mark with `guidance`, for what to do
// next or why nothing was done), the message and, with `undoable`, the "Undo" button
// (reporting `undo()`; `actionLabel` names it otherwise, as "Open" for a
// toast that opens what it tells of) followed by the ring of the undo
// window when `hasCountdown` holds as well. As wide as its content, up to
// `maximumWidth`, past which the message wraps; the caller places it. `countdownStart` is on the view executor's clock, the clock on which
// the model's toast removal runs, so the ring empties as the toast goes.
//
//     ToastView {
//         message: bridge.toast.text
//         failure: bridge.toast.failure
//         guidance: bridge.toast.guidance
//         undoable: bridge.toast.hasUndo
//         hasCountdown: bridge.toast.hasUndo
//         countdownStart: bridge.toast.countdown.start
//         countdownSeconds: bridge.toast.countdown.seconds
//         onUndo: bridge.toast.dismissToast(true)
//     }
PopShadow {
    id: root

    property string message
    property bool failure: false
    property bool guidance: false
    property bool undoable: false
    property string actionLabel: qsTr("Undo")
    property bool hasCountdown: false
    property real countdownStart: 0
    property real countdownSeconds: 0
    property real maximumWidth: Infinity
    signal undo()

    readonly property real uiScale: Environment.uiScale

    objectName: AccessibilityID.toast
    radius: Metrics.radius.popover
    implicitWidth: row.implicitWidth + Metrics.space.m * 2
    implicitHeight: row.implicitHeight + Metrics.space.s * 2
    // A failure interrupts a screen reader; a confirmation or guidance waits
    // its turn (a help balloon is not announced as it appears).
    Accessible.role: root.failure ? Accessible.AlertMessage : Accessible.Notification
    Accessible.name: message

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.popover
        color: Tok.pop
    }

    Row {
        id: row
        x: Metrics.space.m
        anchors.verticalCenter: parent.verticalCenter
        spacing: Metrics.space.group

        IconView {
            id: mark
            objectName: AccessibilityID.toastIcon
            anchors.verticalCenter: parent.verticalCenter
            icon: root.failure ? "error" : root.guidance ? "info" : "check_circle"
            size: 16
            color: root.failure ? Tok.danger : root.guidance ? Tok.info : Tok.localText
        }
        Text {
            objectName: AccessibilityID.toastMessage
            anchors.verticalCenter: parent.verticalCenter
            // What the toast leaves the message within its widest.
            width: Math.min(implicitWidth, Math.max(0, root.maximumWidth - Metrics.space.m * 2
                                                        - mark.width - row.spacing
                                                        - (action.visible
                                                           ? action.width + row.spacing : 0)))
            wrapMode: Text.Wrap
            text: root.message
            textFormat: Text.PlainText
            font: ComponentRules.font(false, 13.5 * root.uiScale, Font.Normal)
            color: Tok.t1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            id: action
            anchors.verticalCenter: parent.verticalCenter
            visible: root.undoable
            spacing: Metrics.space.group

            T.AbstractButton {
                id: undoButton

                function activate() {
                    if (enabled)
                        root.undo();
                }

                objectName: AccessibilityID.toastUndo
                anchors.verticalCenter: parent.verticalCenter
                text: root.actionLabel
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                padding: 0
                leftPadding: Metrics.space.block
                rightPadding: Metrics.space.block
                implicitHeight: Metrics.dim.hitTarget
                implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
                onClicked: activate()
                Keys.onReturnPressed: activate()
                Keys.onEnterPressed: activate()
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: undoButton.activate()

                contentItem: Text {
                    text: undoButton.text
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    font: ComponentRules.font(false, 14 * root.uiScale, Font.Bold)
                    color: Tok.onAccent
                    Accessible.ignored: true
                }
                background: FocusedFill {
                    radius: height / 2
                    color: Tok.accentButton
                    focused: undoButton.visualFocus
                }
            }
            CountdownRing {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.hasCountdown
                start: root.countdownStart
                seconds: root.countdownSeconds
            }
        }
    }
}
