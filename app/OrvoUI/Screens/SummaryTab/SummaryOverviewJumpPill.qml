import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem
import Orvo.Screens

// One section's pill in the overview header: its theme icon and title on
// one line; a press jumps to the section's card.
Item {
    id: root

    required property overviewSection section
    property real maximumWidth: 100000
    signal action()
    readonly property alias titleText: pillTitle
    readonly property bool hovering: hover.hovered
    readonly property color fg: Tok[root.section.tint.fg]

    objectName: AccessibilityID.summaryOverviewJump(root.section.id)
    implicitWidth: Math.min(row.implicitWidth + 18, root.maximumWidth)
    implicitHeight: 24
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: true
    scale: root.hovering ? 1.04 : 1
    Behavior on scale {
        enabled: !Environment.staticMotion
        SpringAnimation { spring: 4; damping: 0.3 }
    }
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Jump to %1").arg(root.section.title)
    Accessible.onPressAction: root.action()
    Keys.onSpacePressed: root.action()
    Keys.onReturnPressed: root.action()
    Keys.onEnterPressed: root.action()
    ToolTip.visible: root.hovering
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Jump to %1").arg(root.section.title)

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.hovering ? Tok[root.section.tint.bg] : Tok.fill
        border.width: Metrics.dim.hairline
        border.color: Qt.rgba(root.fg.r, root.fg.g, root.fg.b, root.hovering ? 0.4 : 0)
    }
    FocusRing {
        anchors.fill: parent
        radius: height / 2
        visible: root.activeFocus
    }
    Row {
        id: row
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: Metrics.space.tight
        IconView {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            icon: root.section.tint.icon
            size: 12
            color: root.fg
        }
        Text {
            id: pillTitle
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.maximumWidth - 18 - icon.width - row.spacing)
            text: root.section.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Type.font(Type.Meta, Environment.uiScale)
            color: Tok.t1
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
