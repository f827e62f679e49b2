import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// The Ask screen's scope picker on its own, open, over the popover colour.
Rectangle {
    id: scene

    // What the search line holds once the picker is shown.
    property string search: ""

    color: Tok.pop

    AskScopePicker {
        id: picker
        anchors.fill: parent
        isPresented: true
    }

    // After the picker's own start, which empties the search as it is made.
    Timer {
        interval: 0
        running: true
        onTriggered: picker.choices.query = scene.search
    }
}
