import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem

// A settings question before something is deleted: the title, the message,
// Cancel and one destructive button. Only that button confirms; Cancel,
// Escape or a click beside the card close it and change nothing.
Dialog {
    id: root

    required property string message
    // The destructive button's title.
    required property string action
    signal confirmed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 360
    modal: true
    padding: 20
    onOpened: cancel.forceActiveFocus()
    // The alert below is what a screen reader presents: the dialog's own
    // frame around it would be read as a second dialog.
    Component.onCompleted: root.contentItem.parent.Accessible.ignored = true

    background: ContinuousRect {
        radius: Metrics.radius.card
        color: Tok.pop
        borderColor: Tok.border
        borderWidth: Metrics.dim.hairline
    }
    header: Text {
        padding: root.padding
        bottomPadding: 0
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Type.font(Type.BodyStrong, Environment.uiScale)
        color: Tok.t1
    }
    Column {
        width: root.availableWidth
        spacing: Metrics.space.l
        // Read as an alert: its title, then what the deletion takes.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.title
        Accessible.description: root.message

        Text {
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Type.font(Type.Secondary, Environment.uiScale)
            color: Tok.t2
        }
        Row {
            anchors.right: parent.right
            spacing: Metrics.space.s

            OrvoButton {
                id: cancel
                text: qsTr("Cancel")
                kind: "secondary"
                Accessible.name: text
                KeyNavigation.tab: destroy
                onActivated: root.close()
            }
            OrvoButton {
                id: destroy
                text: root.action
                kind: "destructive"
                Accessible.name: text
                KeyNavigation.tab: cancel
                onActivated: {
                    root.close();
                    root.confirmed();
                }
            }
        }
    }
}
