import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The Ask screen's scope picker on its own, open, over the popover colour,
// with the choices the Ask screen would hand it.
Rectangle {
    id: scene

    // What the search line holds once the picker is shown.
    property string search: ""

    color: Tok.pop

    AskScopeChoices {
        id: choices
        bridge: AppBridge
    }
    AskScopePicker {
        id: picker
        anchors.fill: parent
        choices: choices
        isPresented: true
    }

    // After the picker's own start, which empties the search as it is made.
    Timer {
        interval: 0
        running: true
        onTriggered: picker.choices.query = scene.search
    }
}
