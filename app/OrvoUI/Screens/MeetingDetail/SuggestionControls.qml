import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// Confirm or reject an action item the AI suggested; the caller shows it
// only while the item is pending. Compact, it opens with its own
// "SUGGESTED" tag and takes the smaller buttons. Each press is one store
// call on `actions`, with no toast or undo.
Row {
    id: root

    required property DetailActionsTabModel actions
    required property string itemID
    property bool compact: false
    readonly property real buttonHeight: root.compact ? 20 : 22

    spacing: Metrics.space.snug

    Row {
        objectName: AccessibilityID.actionSuggested(root.itemID)
        anchors.verticalCenter: parent.verticalCenter
        visible: root.compact
        spacing: Metrics.space.xxs
        Accessible.role: Accessible.StaticText
        Accessible.name: tagText.text

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "auto_awesome"
            size: 12
            color: Tok.accentText
        }
        Text {
            id: tagText
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("SUGGESTED")
            textFormat: Text.PlainText
            font: ComponentRules.font(false, 10.5, Font.Bold)
            color: Tok.accentText
            Accessible.ignored: true
        }
    }
    OrvoButton {
        objectName: AccessibilityID.actionConfirm(root.itemID)
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Confirm")
        kind: "primary"
        styleHeight: root.buttonHeight
        paddingX: 7
        fontSize: Type.size(Type.Caption)
        fontWeight: Font.Normal
        radius: Metrics.radius.tag
        onActivated: root.actions.confirmSuggestion(root.itemID)
    }
    OrvoButton {
        objectName: AccessibilityID.actionReject(root.itemID)
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Reject")
        kind: "secondary"
        styleHeight: root.buttonHeight
        paddingX: 7
        fontSize: Type.size(Type.Caption)
        fontWeight: Font.Normal
        radius: Metrics.radius.tag
        onActivated: root.actions.rejectSuggestion(root.itemID)
    }
}
