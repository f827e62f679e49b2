import QtQuick

// Texts that name another platform's things.
Column {
    Text { text: qsTr("Open System Settings") }
    Text { text: 'Follows macOS' }
    ToolTip.text: qsTr("Zoom")
}
