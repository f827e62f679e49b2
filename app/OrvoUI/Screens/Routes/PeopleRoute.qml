import QtQuick
import Orvo.App
import Orvo.Screens

// The people screen of the route's person, else of the user. The host hands
// the route its screen once it is made; until then the person is the
// navigation's, so that the screen is made for the person it shows and
// starts on their detail in a narrow window.
PeopleScreen {
    id: peopleScreen
    property screen screen
    // A screen is a value, never null: one without a person is not set yet
    // (or is the user's, which the navigation's then names as well).
    readonly property screen shown: peopleScreen.screen.personID !== "" ? peopleScreen.screen
                                                                        : AppBridge.navigation.screen
    personID: peopleScreen.shown.personID !== "" ? peopleScreen.shown.personID : "me"
}
