pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// What every meeting in the library does, whichever view draws it (its
// content): a click opens it on its summary (a double click opens it once),
// a drag past the platform's distance carries it to a workspace, a right
// click, the Menu key or Shift+F10 opens its commands, a two-finger swipe
// to the right deletes it behind the undo toast, and Return opens it. The
// controls inside (the star) take their own clicks. Assistive technologies
// see one button named by the meeting's texts.
Item {
    id: root

    required property meetingEntry meeting
    // The row's reads and operations of the library, for it and its parts:
    // the screen's, which every row shares.
    required property MeetingEntries entries
    // The workspaces its menu lists: the screen's.
    required property FolderLookup folders
    // The corner radius of the focus ring.
    property real radius: 0
    // The ring within the bounds, for the rows of the list, which meet edge
    // to edge in a list that clips its sides.
    property bool ringInside: false
    // The room the ring leaves at the row's trailing end, where the list's
    // scroll bar lies over it.
    property real ringTrailing: 0
    default property alias content: swipe.content
    readonly property alias swipe: swipe
    // The window's width class as MeetingEntries.columns counts it: 0 for
    // XS up to 4 for XL.
    readonly property int sizeClass: WindowLayout.context.sizeClass
    // The preview grabbed at the last press, for the drag that may follow.
    property var previewImage: null
    // The focus ring and the item the preview is grabbed from, made the
    // first time they are needed: a list makes rows as it scrolls, and few
    // of them ever take the focus or a press.
    property Item focusRing: null
    property Item preview: null

    function open() {
        AppBridge.navigation.openMeeting(root.meeting.id, AppEnums.DetailTab.Summary);
    }

    // The commands as they are now, at `at` in the row (under the row's
    // leading edge from the keyboard).
    function openMenu(at) {
        const place = at === undefined ? Qt.point(12, root.height) : at;
        const menu = menuComponent.createObject(root, {
            meetingID: root.meeting.id,
            starred: root.meeting.starred,
            folderID: root.meeting.folderID,
            aiOn: root.entries.aiOn(root.meeting.id),
            entries: root.entries,
            folders: root.folders
        }) as Menu;
        if (menu !== null)
            menu.popup(root, place.x, place.y);
    }

    function grabPreview() {
        if (root.preview === null)
            root.preview = previewComponent.createObject(root) as Item;
        root.preview?.grabToImage(result => root.previewImage = result.image);
    }

    objectName: AccessibilityID.meetingRow(meeting.id)
    implicitWidth: swipe.implicitWidth
    implicitHeight: swipe.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: meeting.spokenName
    Accessible.onPressAction: root.open()
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            root.open();
            event.accepted = true;
        } else if (MenuKeys.opensMenu(event)) {
            root.openMenu();
            event.accepted = true;
        }
    }

    SwipeToDelete {
        id: swipe
        anchors.fill: parent
        deleteAction: root.entries.swipeDelete
        deleteArgument: root.meeting.id
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onPressedChanged: {
            if (pressed)
                root.grabPreview();
        }
        // The second click of a double click is not a second opening.
        onTapped: {
            if (tapCount === 1)
                root.open();
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint) => root.openMenu(eventPoint.position)
    }
    DragHandler {
        target: null
        onActiveChanged: {
            if (active)
                root.entries.startDrag(root, root.meeting.id, root.previewImage);
        }
    }
    onActiveFocusChanged: {
        if (root.activeFocus && root.focusRing === null)
            root.focusRing = focusRingComponent.createObject(root) as Item;
    }

    Component {
        id: focusRingComponent

        FocusRing {
            anchors.fill: parent
            anchors.rightMargin: root.ringTrailing
            radius: root.radius
            inside: root.ringInside
            visible: root.activeFocus
        }
    }

    Component {
        id: previewComponent

        // Laid out far outside the window: it is only ever grabbed.
        ContinuousRect {
            id: previewBox
            objectName: AccessibilityID.meetingDragPreview
            // The widest it grows, and the room at its ends.
            readonly property real widest: 360
            readonly property real padX: Metrics.space.group
            x: -10000
            width: Math.min(previewRow.implicitWidth + padX * 2, widest)
            height: 28
            radius: Metrics.radius.button
            color: Tok.pop
            Accessible.ignored: true

            Row {
                id: previewRow
                x: previewBox.padX
                width: Math.min(implicitWidth, previewBox.width - previewBox.padX * 2)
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
                    visible: text !== ""
                    width: Math.min(implicitWidth, previewBox.widest - previewBox.padX * 2
                                                   - 14 * Environment.uiScale - previewRow.spacing)
                    text: root.meeting.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: ComponentRules.font(false, Type.size(Type.Control), Font.DemiBold)
                    color: Tok.t1
                }
            }
        }
    }

    Component {
        id: menuComponent
        MeetingMenuItems {
            id: menu
            onClosed: menu.destroy()
        }
    }
}
