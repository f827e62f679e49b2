import QtQuick
import Orvo.App

// The app's one routing table: which view the root view shows for each
// screen and sheet, the gate, the settings and onboarding content, the
// consent card and the sidebar's outline. A screen or sheet that is not
// listed yet is an empty area carrying its identifier. To add one, put its
// file under its name (`RootRules.screenName` / `sheetName`): a screen may
// declare `property screen screen` to follow its meeting, tab or person; a
// sheet declares `required property sheetKind sheet`, its payload. Where a
// view needs more than its own type (a payload, the components it is
// given), a file of Routes/ sets that up.
//
// The views are named by file, not by type, so that the table loads none of
// them: each is compiled when it is first shown (the sidebar's sections,
// which every window with a sidebar shows at once, are compiled ahead with
// the first frame's files).
RootRoutes {
    screens: ({
        "meetings": Qt.resolvedUrl("Meetings/MeetingsScreen.qml"),
        "detail": Qt.resolvedUrl("Routes/DetailRoute.qml"),
        "search": Qt.resolvedUrl("Search/SearchScreen.qml"),
        "people": Qt.resolvedUrl("Routes/PeopleRoute.qml"),
        "templates": Qt.resolvedUrl("Templates/TemplatesScreen.qml"),
        "templateEditor": Qt.resolvedUrl("Templates/TemplateEditorScreen.qml"),
        "home": Qt.resolvedUrl("Home/HomeScreen.qml"),
        "actions": Qt.resolvedUrl("ActionItems/ActionItemsScreen.qml"),
        "live": Qt.resolvedUrl("Routes/LiveRoute.qml"),
        "glossary": Qt.resolvedUrl("Glossary/GlossaryScreen.qml"),
        "ask": Qt.resolvedUrl("Routes/AskRoute.qml")
    })
    sheets: ({
        "newFolder": Qt.resolvedUrl("Routes/FolderNameRoute.qml"),
        "renameFolder": Qt.resolvedUrl("Routes/FolderNameRoute.qml"),
        "newRecordingFolder": Qt.resolvedUrl("Routes/FolderNameRoute.qml"),
        "deleteFolder": Qt.resolvedUrl("Routes/DeleteFolderRoute.qml"),
        "palette": Qt.resolvedUrl("Routes/PaletteRoute.qml"),
        "signIn": Qt.resolvedUrl("Routes/SignInRoute.qml"),
        "export": Qt.resolvedUrl("Routes/ExportRoute.qml"),
        "deleteMeeting": Qt.resolvedUrl("Routes/DeleteMeetingRoute.qml"),
        "deleteAudio": Qt.resolvedUrl("Routes/DeleteAudioRoute.qml"),
        "glossaryTerm": Qt.resolvedUrl("Routes/GlossaryTermRoute.qml"),
        "glossaryImport": Qt.resolvedUrl("Routes/GlossaryImportRoute.qml"),
        "endOfMeeting": Qt.resolvedUrl("Routes/EndOfMeetingRoute.qml")
    })
    gate: Qt.resolvedUrl("Setup/SignInGateView.qml")
    consentCard: Qt.resolvedUrl("Routes/ConsentRoute.qml")
    settings: Qt.resolvedUrl("Routes/SettingsRoute.qml")
    onboarding: Qt.resolvedUrl("Onboarding/OnboardingScreen.qml")
    meetingsSection: Qt.resolvedUrl("Sidebar/SidebarMeetingsSection.qml")
    foldersSection: Qt.resolvedUrl("Sidebar/SidebarFoldersSection.qml")
}
