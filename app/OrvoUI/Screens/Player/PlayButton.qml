import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem

// The round play/pause button of the player views: the glyph 0.45 of the
// diameter on Tok.accentButton, dimmed to 0.45 while disabled. It binds no
// key of its own; its tooltip names the screen's key.
T.AbstractButton {
    id: root

    property bool playing: false
    property real size: 36
    property string help
    signal activated()

    objectName: AccessibilityID.playerPlayPause
    implicitWidth: size
    implicitHeight: size
    padding: 0
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    opacity: enabled ? 1 : 0.45
    onClicked: activated()
    Keys.onReturnPressed: if (enabled) activated()
    Keys.onEnterPressed: if (enabled) activated()
    Accessible.role: Accessible.Button
    Accessible.name: playing ? qsTr("Pause") : qsTr("Play")
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: help

    contentItem: Item {
        IconView {
            anchors.centerIn: parent
            icon: root.playing ? "pause" : "play_arrow"
            size: root.size * 0.45
            color: "white"
        }
    }
    background: FocusedFill {
        radius: width / 2
        color: Tok.accentButton
        focused: root.visualFocus
    }
}
