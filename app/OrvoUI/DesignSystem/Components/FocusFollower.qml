import QtQuick
import QtQuick.Window
import Orvo.DesignSystem

// Keeps the item the keys reach inside `flickable`'s content in view, with
// `before` and `after` of room around it, so Return never acts on one out
// of sight. It takes no room: place it anywhere in the window. A page that
// moves the focused item itself (rows made above it) calls `reveal()` once
// its layout is done.
//
//     FocusFollower { flickable: page; before: 18; after: 28 }
Item {
    id: root

    required property Flickable flickable
    property real before: 0
    property real after: 0

    // Scrolls the least that shows the item with the keys, when it lies in
    // the flickable's content.
    function reveal() {
        const flick = root.flickable;
        const item = root.Window.activeFocusItem;
        if (flick && ControlRules.within(item, flick.contentItem)) {
            const top = item.mapToItem(flick.contentItem, 0, 0).y;
            flick.contentY = ControlRules.revealOffset(flick.contentY, flick.height,
                                                       flick.contentHeight, top, item.height,
                                                       root.before, root.after);
        }
    }

    width: 0
    height: 0

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            root.reveal();
        }
    }
}
