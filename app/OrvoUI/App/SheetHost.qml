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
Item {
    id: host

    // A RootRoutes.
    property var routes: null
    required property sheetKind sheet
    readonly property real topPadding: RootRules.sheetTopPadding(host.sheet)
    property var view: null
    property string shownName
    property bool ready: false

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
        const name = RootRules.sheetName(host.sheet);
        const registered = host.routes && host.routes.sheets ? host.routes.sheets[name] : undefined;
        const made = (registered ? registered : standIn).createObject(host, { sheet: host.sheet });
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
        host.build();
    }

    Component {
        id: standIn
        Item {
            required property sheetKind sheet
        }
    }
}
