pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// The options of one search filter (`filter`, an entry of the screen
// model's `filters`), as a popup menu or a submenu titled "Key: value".
// The options are rows of a list made while the menu shows, and only those
// in view: the Person filter has one per person of the library, and every
// chip built them all up front held the screen's first frame. The list
// keeps a menu's keys itself: Up and Down move over the options (never onto
// a rule), Return, Enter and Space choose, and Left goes back from a
// submenu.
OrvoMenu {
    id: root

    required property searchFilterFace filter
    required property SearchScreenModel search
    // The entry that opens this menu as a submenu, if it is one.
    property T.MenuItem parentEntry: null

    // The options while the menu shows, read once for the list and the
    // keys; none while it is closed.
    readonly property var options: root.visible ? root.filter.options : []
    // The list of options.
    readonly property ListView list: root.contentItem as ListView

    // Makes option `option` the highlighted one, in view, with the keys.
    function mark(option: int) {
        root.list.currentIndex = option;
        root.list.positionViewAtIndex(option, ListView.Contain);
        root.list.currentItem?.forceActiveFocus(Qt.TabFocusReason);
    }
    // The next option from `from` that is not a rule, `step` on at a time;
    // -1 past either end.
    function optionFrom(from: int, step: int): int {
        for (let at = from + step; at >= 0 && at < root.options.length; at += step) {
            if (!root.options[at].divider)
                return at;
        }
        return -1;
    }
    function choose(option: int) {
        if (option < 0 || option >= root.options.length || root.options[option].divider)
            return;
        const filterIndex = root.filter.index;
        // The whole cascade closes, as it does for any entry of a menu.
        root.dismiss();
        root.search.choose(filterIndex, option);
    }

    title: filter.key + ": " + filter.value
    cardWidth: 200

    onOpened: {
        // Its new options made the list's first row its current one, with
        // the keys; the menu opens with none marked, the keys on the list.
        if (root.list.currentItem !== null)
            root.list.currentItem.focus = false;
        root.list.currentIndex = -1;
        root.list.forceActiveFocus(Qt.PopupFocusReason);
        // Opened from its entry by the keys, a submenu starts on its first
        // option; under the pointer it waits for the pointer.
        if (root.parentEntry !== null && !root.parentEntry.hovered)
            root.mark(root.optionFrom(-1, 1));
    }

    contentItem: ListView {
        implicitHeight: contentHeight
        model: root.options
        currentIndex: -1
        focus: true
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        interactive: Window.window
                     ? contentHeight + root.topPadding + root.bottomPadding > Window.window.height
                     : false
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        Keys.onPressed: event => {
            if (event.key === Qt.Key_Down || event.key === Qt.Key_Up) {
                const next = root.optionFrom(root.list.currentIndex,
                                             event.key === Qt.Key_Down ? 1 : -1);
                if (next >= 0)
                    root.mark(next);
                event.accepted = true;
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                       || event.key === Qt.Key_Space) {
                root.choose(root.list.currentIndex);
                event.accepted = true;
            } else if (event.key === Qt.Key_Left && root.parentEntry !== null) {
                root.close();
                event.accepted = true;
            }
        }

        delegate: SearchFilterOption {
            required property searchFilterOptionFace modelData
            required property int index

            width: root.list.width
            option: modelData
            highlighted: !divider && root.list.currentIndex === index
            onHoveredChanged: if (hovered && !divider) root.list.currentIndex = index
            onTriggered: root.choose(index)
        }
    }
}
