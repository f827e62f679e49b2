import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// One source of an overview row: the cited line's time; a press opens the
// transcript there. At rest the fill is the accent's soft colour at 0.6.
Item {
    id: root

    required property string time
    signal action()
    readonly property bool hovering: hover.hovered

    implicitWidth: row.implicitWidth + 14
    implicitHeight: 20
    activeFocusOnTab: true
    scale: root.hovering ? 1.06 : 1
    Behavior on scale {
        enabled: !Environment.staticMotion
        SpringAnimation { spring: 4; damping: 0.3 }
    }
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Source at %1").arg(root.time)
    Accessible.onPressAction: root.action()
    Keys.onSpacePressed: root.action()
    Keys.onReturnPressed: root.action()
    Keys.onEnterPressed: root.action()
    ToolTip.visible: root.hovering
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Open the transcript at %1").arg(root.time)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.hovering ? Tok.accentSoft
                             : Qt.rgba(Tok.accentSoft.r, Tok.accentSoft.g, Tok.accentSoft.b, 0.6)
    }
    FocusRing {
        anchors.fill: parent
        radius: height / 2
        visible: root.activeFocus
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "play_arrow"
            size: 11
            color: Tok.accentText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.time
            textFormat: Text.PlainText
            font: Type.font(Type.Mono, Environment.uiScale)
            color: Tok.accentText
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: root.action()
    }
}
