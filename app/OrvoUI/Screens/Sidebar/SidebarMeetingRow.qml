pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// One meeting under an open entry of the sidebar's outline: its icon and
// title, tinted while it is the meeting on show, with a drag handle that
// shows while the pointer is over the row (keeping its room otherwise, so
// the title never shifts). A click, Space or Return opens it; a drag
// carries it to another place in the list, to a workspace or to Meetings;
// a right click, the Menu key or Shift+F10 opens the meeting's commands; Up
// and Down ask for the row before or after; a two-finger swipe to the right
// deletes it behind the undo toast.
//
//     SidebarMeetingRow { meetingID: "m1"; title: "Weekly sync"; when: "Today, 10:00"
//                         entries: sidebar.entries; folders: sidebar.folders
//                         selected: outline.meetingSelected("m1")
//                         onOpen: outline.openMeeting("m1") }
Item {
    id: root

    required property string meetingID
    required property string title
    required property string when
    // The sidebar's, which every row asks: what the row and its menu do
    // with the meeting, and the workspaces the menu lists.
    required property MeetingEntries entries
    required property FolderLookup folders
    property bool selected: false
    // The preview grabbed at the last press, for the drag that may follow.
    property var previewImage: null
    // The item the preview is grabbed from, made at the row's first press:
    // a list makes its rows as it scrolls, and most are never dragged.
    property Item preview: null
    // Its menu is open: the keys are in it, on the row's behalf.
    property bool menuOpen: false
    // How the keys last came to the row, or how its menu was last opened.
    property int keysReason: Qt.OtherFocusReason
    // Whether Tab stops at the row: a list of rows is one stop, at one of
    // them, and Up and Down (`stepped`) go from row to row.
    property bool tabStop: true

    // Made at the row's first hover, as only the row under the pointer
    // can be swiped: a list makes its rows as it scrolls, and most are
    // never swiped. Null until then.
    property SwipeToDelete swipe: null
    readonly property alias button: button
    readonly property alias handle: handle
    readonly property bool hovered: hover.hovered

    signal open()
    // Up (-1) or Down (1) was pressed on the row.
    signal stepped(int by)

    // At `at` in the row; from the keyboard (no `at`) under its leading edge.
    function openMenu(at) {
        const place = at === undefined ? Qt.point(12, root.height) : at;
        // The row that takes the keys should this one go with a command of
        // the menu shows its ring as the menu was opened: from the keys, or
        // not with the mouse.
        root.keysReason = at === undefined ? Qt.TabFocusReason : Qt.MouseFocusReason;
        const entry = root.entries.entry(root.meetingID);
        const menu = menuComponent.createObject(root, {
            meetingID: root.meetingID,
            starred: entry.starred,
            folderID: entry.folderID,
            aiOn: root.entries.aiOn(root.meetingID),
            entries: root.entries,
            folders: root.folders
        }) as Menu;
        if (menu !== null)
            menu.popup(root, place.x, place.y);
    }

    // The swipe lies under the row's face, which follows it: the face
    // keeps its place in the row (and the keys, if it has them), and moves
    // only once a swipe moves it.
    function makeSwipe() {
        if (root.swipe !== null)
            return;
        const made = swipeComponent.createObject(root) as SwipeToDelete;
        if (made === null)
            return;
        made.deleteArgument = Qt.binding(() => root.meetingID);
        // Under the face, which takes the pointer: the row's hover arms it.
        made.swipe.armed = Qt.binding(() => root.hovered);
        root.swipe = made;
    }

    // The tooltip is made at the first hover, not with the row.
    function showTip(on: bool) {
        if (on) {
            button.ToolTip.delay = ComponentRules.tooltipDelay;
            button.ToolTip.text = Qt.binding(() => root.title + "\n" + root.when + qsTr(
                                                 "\nDrag up or down to reorder, or onto a workspace to move it"));
        }
        button.ToolTip.visible = on;
    }

    function grabPreview() {
        if (root.preview === null)
            root.preview = previewComponent.createObject(root) as Item;
        root.preview?.grabToImage(result => root.previewImage = result.image);
    }

    implicitWidth: 160
    implicitHeight: 27

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hover.hovered)
                root.makeSwipe();
        }
    }

    Component {
        id: swipeComponent
        SwipeToDelete {
            anchors.fill: parent
            z: -1
            deleteAction: root.entries.swipeDelete
        }
    }

    // What a swipe moves (the row at rest until one is made).
    Item {
        id: face
        width: root.width
        height: root.height
        x: root.swipe?.body.x ?? 0
        opacity: root.swipe?.body.opacity ?? 1

        T.AbstractButton {
            id: button

            // The drag's handler makes the button take every mouse button,
            // so a right click comes as a click too: it opens the menu.
            property bool menuPress: false

            objectName: AccessibilityID.sidebarMeeting(root.meetingID)
            width: face.width
            height: root.implicitHeight
            leftPadding: Metrics.space.snug
            rightPadding: leftPadding
            topPadding: 0
            bottomPadding: 0
            hoverEnabled: true
            focusPolicy: root.tabStop ? Qt.StrongFocus : Qt.ClickFocus
            // Given the keys by a click, for its arrows, it leaves Space to the
            // app's player: no ring shows the keys here, and Space would open the
            // row again.
            readonly property bool leavesSpaceToTheApp: !visualFocus
            // The keys given back by the closing menu keep how it was opened.
            onActiveFocusChanged: {
                if (button.activeFocus && !root.menuOpen
                        && button.focusReason !== Qt.PopupFocusReason)
                    root.keysReason = button.focusReason;
            }
            onPressed: {
                button.menuPress = rightPress.pressed;
                root.grabPreview();
            }
            onClicked: {
                if (button.menuPress)
                    root.openMenu(button.mapToItem(root, button.pressX, button.pressY));
                else
                    root.open();
            }
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    root.open();
                    event.accepted = true;
                } else if (MenuKeys.opensMenu(event)) {
                    root.openMenu();
                    event.accepted = true;
                } else if ((event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                           && (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier) {
                    root.stepped(event.key === Qt.Key_Up ? -1 : 1);
                    event.accepted = true;
                }
            }
            Accessible.role: Accessible.Button
            Accessible.name: root.title
            Accessible.description: qsTr("Drag to a workspace or Meetings to move")
            Accessible.selectable: root.selected
            Accessible.selected: root.selected
            Accessible.onPressAction: root.open()
            onHoveredChanged: root.showTip(button.hovered)

            // Tells the right button's press from the left's.
            TapHandler {
                id: rightPress
                acceptedButtons: Qt.RightButton
            }
            // Past the platform's distance a press becomes the meeting's drag.
            DragHandler {
                target: null
                onActiveChanged: {
                    if (active)
                        root.entries.startDrag(root, root.meetingID, root.previewImage);
                }
            }

            contentItem: rowContent
            background: Item {
                ContinuousRect {
                    anchors.fill: parent
                    radius: 5
                    color: root.selected ? Tok.sel : root.hovered ? Tok.hover : "transparent"

                    Behavior on color {
                        enabled: Environment.motionAllowed
                        ColorAnimation {
                            duration: Metrics.motion.fast * 1000
                            easing: Metrics.motion.easeOut
                        }
                    }
                }
                FocusRing {
                    anchors.fill: parent
                    radius: 5
                    visible: button.visualFocus
                }
            }

            // The row's parts, apart from `contentItem` so that they have ids.
            Item {
                id: rowContent

                IconView {
                    id: glyph
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "description"
                    size: 13
                    color: root.selected ? Tok.accentText : Tok.t3
                }
                Text {
                    anchors.left: glyph.right
                    anchors.leftMargin: Metrics.space.snug
                    anchors.right: handle.left
                    anchors.rightMargin: Metrics.space.snug
                    anchors.verticalCenter: parent.verticalCenter
                    // Left, not the side the text's direction picks, so that
                    // every title starts beside its glyph.
                    horizontalAlignment: Text.AlignLeft
                    text: root.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: root.selected ? Tok.accentText : Tok.t2
                    Styled.textStyle: Type.Secondary
                }
                IconView {
                    id: handle
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "drag_indicator"
                    size: 12
                    color: Tok.t3
                    opacity: root.hovered ? 1 : 0

                    Behavior on opacity {
                        enabled: Environment.motionAllowed
                        NumberAnimation {
                            duration: Metrics.motion.fast * 1000
                            easing: Metrics.motion.easeOut
                        }
                    }
                }
            }
        }
    }

    // Laid out far outside the window: it is only ever grabbed. A slight
    // tilt tells it from the rows, except under reduce motion.
    Component {
        id: previewComponent

        Item {
            x: -10000
            width: previewCard.width + 16
            height: previewCard.height + 16
            Accessible.ignored: true

            PopShadow {
                x: 8
                y: 8
                radius: Metrics.radius.button
                rotation: Environment.reduceMotion ? 0 : -2

                ContinuousRect {
                    id: previewCard

                    // The widest it grows, and the room at its ends.
                    readonly property real widest: 360
                    readonly property real padX: Metrics.space.group

                    width: Math.min(previewRow.implicitWidth + padX * 2, widest)
                    height: 28
                    radius: Metrics.radius.button
                    color: Tok.pop
                    borderColor: Tok.alpha("accent", 0.45)
                    borderWidth: Metrics.dim.hairline

                    Row {
                        id: previewRow
                        x: previewCard.padX
                        width: Math.min(implicitWidth, previewCard.width - previewCard.padX * 2)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Metrics.space.snug

                        IconView {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "description"
                            size: 14
                            color: Tok.t1
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, previewCard.widest - previewCard.padX * 2
                                                           - 14 * Environment.uiScale - previewRow.spacing)
                            text: root.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: ComponentRules.font(false, Type.size(Type.Control), Font.DemiBold)
                            color: Tok.t1
                        }
                    }
                }
            }
        }
    }

    Component {
        id: menuComponent
        MeetingMenuItems {
            id: menu
            onAboutToShow: root.menuOpen = true
            onClosed: {
                root.menuOpen = false;
                menu.destroy();
            }
        }
    }
}
