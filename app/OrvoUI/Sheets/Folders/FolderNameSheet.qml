import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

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
    onOpened: field.forceActiveFocus()

    FolderNameDraft {
        id: draft
        library: AppBridge.library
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
            x: 18
            y: 18
            width: parent.width - x * 2
            spacing: Metrics.space.m

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                ContinuousRect {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 36
                    implicitHeight: implicitWidth
                    radius: 9
                    color: Tok.accentSoft

                    IconView {
                        anchors.centerIn: parent
                        icon: "create_new_folder"
                        size: 20
                        color: Tok.accentText
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 2

                    Text {
                        id: titleText
                        Layout.fillWidth: true
                        text: draft.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t1
                        Styled.textStyle: Type.Headline
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        Layout.fillWidth: true
                        text: draft.detail
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t2
                        Styled.textStyle: Type.Secondary
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.xs

                Text {
                    text: qsTr("Name")
                    textFormat: Text.PlainText
                    color: Tok.t2
                    font: Type.ui(12, 600)
                    Accessible.ignored: true
                }
                TextField {
                    id: field

                    objectName: AccessibilityID.folderSheetName
                    Layout.fillWidth: true
                    implicitHeight: 30
                    leftPadding: 9
                    rightPadding: 9
                    topPadding: 0
                    bottomPadding: 0
                    verticalAlignment: TextInput.AlignVCenter
                    text: draft.name
                    color: Tok.t1
                    selectionColor: Tok.accent
                    selectedTextColor: Tok.onAccent
                    Styled.textStyle: Type.Body
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Workspace name")
                    KeyNavigation.tab: cancel
                    KeyNavigation.backtab: save.enabled ? save as Item : cancel as Item
                    onTextChanged: draft.name = text
                    onAccepted: root.save()

                    background: ContinuousRect {
                        radius: Metrics.radius.button
                        color: Tok.win
                        borderColor: field.activeFocus ? Tok.accent : Tok.controlEdge
                        borderWidth: field.activeFocus ? 1.5 : 1

                        Text {
                            x: field.leftPadding
                            anchors.verticalCenter: parent.verticalCenter
                            visible: field.text.length === 0
                            text: qsTr("Class, client or project")
                            textFormat: Text.PlainText
                            color: Tok.t3
                            Styled.textStyle: Type.Body
                            Accessible.ignored: true
                        }
                    }
                }
            }

            RowLayout {
                objectName: AccessibilityID.folderSheetError
                Layout.fillWidth: true
                visible: draft.problem.length > 0
                spacing: Metrics.space.xs
                Accessible.role: Accessible.StaticText
                Accessible.name: draft.problem

                IconView {
                    Layout.alignment: Qt.AlignTop
                    icon: "error"
                    size: 14.5
                    color: Tok.danger
                }
                Text {
                    Layout.fillWidth: true
                    text: draft.problem
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.danger
                    font: ComponentRules.font(false, 12, Font.Normal)
                    Accessible.ignored: true
                }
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
                    fontSize: 12.5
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
                    fontSize: 12.5
                    radius: Metrics.radius.button
                    KeyNavigation.tab: field
                    KeyNavigation.backtab: cancel
                    onActivated: root.save()
                }
            }
        }
    }
}
