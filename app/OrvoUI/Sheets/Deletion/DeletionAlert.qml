import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem

// What the deletion alerts share: a modal in-window popup 280 wide, made
// afresh each time it is shown, with the alert's mark (`markIcon` in
// `markInk` on a tile of `markFill`, or the brand mark while `markIcon` is
// empty), its title and message centred under it, and the destructive
// button over Cancel. The destructive button signals `confirmed`; Cancel
// and Escape signal `dismissed`. Focus starts on Cancel unless
// `focusesConfirm`.
//
//     DeletionAlert { markIcon: "delete"; markFill: Tok.dangerFill; markInk: "white"
//                     titleText: …; messageText: …; confirmLabel: qsTr("Delete meeting")
//                     onConfirmed: …; onDismissed: … }
Popup {
    id: root

    property string markIcon: ""
    property color markFill: Tok.fill
    property color markInk: Tok.t1
    property string titleText
    property string messageText
    property string messageID: ""
    property string confirmLabel
    property string confirmID: ""
    property string cancelID: ""
    property bool focusesConfirm: false
    readonly property alias title: title
    readonly property alias message: message
    signal confirmed()
    signal dismissed()

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: T.Overlay.overlay
    width: 280
    padding: 0
    onOpened: (root.focusesConfirm ? confirmButton : cancelButton).forceActiveFocus()
    // The alert below is what a screen reader presents: the popup's own
    // frame around it would be read as a second, unnamed dialog.
    Component.onCompleted: root.contentItem.parent.Accessible.ignored = true

    background: AlertCard {}

    FocusScope {
        anchors.fill: parent
        focus: true
        implicitHeight: column.y + column.implicitHeight + Metrics.space.l
        Keys.onEscapePressed: event => {
            event.accepted = true;
            root.dismissed();
        }
        // Read as an alert: its title, then the warning of what is lost.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.titleText
        Accessible.description: root.messageText

        ColumnLayout {
            id: column
            x: Metrics.inset.alert
            y: 20
            width: parent.width - x * 2
            spacing: Metrics.space.s

            ContinuousRect {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: Metrics.space.xs
                visible: root.markIcon.length > 0
                implicitWidth: 48
                implicitHeight: implicitWidth
                radius: Metrics.radius.card
                color: root.markFill

                IconView {
                    anchors.centerIn: parent
                    icon: root.markIcon
                    size: 26
                    color: root.markInk
                }
            }
            BrandMark {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: Metrics.space.xs
                visible: root.markIcon.length === 0
                size: 48
            }
            // A long name in the title keeps the buttons in the window: three
            // lines at most, the whole title in the tooltip and the
            // dialog's accessible name.
            Text {
                id: title
                Layout.fillWidth: true
                text: root.titleText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                color: Tok.t1
                Styled.textStyle: Type.BodyStrong
                ToolTip.visible: title.truncated && titleHover.hovered
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: root.titleText

                HoverHandler { id: titleHover }
            }
            Text {
                id: message
                objectName: root.messageID
                Layout.fillWidth: true
                text: root.messageText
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
                spacing: Metrics.space.snug

                AlertButton {
                    id: confirmButton
                    objectName: root.confirmID
                    text: root.confirmLabel
                    kind: "destructive"
                    KeyNavigation.tab: cancelButton
                    KeyNavigation.backtab: cancelButton
                    onActivated: root.confirmed()
                }
                AlertButton {
                    id: cancelButton
                    objectName: root.cancelID
                    text: qsTr("Cancel")
                    KeyNavigation.tab: confirmButton
                    KeyNavigation.backtab: confirmButton
                    onActivated: root.dismissed()
                }
            }
        }
    }
}
