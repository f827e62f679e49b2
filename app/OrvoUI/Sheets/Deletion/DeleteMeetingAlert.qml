import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The alert that deletes the meeting `meetingID` (the sheet's payload, ""
// for none) with everything stored for it. Its title follows the library
// while it is open; with no meeting, or one already gone, it reads "this
// meeting", and confirming without a meeting only closes it. A modal
// in-window popup, made afresh each time it is shown; focus starts on
// Cancel and Escape cancels.
Popup {
    id: root

    required property string meetingID
    readonly property alias lookup: lookup
    readonly property alias title: title
    readonly property alias message: message

    function dismiss() {
        lookup.cancel();
        root.close();
    }
    // The model ends the sheet before it deletes and shows its toast.
    function confirm() {
        lookup.confirmMeeting();
        root.close();
    }

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: T.Overlay.overlay
    width: 280
    padding: 0
    // The destructive button is never where focus starts.
    onOpened: cancelButton.forceActiveFocus()

    MeetingDeletionLookup {
        id: lookup
        bridge: AppBridge
        meetingID: root.meetingID
    }

    background: AlertCard {}

    FocusScope {
        anchors.fill: parent
        focus: true
        implicitHeight: column.y + column.implicitHeight + Metrics.space.l
        Keys.onEscapePressed: event => {
            event.accepted = true;
            root.dismiss();
        }
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        ColumnLayout {
            id: column
            x: 18
            y: 20
            width: parent.width - x * 2
            spacing: Metrics.space.s

            ContinuousRect {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: Metrics.space.xs
                implicitWidth: 48
                implicitHeight: implicitWidth
                radius: Metrics.radius.card
                color: Tok.dangerFill

                IconView {
                    anchors.centerIn: parent
                    icon: "delete"
                    size: 26
                    color: "white"
                }
            }
            Text {
                id: title
                Layout.fillWidth: true
                text: lookup.meetingTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Tok.t1
                Styled.textStyle: Type.BodyStrong
            }
            Text {
                id: message
                Layout.fillWidth: true
                text: lookup.meetingMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                lineHeightMode: Text.FixedHeight
                lineHeight: fontInfo.pixelSize * 1.2 + 2
                color: Tok.t2
                Styled.textStyle: Type.Secondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: Metrics.space.s
                spacing: 6

                AlertButton {
                    id: confirmButton
                    objectName: AccessibilityID.deleteMeetingConfirm
                    text: qsTr("Delete meeting")
                    kind: "destructive"
                    KeyNavigation.tab: cancelButton
                    KeyNavigation.backtab: cancelButton
                    onActivated: root.confirm()
                }
                AlertButton {
                    id: cancelButton
                    objectName: AccessibilityID.deleteMeetingCancel
                    text: qsTr("Cancel")
                    KeyNavigation.tab: confirmButton
                    KeyNavigation.backtab: confirmButton
                    onActivated: root.dismiss()
                }
            }
        }
    }
}
