import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem

// A square icon button: the glyph grows with the UI scale, the `frame`
// square does not. Hovered or `selected`, a soft wash lies behind it.
// `help` is the tooltip; its words are the accessible name and a shortcut
// hint's keys in it the description.
T.AbstractButton {
    id: root

    required property string iconName
    property real size: 16
    property color color: Tok.t2
    property string help
    property real frame: 28
    property bool selected: false
    signal activated()

    readonly property bool washed: hovered || selected
    readonly property real glyphSide: size * Environment.uiScale

    function activate() {
        if (root.enabled) {
            root.activated();
        }
    }

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: frame
    implicitHeight: frame
    padding: 0
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Accessible.role: Accessible.Button
    Accessible.name: ComponentRules.hintLabel(help)
    Accessible.description: ComponentRules.hintKeys(help)
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: help

    contentItem: Item {
        IconView {
            anchors.centerIn: parent
            icon: root.iconName
            size: root.size
            color: root.color
        }
    }
    background: FocusedFill {
        radius: Metrics.radius.control
        color: root.washed ? ControlRules.hoverWash(Environment.colorScheme) : "transparent"
        focused: root.visualFocus
    }
}
