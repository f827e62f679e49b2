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
    Text {
        x: 3
        font.pixelSize: 13 * Environment.uiScale
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    IconView { size: 14; y: -2 }
    property real cardWidth: 220
}
