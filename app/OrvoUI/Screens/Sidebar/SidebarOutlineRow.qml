import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// The head of an entry of the sidebar's outline ("Meetings" or a
// workspace): the main button with the entry's icon, name and meeting
// count, and, when the entry has an open or closed state and a
// `disclosureID`, the chevron that opens and closes it. It is a drop
// target for dragged meetings: lit while one hovers, handing the dropped
// texts to `drop`, and opening a closed entry once the drag has rested on
// it for a while. Under reduce motion the lit look comes at once and
// nothing grows. A right click, the Menu key or Shift+F10 opens `menu`,
// when there is one.
//
//     SidebarOutlineRow { label: "Design"; icon: "folder"; count: 3; expanded: false
//                         navigationID: "sidebar.library.folder.f1"
//                         disclosureID: "sidebar.folderDisclosure.f1"
//                         onDrop: texts => outline.dropOn(texts, "f1") }
Item {
    id: root

    property string label
    property string icon
    property int count: 0
    property bool selected: false
    // null: no open or closed state, and no chevron.
    property var expanded: null
    property string navigationID
    property string disclosureID
    // Dropping here takes meetings out of their workspace.
    property bool unfiles: false
    // The entry's context menu, made afresh at each opening.
    property Component menu: null

    readonly property bool hasDisclosure: root.expanded !== null && root.disclosureID !== ""
    readonly property bool hovered: hover.hovered
    property bool targeted: false
    readonly property bool grows: root.targeted && !Environment.reduceMotion
    // The open entry's list of meetings, which Down on the row enters.
    property SidebarMeetingChildren list: null
    readonly property alias mainButton: mainButton
    readonly property alias disclosure: disclosure
    readonly property alias dropTarget: dropTarget
    readonly property alias springLoad: springLoad
    readonly property alias countText: countText
    readonly property alias glyph: glyph
    readonly property alias fill: fill
    readonly property alias border: border

    signal toggle()
    signal expandOnHover()
    signal open()
    signal drop(var texts)

    function openMenu(at) {
        if (root.menu === null)
            return;
        const place = at === undefined ? Qt.point(8, root.height) : at;
        const made = root.menu.createObject(root) as Menu;
        if (made !== null) {
            made.closed.connect(made.destroy);
            made.popup(root, place.x, place.y);
        }
    }

    implicitWidth: 180
    implicitHeight: Metrics.dim.sidebarRow
    scale: root.grows ? 1.015 : 1
    Accessible.role: Accessible.Grouping
    Accessible.name: root.label

    Behavior on scale {
        enabled: Environment.motionAllowed
        NumberAnimation {
            duration: Metrics.motion.spring(0.28, 0.8, !Environment.motionAllowed).duration
            easing: Metrics.motion.spring(0.28, 0.8, !Environment.motionAllowed).easing
        }
    }

    HoverHandler {
        id: hover
    }

    ContinuousRect {
        id: fill
        anchors.fill: parent
        radius: Metrics.radius.control
        color: root.targeted || root.selected ? Tok.sel : root.hovered ? Tok.hover : "transparent"
    }
    ContinuousRect {
        id: border
        anchors.fill: parent
        radius: Metrics.radius.control
        color: "transparent"
        borderColor: Tok.accent
        borderWidth: 1.5
        opacity: root.targeted ? 1 : 0

        Behavior on opacity {
            enabled: Environment.motionAllowed
            NumberAnimation {
                duration: Metrics.motion.spring(0.28, 0.8, !Environment.motionAllowed).duration
                easing: Metrics.motion.spring(0.28, 0.8, !Environment.motionAllowed).easing
            }
        }
    }

    T.AbstractButton {
        id: mainButton

        objectName: root.navigationID
        x: 0
        width: root.width - (root.hasDisclosure ? disclosure.width : 0)
        height: root.height
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        // Given the keys by a click, for its arrows, it leaves Space to the
        // app's player: no ring shows the keys here, and Space would open the
        // row again.
        readonly property bool leavesSpaceToTheApp: !visualFocus
        onClicked: root.open()
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                root.open();
                event.accepted = true;
            } else if (MenuKeys.opensMenu(event)) {
                root.openMenu();
                event.accepted = root.menu !== null;
            } else if (event.key === Qt.Key_Down
                       && (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
                       && root.list !== null) {
                event.accepted = root.list.enter();
            }
        }
        Accessible.role: Accessible.Button
        Accessible.name: root.count === 1 ? qsTr("%1, %2 meeting").arg(root.label).arg(root.count)
                                          : qsTr("%1, %2 meetings").arg(root.label).arg(root.count)
        Accessible.selectable: root.selected
        Accessible.selected: root.selected
        Accessible.onPressAction: root.open()
        ToolTip.visible: mainButton.hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: root.unfiles ? qsTr("Drop a meeting here to move it back under Meetings")
                                   : qsTr("Drop a meeting into %1").arg(root.label)

        contentItem: mainContent
        background: FocusRing {
            radius: Metrics.radius.control
            visible: mainButton.visualFocus
        }

        // The label row, apart from `contentItem` so that its parts have ids.
        Item {
            id: mainContent

            IconView {
                id: glyph
                x: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: root.grows ? -1 : 0
                icon: root.icon
                size: 16
                color: root.targeted || root.selected ? Tok.accent : Tok.t2
                scale: root.grows ? 1.15 : 1

                Behavior on scale {
                    enabled: Environment.motionAllowed
                    NumberAnimation {
                        duration: Metrics.motion.spring(0.28, 0.8, !Environment.motionAllowed).duration
                        easing: Metrics.motion.spring(0.28, 0.8, !Environment.motionAllowed).easing
                    }
                }
            }
            Text {
                anchors.left: glyph.right
                anchors.leftMargin: Metrics.space.s
                anchors.right: countText.left
                anchors.rightMargin: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                // Left, not the side the text's direction picks: a
                // workspace's name starts beside its glyph.
                horizontalAlignment: Text.AlignLeft
                text: root.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tok.t1
                Styled.textStyle: Type.Body
            }
            Text {
                id: countText
                anchors.right: parent.right
                anchors.rightMargin: root.hasDisclosure ? 3 : Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                text: String(root.count)
                textFormat: Text.PlainText
                color: root.targeted ? Tok.accentText : Tok.t3
                Styled.textStyle: Type.Footnote
            }
        }
    }

    T.AbstractButton {
        id: disclosure

        objectName: root.disclosureID
        visible: root.hasDisclosure
        x: root.width - width
        width: 23
        height: root.height
        padding: 0
        focusPolicy: Qt.TabFocus
        onClicked: root.toggle()
        Keys.onReturnPressed: root.toggle()
        Keys.onEnterPressed: root.toggle()
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("%1 list").arg(root.label)
        Accessible.description: root.expanded === true ? qsTr("Expanded") : qsTr("Collapsed")
        Accessible.onPressAction: root.toggle()

        contentItem: Item {
            IconView {
                anchors.centerIn: parent
                icon: "chevron_right"
                size: 12
                color: Tok.t3
                rotation: root.expanded === true ? 90 : 0

                Behavior on rotation {
                    enabled: Environment.motionAllowed
                    NumberAnimation {
                        duration: Metrics.motion.fast * 1000
                        easing: Metrics.motion.easeOut
                    }
                }
            }
        }
        background: FocusRing {
            radius: Metrics.radius.control
            visible: disclosure.visualFocus
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => root.openMenu(eventPoint.position)
    }

    MoveDrop {
        id: dropTarget
        anchors.fill: parent
        accepts: true
        onTargeted: on => root.targeted = on
        onPerform: texts => root.drop(texts)
    }

    SpringLoad {
        id: springLoad
        targeted: root.targeted
        closed: root.expanded === false
        onOpen: root.expandOnHover()
    }
}
