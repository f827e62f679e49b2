import QtQuick

// Where the root view finds the views other modules draw: the screens by
// name, the sheets by kind, the gate, the settings and onboarding content,
// the AI-consent card and the sidebar's outline sections. Anything not
// registered is an empty area carrying its identifier, so the frame works
// before every screen exists. The app's one table is Orvo.Screens'
// MainRoutes.qml; tests register stand-ins.
//
//     RootRoutes {
//         screens: ({ "home": homeScreen, "detail": detailScreen })
//         sheets: ({ "palette": paletteSheet })
//     }
QtObject {
    // By `RootRules.screenName` ("home", "detail", "templateEditor", ...).
    // A view that declares `property screen screen` is handed the current
    // screen, and a new meeting, tab or person of the same kind, in place.
    property var screens: ({})
    // By `RootRules.sheetName` ("palette", "newFolder", "deleteMeeting",
    // ...). Each root declares `required property sheetKind sheet` and is
    // handed a new payload of the same kind in place. An Item is placed at
    // its kind's top padding; a Popup places itself and is opened.
    property var sheets: ({})
    // Each fills the window. The gate carries its own "screen.accountGate";
    // the root view names the other two.
    property Component gate: null
    property Component settings: null
    property Component onboarding: null
    // Made afresh for each consent request: `required property
    // aiAccessRequest request`; it fills the window.
    property Component consentCard: null
    // The sidebar's outline, in the full column.
    property Component meetingsSection: null
    property Component foldersSection: null
}
