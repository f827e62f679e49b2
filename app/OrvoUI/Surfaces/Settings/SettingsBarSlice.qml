import QtQuick

// One slice of a storage bar: the bar is a capsule, so the first slice is
// round on its leading end and the last on its trailing end.
Item {
    id: root

    required property color tint
    property bool first: false
    property bool last: false

    Rectangle {
        anchors.fill: parent
        radius: root.first || root.last ? height / 2 : 0
        color: root.tint
    }
    // Squares the inner end of an end slice.
    Rectangle {
        visible: root.first !== root.last
        x: root.first ? parent.width / 2 : 0
        width: parent.width / 2
        height: parent.height
        color: root.tint
    }
}
