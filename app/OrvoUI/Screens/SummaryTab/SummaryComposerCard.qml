import QtQuick
import Orvo.DesignSystem

// The card of the summary tab's floating composers, the assistant and the
// web page's rewrite: the pop colour over its shadow at a sheet's corners,
// its edge in the accent while `fieldFocused`, and a column inset 14 and 10
// apart. The column starts with the header (the sparkle, `title` as a
// heading, a spinner while `busy`, the close button named `closeName` with
// `closeHelp`, reporting `closeRequested`); the composer's pieces are the
// card's children and follow it, `innerWidth` wide.
//
//     SummaryComposerCard { id: card; anchors.fill: parent; title: root.title
//         busy: root.busy; fieldFocused: field.activeFocus
//         closeName: AccessibilityID.summaryWebRewriteClose; closeHelp: qsTr("Close")
//         onCloseRequested: root.cancel()
//         Text { width: card.innerWidth; … } }
Item {
    id: root

    required property string title
    property bool busy: false
    property bool fieldFocused: false
    property string closeName: ""
    property string closeHelp: ""
    signal closeRequested()

    default property alias content: column.data
    readonly property real innerWidth: column.width
    // How far the content stands in from the card's edges.
    readonly property real contentInset: 14

    implicitHeight: column.implicitHeight + root.contentInset * 2

    PopShadow {
        anchors.fill: parent
        radius: Metrics.radius.sheet
        ContinuousRect {
            anchors.fill: parent
            radius: Metrics.radius.sheet
            color: Tok.pop
            borderColor: root.fieldFocused ? Tok.alpha("accent", 0.7) : Tok.controlEdge
            borderWidth: root.fieldFocused ? 1.5 : 1
        }
    }

    Column {
        id: column
        x: root.contentInset
        y: root.contentInset
        width: Math.max(0, root.width - root.contentInset * 2)
        spacing: Metrics.space.group

        Item {
            width: column.width
            height: 22

            IconView {
                id: sparkle
                anchors.verticalCenter: parent.verticalCenter
                icon: "auto_awesome"
                size: 15
                color: Tok.accentText
            }
            Text {
                anchors.left: sparkle.right
                anchors.leftMargin: Metrics.space.s
                anchors.right: spinner.visible ? spinner.left : close.left
                anchors.rightMargin: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.BodyStrong
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Spinner {
                id: spinner
                visible: root.busy
                turning: root.busy
                anchors.right: close.left
                anchors.rightMargin: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                size: 14
            }
            IconButton {
                id: close
                objectName: root.closeName
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                size: 13
                color: Tok.t2
                help: root.closeHelp
                frame: 22
                onClicked: root.closeRequested()
            }
        }
    }
}
