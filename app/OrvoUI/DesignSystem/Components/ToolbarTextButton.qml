import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem

// A toolbar button with an icon, a title or both, 26 high. Icon-only hides
// the title only where there is an icon to show instead; then the title is
// the tooltip. The accessible name is the title, else the icon's raw name.
T.AbstractButton {
    id: root

    property string iconName
    property color iconColor: Tok.t2
    property string title
    property real fontSize: Type.size(Type.Secondary)
    property bool selected: false
    property bool iconOnly: false
    signal activated()

    readonly property bool hasIcon: iconName.length > 0
    readonly property bool showsTitle: title.length > 0 && !(iconOnly && hasIcon)
    readonly property string tooltip: iconOnly && hasIcon ? title : ""

    function activate() {
        if (root.enabled) {
            root.activated();
        }
    }

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitHeight: 26
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    leftPadding: Metrics.space.s
    rightPadding: Metrics.space.s
    topPadding: 0
    bottomPadding: 0
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Accessible.role: Accessible.Button
    Accessible.name: title.length > 0 ? title : iconName
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: tooltip

    contentItem: Row {
        spacing: Metrics.space.tight

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasIcon
            icon: root.hasIcon ? root.iconName : "search"
            size: 16
            color: root.iconColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsTitle
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            font: ComponentRules.font(false, root.fontSize, Font.Normal)
            color: Tok.t1
            Accessible.ignored: true
        }
    }
    background: FocusedFill {
        radius: Metrics.radius.control
        color: root.hovered || root.selected ? ControlRules.hoverWash(Environment.colorScheme)
                                             : "transparent"
        focused: root.visualFocus
    }
}
