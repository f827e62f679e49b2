import QtQuick
import Orvo.DesignSystem

// The speech page's pill in the warning colour: black semibold text, a
// little darker while pressed. Space and Return press it.
Rectangle {
    id: root

    property string text
    signal activated()

    implicitWidth: label.implicitWidth + Metrics.space.block * 2
    implicitHeight: 32
    radius: height / 2
    color: mouse.pressed ? Qt.darker(Tok.warn, 1.09) : Tok.warn
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: root.activated()
    Keys.onSpacePressed: root.activated()
    Keys.onReturnPressed: root.activated()

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        color: "black"
        font.pixelSize: Type.size(Type.Body) * Environment.uiScale
        font.weight: Font.DemiBold
    }
    FocusRing {
        anchors.fill: parent
        radius: root.radius
        visible: root.activeFocus
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
}
