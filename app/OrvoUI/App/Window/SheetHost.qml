pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App

// The one open sheet: the view `routes` registers for its kind, made with
// the sheet's payload (a meeting's, a workspace's or a term's id, the
// end-of-meeting step). An item sheet stands centred at its kind's distance
// from the top; a popup sheet places itself and is opened without its own
// dimming, as the root view's scrim dims and takes the clicks around it.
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
        host.focusedInside = null;
        const name = RootRules.sheetName(host.sheet);
        const registered = host.routes && host.routes.sheets ? host.routes.sheets[name] : undefined;
        // A file is compiled when its sheet first opens.
        const view = registered ? host.routes.component(registered) : null;
        const made = (view ? view : standIn).createObject(host, { sheet: host.sheet });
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
        made.x = Qt.binding(() => Math.round((host.width - made.width) / 2));
        made.y = Qt.binding(() => host.topPadding);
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

    Component {
        id: standIn
        Item {
            required property sheetKind sheet
        }
    }
}
