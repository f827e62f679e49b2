import QtQuick

// Where the root view finds the views other modules draw: the screens by
// name, the sheets by kind, the gate, the settings and onboarding content,
// the AI-consent card and the sidebar's outline sections. Anything not
// registered is an empty area carrying its identifier, so the frame works
// before every screen exists. The app's one table is Orvo.Screens'
// MainRoutes.qml; tests register stand-ins.
//
// Each view is a Component, or the URL of the QML file of its view. A file
// is compiled the first time its view is asked for, so that a launch loads
// the types of the screens it shows and not those of every screen and sheet
// there is; it is kept for the next time. The sidebar's sections are files
// only: each is made with the sidebar's presenter.
//
//     RootRoutes {
//         screens: ({ "home": homeScreen, "detail": Qt.resolvedUrl("DetailRoute.qml") })
//         sheets: ({ "palette": paletteSheet })
//     }
QtObject {
    id: routes

    // By `RootRules.screenName` ("home", "detail", "templateEditor", ...).
    // A view that declares `property screen screen` is handed the current
    // screen, and a new meeting, tab or person of the same kind, in place.
    property var screens: ({})
    // By `RootRules.sheetName` ("palette", "newFolder", "deleteMeeting",
    // ...). Each root declares `required property sheetKind sheet` and is
    // handed a new payload of the same kind in place. An Item is placed at
    // its kind's top padding (higher, or scrolling, where the window is too
    // short for it), and told the height it has below it when it declares
    // `property real room`; a Popup places itself and is opened.
    property var sheets: ({})
    // Each fills the window. The gate carries its own "screen.accountGate";
    // the root view names the other two.
    property var gate: null
    property var settings: null
    property var onboarding: null
    // Made afresh for each consent request: `required property
    // aiAccessRequest request`; it fills the window.
    property var consentCard: null
    // The sidebar's outline, in the full column: each file's root declares
    // `required property SidebarPresenter sidebar`.
    property url meetingsSection
    property url foldersSection

    // The compiled views by URL.
    property var compiled: ({})

    // The Component of a registered view: itself, or the one compiled from
    // its file; null for none, and for a file that does not compile, whose
    // errors go to the log.
    function component(view: var): Component {
        if (!view)
            return null;
        if (view instanceof Component)
            return view;
        const url = String(view);
        const known = routes.compiled[url];
        if (known)
            return known;
        // Held by the table, which the collector leaves alone: a view is
        // not always shown, and one made from it again must find it.
        const made = Qt.createComponent(url, Component.PreferSynchronous, routes);
        if (!made || made.status !== Component.Ready) {
            console.warn(made ? made.errorString() : "no view at " + url);
            return null;
        }
        routes.compiled[url] = made;
        return made;
    }
}
