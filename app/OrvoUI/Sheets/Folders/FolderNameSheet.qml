import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The card that names a workspace: a new one (`kind` NewFolder, with the
// meeting to move into it as `targetID`), one for the recording
// (NewRecordingFolder) or a new name for one (RenameFolder with its id). A
// modal in-window popup, made afresh each time it is shown. The draft holds
// its texts, the prefilled name and the model's answer; the model checks the
// name, changes the library and closes the sheet. Return in the field saves,
// Escape anywhere in the card closes it without a change.
Popup {
    id: root

    required property int kind
    property string targetID: ""
    readonly property alias draft: draft
    readonly property alias field: field

    // Ends the sheet and changes nothing.
    function dismiss() {
        AppBridge.navigation.closeSheet();
        root.close();
    }
    function save() {
        draft.save();
        if (draft.saved) {
            root.close();
        }
    }

    objectName: AccessibilityID.folderSheet
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: T.Overlay.overlay
    width: 360
    padding: 0
    // The name it opens with is chosen, as in every rename field: typing
    // replaces it rather than adding to it.
    onOpened: {
        field.forceActiveFocus();
        field.selectAll();
    }

    FolderNameDraft {
        id: draft
        bridge: AppBridge
        kind: root.kind
        targetID: root.targetID
    }

    background: AlertCard {}

    FocusScope {
        anchors.fill: parent
        focus: true
        implicitHeight: column.y + column.implicitHeight + 14
        Keys.onEscapePressed: event => {
            event.accepted = true;
            root.dismiss();
        }
        Accessible.role: Accessible.Dialog
        Accessible.name: draft.title

        ColumnLayout {
            id: column
            x: Metrics.inset.alert
            y: Metrics.inset.alert
            width: parent.width - x * 2
            spacing: Metrics.space.m

            SheetHeader {
                Layout.fillWidth: true
                icon: "create_new_folder"
                title: draft.title
                detail: draft.detail
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.xs

                Text {
                    text: qsTr("Name")
                    textFormat: Text.PlainText
                    color: Tok.t2
                    font: Type.ui(Type.size(Type.Secondary), Font.DemiBold)
                    Accessible.ignored: true
                }
                SheetTextField {
                    id: field

                    objectName: AccessibilityID.folderSheetName
                    Layout.fillWidth: true
                    placeholder: qsTr("Class, client or project")
                    text: draft.name
                    Accessible.name: qsTr("Workspace name")
                    KeyNavigation.tab: cancel
                    KeyNavigation.backtab: save.enabled ? save as Item : cancel as Item
                    onTextChanged: draft.name = text
                    onAccepted: root.save()
                }
            }

            SheetProblem {
                objectName: AccessibilityID.folderSheetError
                Layout.fillWidth: true
                visible: draft.problem.length > 0
                text: draft.problem
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.s

                Item {
                    Layout.fillWidth: true
                }
                FooterButton {
                    id: cancel
                    objectName: AccessibilityID.folderSheetCancel
                    text: qsTr("Cancel")
                    fontSize: Type.size(Type.Control)
                    radius: Metrics.radius.button
                    KeyNavigation.tab: save.enabled ? save as Item : field as Item
                    KeyNavigation.backtab: field
                    onActivated: root.dismiss()
                }
                FooterPrimaryButton {
                    id: save
                    objectName: AccessibilityID.folderSheetSave
                    text: draft.saveLabel
                    enabled: draft.canSave
                    fontSize: Type.size(Type.Control)
                    radius: Metrics.radius.button
                    KeyNavigation.tab: field
                    KeyNavigation.backtab: cancel
                    onActivated: root.save()
                }
            }
        }
    }
}
