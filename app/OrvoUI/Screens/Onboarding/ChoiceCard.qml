import QtQuick
import Orvo.DesignSystem

// A card the first-run pages offer as a choice: the soft accent inside an
// accent border of 1.5 while `selected`, else `restingColor` inside the
// border colour, with a focus ring on its corners. A click, Space or the
// assistive press emits `chosen()`; its role, name and any other
// assistive action are the caller's. What it holds fills it.
Rectangle {
    id: root

    property bool selected: false
    property color restingColor: "transparent"
    default property alias contentData: body.data
    signal chosen()

    color: root.selected ? Tok.accentSoft : root.restingColor
    border.width: 1.5
    border.color: root.selected ? Tok.accent : Tok.border
    activeFocusOnTab: true
    Accessible.checkable: true
    Accessible.checked: root.selected
    Accessible.onPressAction: root.chosen()
    Keys.onSpacePressed: root.chosen()

    Item {
        id: body
        anchors.fill: parent
    }
    FocusRing {
        anchors.fill: parent
        radius: root.radius
        visible: root.activeFocus
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.chosen()
    }
}
