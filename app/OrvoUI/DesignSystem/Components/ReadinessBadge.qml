import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// A one-line readiness indicator: a dot or a spinner, then `text` on one
// line, elided when the badge is given less than it needs, coloured by
// tone (StatusRules). A compact ready badge is its 6-point dot alone; its
// tooltip and accessible name and value keep the text.
Item {
    id: root

    required property string text
    // "ready", "working", "idle" or "problem".
    required property string tone
    property bool compact: false
    readonly property readinessBadgeFace look: StatusRules.readinessBadge(tone, compact)

    implicitWidth: indicator.width + (look.showsText ? Metrics.space.snug + label.implicitWidth : 0)
    implicitHeight: Math.max(indicator.height, look.showsText ? label.implicitHeight : 0)
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.description: text

    Item {
        id: indicator
        objectName: AccessibilityID.readinessBadgeIndicator
        anchors.verticalCenter: parent.verticalCenter
        width: root.look.spinner ? spinner.implicitWidth : root.look.indicatorSize
        height: width

        Rectangle {
            anchors.fill: parent
            visible: !root.look.spinner
            radius: width / 2
            color: Tok[root.look.dotColor]
        }
        Spinner {
            id: spinner
            anchors.centerIn: parent
            visible: root.look.spinner
            size: root.look.indicatorSize
            Accessible.ignored: true
        }
    }
    Text {
        id: label
        objectName: AccessibilityID.readinessBadgeText
        anchors.verticalCenter: parent.verticalCenter
        x: indicator.width + Metrics.space.snug
        width: Math.max(0, root.width - x)
        visible: root.look.showsText
        text: root.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        font: Type.font(Type.Label, Environment.uiScale)
        color: Tok[root.look.textColor]
        Accessible.ignored: true
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && root.text.length > 0
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: root.text
}
