import QtQuick
import Orvo.App
import Orvo.Screens

// The people screen of the route's person, else of the user.
PeopleScreen {
    id: peopleScreen
    property screen screen
    personID: peopleScreen.screen && peopleScreen.screen.personID !== ""
        ? peopleScreen.screen.personID : "me"
}
