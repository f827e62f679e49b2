import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// A clickable row of a popover: an optional icon (accent when `selected`),
// the title with an optional detail line below it, and the accessory its
// children make at the trailing end (a PopoverSwitch, a short text, an
// icon). At least 40 high with a detail, 30 without; the texts wrap rather
// than widen the popover. The row under the pointer is washed in the hover
// colour, and the row the keyboard is on carries the focus ring. A click,
// Space or Return runs `activated` once; choosing a row leaves the popover
// open unless the owner closes it.
//
//     PopoverRow { iconName: "translate"; title: qsTr("Translate"); selected: on; onActivated: toggle() }
T.AbstractButton {
    id: root

    // The icon's raw name; empty for none.
    property string iconName: ""
    property string title
    // The second line; empty for none.
    property string detail: ""
    property bool selected: false
    default property alias trailing: trailingSlot.data
    signal activated()

    readonly property bool hasIcon: iconName.length > 0
    readonly property bool hasDetail: detail.length > 0
    readonly property bool hasTrailing: trailingSlot.children.length > 0
    readonly property alias titleText: titleText
    readonly property alias focusRing: ring

    function activate() {
        if (root.enabled) {
            root.activated();
        }
    }

    width: parent ? parent.width : implicitWidth
    implicitWidth: leftPadding + rightPadding + row.implicitWidth
    implicitHeight: Math.max(hasDetail ? 40 : 30, row.implicitHeight)
    leftPadding: Metrics.space.s
    rightPadding: Metrics.space.s
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: detail
    Accessible.selectable: selected
    Accessible.selected: selected
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()

    contentItem: row

    // The label row, apart from `contentItem` so that its parts have ids.
    Item {
        id: row

        readonly property real textX: root.hasIcon ? 18 + 9 : 0
        readonly property real trailingRoom: root.hasTrailing ? trailingSlot.width + 9 : 0

        implicitWidth: textX + texts.implicitWidth + trailingRoom
        implicitHeight: Math.max(texts.implicitHeight, root.hasIcon ? 18 : 0,
                                 trailingSlot.height)

        Item {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasIcon
            width: 18
            height: width

            IconView {
                anchors.centerIn: parent
                icon: root.hasIcon ? root.iconName : "check"
                size: 15
                color: root.selected ? Tok.accentText : Tok.t2
            }
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            x: row.textX
            width: row.width - row.textX - row.trailingRoom
            spacing: 1

            Text {
                id: titleText
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Styled.textStyle: Type.Control
                color: Tok.t1
                Accessible.ignored: true
            }
            Text {
                width: parent.width
                visible: root.hasDetail
                text: root.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Styled.textStyle: Type.Meta
                color: Tok.t3
                Accessible.ignored: true
            }
        }
        Row {
            id: trailingSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: ContinuousRect {
        radius: Metrics.radius.control
        color: root.hovered ? Tok.hover : "transparent"
    }
    FocusRing {
        id: ring
        anchors.fill: parent
        radius: Metrics.radius.control
        visible: root.visualFocus
    }
}
