import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// A cited time stamp that jumps to its line: active (solid) when filled
// or under the pointer. The whole rectangle is the hit area.
Item {
    id: root

    required property string time
    property var label: null
    property var prefix: null
    required property real size
    property bool filled: false
    property bool showsPlay: false
    signal action()
    readonly property bool hovering: hover.hovered
    readonly property bool active: filled || hovering
    readonly property color tint: active ? Tok.onAccent : Tok.accentText
    // Only the keyboard focuses it (a tap acts without taking the focus).
    readonly property bool showsFocusRing: root.activeFocus

    function press() {
        root.action();
    }

    implicitWidth: row.implicitWidth + row.x + (showsPlay ? Metrics.space.snug : Metrics.space.tight)
    implicitHeight: row.implicitHeight + Metrics.space.xxs
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: ComponentRules.chipName(time, label, prefix)
    Accessible.onPressAction: press()
    Keys.onSpacePressed: press()
    Keys.onReturnPressed: press()
    Keys.onEnterPressed: press()

    ContinuousRect {
        anchors.fill: parent
        radius: root.showsPlay ? Metrics.radius.chip : Metrics.radius.tag
        color: root.active ? Tok.accentButton : Tok.accentSoft
    }
    FocusRing {
        anchors.fill: parent
        radius: root.showsPlay ? Metrics.radius.chip : Metrics.radius.tag
        visible: root.showsFocusRing
    }
    Row {
        id: row
        x: root.showsPlay ? 3 : Metrics.space.tight
        anchors.verticalCenter: parent.verticalCenter
        spacing: Metrics.space.xxs
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsPlay
            icon: "play_arrow"
            size: 10
            color: root.tint
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: ComponentRules.chipCaption(root.time, root.label, root.prefix)
            textFormat: Text.PlainText
            font: ComponentRules.font(true, root.size, Font.Medium)
            color: root.tint
            Accessible.ignored: true
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: root.press() }
    ToolTip.visible: hover.hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Jump to line and play")
}
