import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// The alert that deletes the workspace `folderID` and says how many of its
// meetings move to Unfiled; meetings are never deleted with it. Its name
// and count follow the library while it is open; for a workspace already
// gone it reads "this workspace", and confirming only closes it. A modal
// in-window popup, made afresh each time it is shown.
Popup {
    id: root

    required property string folderID
    readonly property alias lookup: lookup

    function dismiss() {
        AppBridge.navigation.closeSheet();
        root.close();
    }
    // The model deletes the workspace, if it is still there, and ends the
    // sheet.
    function confirm() {
        AppBridge.library.deleteFolder(root.folderID);
        root.close();
    }

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: T.Overlay.overlay
    width: 280
    padding: 0
    onOpened: confirmButton.forceActiveFocus()

    FolderLookup {
        id: lookup
        library: AppBridge.library
        folderID: root.folderID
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
                color: Tok.fill

                IconView {
                    anchors.centerIn: parent
                    icon: "folder"
                    size: 26
                    color: Tok.t1
                }
            }
            Text {
                id: title
                Layout.fillWidth: true
                text: qsTr("Delete “%1”?").arg(lookup.deletionName)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Tok.t1
                Styled.textStyle: Type.BodyStrong
            }
            Text {
                objectName: AccessibilityID.deleteFolderMessage
                Layout.fillWidth: true
                text: lookup.deletionMessage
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
                    objectName: AccessibilityID.deleteFolderConfirm
                    text: qsTr("Delete workspace")
                    kind: "destructive"
                    KeyNavigation.tab: cancelButton
                    KeyNavigation.backtab: cancelButton
                    onActivated: root.confirm()
                }
                AlertButton {
                    id: cancelButton
                    objectName: AccessibilityID.deleteFolderCancel
                    text: qsTr("Cancel")
                    KeyNavigation.tab: confirmButton
                    KeyNavigation.backtab: confirmButton
                    onActivated: root.dismiss()
                }
            }
        }
    }
}
