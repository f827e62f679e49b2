import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem
import Orvo.Screens

// The clear layer over a seekable strip: a press and every move of a drag
// seek to the pointer's fraction of the width; left of it is 0 and right
// of it the end. It reaches a point past each edge, so that a click on the
// edge pixel itself seeks to the very start or end.
MouseArea {
    id: root

    required property MeetingPlayerModel player
    property string help

    function seekTo(x: real) {
        root.player.seek((x - 1) / Math.max(root.width - 2, 1));
    }

    anchors.fill: parent
    anchors.margins: -1
    hoverEnabled: true
    preventStealing: true
    onPressed: mouse => seekTo(mouse.x)
    onPositionChanged: mouse => {
        if (pressed)
            seekTo(mouse.x);
    }
    ToolTip.visible: containsMouse && !pressed && help.length > 0
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: help
}
