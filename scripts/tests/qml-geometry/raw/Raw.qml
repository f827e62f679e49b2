import QtQuick

Column {
    spacing: 6
    Rectangle {
        width: parent.width - 24
        height: 1
        radius: visible ? 7 : 0
        anchors.leftMargin: 12 // a comment with 40 in it
    }
    Text { leftPadding: 3.5; text: "12" }
}
