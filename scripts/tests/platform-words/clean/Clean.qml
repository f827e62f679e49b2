import QtQuick

// Comments may say macOS, System Settings or ⌘; only the texts count.
Column {
    Text { text: qsTr("Works with Zoom, Meet or Teams.") }
    Text { text: qsTr("Settings › Sound") }
    Text { text: "Maximise" }
}
