import QtQuick

// One fact of the meeting's header, centred in a row as tall as a control,
// so facts of different heights line up in the header's flow.
Item {
    id: fact
    default property alias content: holder.data
    // In a row kept to one line: a fact the width pushes below it is cut,
    // out of the keys and of assistive tools.
    property bool cutsPastLine: false
    readonly property bool cut: fact.cutsPastLine && fact.y > 0
    implicitWidth: holder.childrenRect.width
    implicitHeight: 28
    enabled: !fact.cut
    opacity: fact.cut ? 0 : 1
    Accessible.ignored: fact.cut
    Item {
        id: holder
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
