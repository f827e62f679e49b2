import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem

// A menu of the app: its entries `Metrics.inset.menu` in from the
// `MenuCard` it stands on, which is `cardWidth` wide at least (220 unless
// the menu says otherwise).
//
// Opened from the keys (the control they are on, the one the menu opens on
// or one inside it, shows their focus), it highlights its first entry, so
// the keys start there. Up and Down go from entry to entry, passing over
// dividers and disabled entries, and come round past either end; from no
// entry, Down goes to the first and Up to the last.
//
//     OrvoMenu { cardWidth: 200; MenuEntry { text: qsTr("Rename…") } }
Menu {
    id: root

    // The width a menu's card takes unless it says otherwise.
    readonly property real standardWidth: 220
    property real cardWidth: standardWidth
    // Whether the keys opened the menu, as it was about to show.
    property bool keyed: false

    // The widest entry's own width, for a card as wide as its entries: an
    // entry's `naturalWidth` (its whole text's) where it has one, else its
    // implicit width.
    function widestEntry(): real {
        let widest = 0;
        for (let i = 0; i < root.count; ++i) {
            const entry = root.itemAt(i);
            if (entry)
                widest = Math.max(widest, entry.naturalWidth !== undefined ? entry.naturalWidth
                                                                            : entry.implicitWidth);
        }
        return widest;
    }

    // The entry `by` steps on from the current one that the keys can
    // reach, past either end round to the other; -1 when there is none.
    function steppedIndex(by: int): int {
        const count = root.count;
        let at = root.currentIndex;
        for (let tried = 0; tried < count; ++tried) {
            at = at < 0 ? (by > 0 ? 0 : count - 1) : (at + by + count) % count;
            const entry = root.itemAt(at);
            if (entry instanceof T.MenuItem && entry.enabled && entry.visible)
                return at;
        }
        return -1;
    }
    function step(by: int) {
        const next = root.steppedIndex(by);
        if (next >= 0)
            root.currentIndex = next;
    }

    padding: Metrics.inset.menu
    background: MenuCard {
        implicitWidth: root.cardWidth
    }
    // The style's list, taking Up and Down before the menu does.
    contentItem: ListView {
        implicitHeight: contentHeight
        model: root.contentModel
        interactive: Window.window ? contentHeight + root.topPadding + root.bottomPadding > Window.window.height
                                   : false
        clip: true
        currentIndex: root.currentIndex
        Keys.onUpPressed: root.step(-1)
        Keys.onDownPressed: root.step(1)

        ScrollIndicator.vertical: ScrollIndicator {}
    }

    onAboutToShow: {
        const focused = root.contentItem.Window.activeFocusItem;
        const shown = focused !== null && (focused.visualFocus === true
                                           || (focused.visualFocus === undefined && focused.activeFocus));
        root.keyed = shown && root.parent !== null && ControlRules.within(focused, root.parent);
    }
    // Without an entry highlighted the keys go to the list, so that its Up
    // and Down hold from the start.
    onOpened: {
        const start = root.keyed ? root.steppedIndex(1) : -1;
        if (start >= 0)
            root.currentIndex = start;
        else
            root.contentItem.forceActiveFocus();
    }
}
