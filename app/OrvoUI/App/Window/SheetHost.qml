pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App

// The one open sheet: the view `routes` registers for its kind, made with
// the sheet's payload (a meeting's, a workspace's or a term's id, the
// end-of-meeting step). An item sheet stands centred at its kind's distance
// from the top; a popup sheet places itself and is opened without its own
// dimming, as the root view's scrim dims and takes the clicks around it.
// In a window too short for it an item sheet keeps its header and buttons
// in reach: one that declares `room` is told the height it has below its
// distance and gives up what it can (a list that scrolls by itself); then
// it stands higher; one taller than the window still scrolls in a frame,
// which follows the focus as the keys move it.
// Another payload of the same kind is handed to the view in place; another
// kind makes a new view. An unregistered kind draws nothing.
//
// An item sheet is modal for the keyboard: Tab past its last control comes
// round to its first, Shift+Tab before its first to its last, and focus
// that lands behind it otherwise goes back where it was. Popups (menus, the
// file dialog) lie in the window's overlay and keep their own focus.
// What had the focus when the sheet opened has it back, ring shown, when the
// sheet closes, so that the keys go on from where they left the window.
Item {
    id: host

    // A RootRoutes.
    property var routes: null
    required property sheetKind sheet
    readonly property real topPadding: RootRules.sheetTopPadding(host.sheet)
    property var view: null
    // The view, when it is an item sheet the host places.
    property Item placed: null
    readonly property sheetPlacement placement: RootRules.placeSheet(host.height, host.topPadding,
                                                                     host.placed ? host.placed.height : 0)
    readonly property alias frame: frame
    property string shownName
    property bool ready: false
    // The view's control that last had the focus.
    property Item focusedInside: null
    // Set when the layer that holds the host is taken away: it is then
    // released first and leaves the window after, and the focus that leaves
    // with it must not be sent back into the view, or the window would keep
    // pointing at an item that is deleted with the layer.
    property bool leaving: false
    // What had the focus outside the host when the sheet opened. A popup's
    // control is gone, or hidden, once its popup closes: for a sheet opened
    // from a menu's entry it is what had the focus before the menu took it,
    // as `popupOpener` (the window's PopupOpener) knows.
    property Item opener: null
    property PopupOpener popupOpener: null

    // The view's first (or last) stop: walk from `from` against the
    // direction until the next step would leave the view.
    function edgeStop(from: Item, forward: bool): Item {
        let edge = from;
        for (let n = 0; n < 10000; ++n) {
            const next = edge.nextItemInFocusChain(!forward);
            if (!next || next === from || !ControlRules.within(next, host.view))
                break;
            edge = next;
        }
        return edge;
    }

    function keepFocusInside() {
        if (host.leaving)
            return;
        const window = host.Window.window;
        const item = window ? window.activeFocusItem : null;
        if (!item || !host.view || host.view instanceof T.Popup)
            return;
        if (ControlRules.within(item, host.view)) {
            host.focusedInside = item;
            host.reveal(item);
            return;
        }
        if (ControlRules.within(item, host.T.Overlay.overlay))
            return;
        const from = host.focusedInside;
        if (!from || !ControlRules.within(from, host.view) || !from.visible) {
            host.view.forceActiveFocus(Qt.OtherFocusReason);
            return;
        }
        if (from.nextItemInFocusChain(true) === item)
            host.edgeStop(from, true).forceActiveFocus(Qt.TabFocusReason);
        else if (from.nextItemInFocusChain(false) === item)
            host.edgeStop(from, false).forceActiveFocus(Qt.BacktabFocusReason);
        else
            from.forceActiveFocus(Qt.OtherFocusReason);
    }

    // Scrolls the frame, when the sheet scrolls in it, just as far as
    // brings `item` into sight: its top when it is taller than the frame.
    function reveal(item: Item) {
        if (!host.placement.scrolls || !host.placed)
            return;
        const box = item.mapToItem(host.placed, 0, 0, item.width, item.height);
        const spare = Metrics.space.s;
        const most = Math.max(0, frame.contentHeight - frame.height);
        let shown = frame.contentY;
        if (box.y + box.height > shown + frame.height)
            shown = box.y + box.height + spare - frame.height;
        if (box.y < shown)
            shown = box.y - spare;
        frame.contentY = Math.max(0, Math.min(most, shown));
    }

    function recordOpener() {
        const window = host.Window.window;
        if (!window || !window.activeFocusItem || window.activeFocusItem === window.contentItem)
            return;
        const focused = window.activeFocusItem;
        const item = host.popupOpener ? host.popupOpener.outside(focused) : focused;
        if (item && item !== window.contentItem && !ControlRules.within(item, host))
            host.opener = item;
    }

    // Only to an opener still in the window and usable: one taken away,
    // hidden or disabled meanwhile leaves the focus where the window puts it.
    // On the turn after the host goes, reading nothing of the host: the
    // layer is mid-deletion now, and all of it when the window itself goes.
    function giveFocusBack() {
        const back = host.opener;
        const window = host.Window.window;
        host.opener = null;
        if (!back || !window)
            return;
        Qt.callLater(() => {
            if (back && back.Window.window === window && back.visible && back.enabled)
                back.forceActiveFocus(Qt.TabFocusReason);
        });
    }

    Connections {
        target: host.Window.window
        enabled: !host.leaving
        function onActiveFocusItemChanged() {
            host.keepFocusInside();
        }
    }

    function build() {
        if (host.view) {
            // Gone from sight at once; deleted on a later turn.
            if (host.view instanceof T.Popup)
                host.view.close();
            else
                host.view.visible = false;
            host.view.destroy();
        }
        host.view = null;
        host.placed = null;
        host.focusedInside = null;
        frame.contentY = 0;
        const name = RootRules.sheetName(host.sheet);
        const registered = host.routes && host.routes.sheets ? host.routes.sheets[name] : undefined;
        // A file is compiled when its sheet first opens.
        const view = registered ? host.routes.component(registered) : null;
        // Made in the frame: an item sheet is placed there; a popup lies in
        // the window's overlay wherever it is made.
        const made = (view ? view : standIn).createObject(frame.contentItem, { sheet: host.sheet });
        if (!made)
            return;
        host.shownName = name;
        host.view = made;
        if (made instanceof T.Popup) {
            made.modal = false;
            made.dim = false;
            made.open();
            return;
        }
        if ("room" in made)
            made.room = Qt.binding(() => RootRules.sheetRoom(host.height, host.topPadding));
        host.placed = made;
        host.keepFocusInside();
    }

    onSheetChanged: {
        if (!host.ready)
            return;
        if (host.view && host.shownName === RootRules.sheetName(host.sheet))
            host.view.sheet = host.sheet;
        else
            host.build();
    }
    onRoutesChanged: {
        if (host.ready)
            host.build();
    }
    Component.onCompleted: {
        host.ready = true;
        host.recordOpener();
        host.build();
    }
    Component.onDestruction: {
        host.leaving = true;
        host.giveFocusBack();
    }

    // Where the item sheet stands, as high as the window leaves it; it
    // scrolls only while the sheet is taller.
    Flickable {
        id: frame

        objectName: AccessibilityID.rootSheetFrame
        x: host.placed ? Math.round((host.width - host.placed.width) / 2) : 0
        y: host.placement.top
        width: host.placed ? host.placed.width : 0
        height: host.placement.frameHeight
        contentWidth: frame.width
        contentHeight: host.placed ? host.placed.height : 0
        interactive: host.placement.scrolls
        clip: host.placement.scrolls
        boundsBehavior: Flickable.StopAtBounds
        // A sheet that grows shorter leaves no scrolled-off gap above it.
        onContentHeightChanged: frame.returnToBounds()

        ScrollBar.vertical: ScrollBar {
            policy: host.placement.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
    }

    Component {
        id: standIn
        Item {
            required property sheetKind sheet
        }
    }
}
