import QtQuick

// One fact of the meeting's header, centred in a row as tall as a control,
// so facts of different heights line up in the header's flow.
Item {
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: 28
    Item {
        id: holder
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
