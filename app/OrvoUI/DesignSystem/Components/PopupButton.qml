import QtQuick
import Orvo.DesignSystem

// The look of a pop-up button, for the label of the caller's own button
// that opens a choice: an optional icon, the title and the up-down
// chevron on a raised, edged field. It has no action of its own.
Item {
    id: root

    required property string title
    property string iconName
    property real fieldHeight: Metrics.dim.smallControl
    readonly property alias iconView: iconView
    readonly property alias titleText: titleText
    readonly property alias chevron: chevron

    implicitWidth: row.implicitWidth + row.x + Metrics.space.xs
    implicitHeight: fieldHeight
    Accessible.ignored: true

    ShadowImage {
        look: ShadowImages.drop(6, 0.04, 0.5, 1)
    }
    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.control
        color: Tok.elev
        borderColor: Tok.border
        borderWidth: Metrics.dim.hairline
    }
    Row {
        id: row
        x: Metrics.space.s
        anchors.verticalCenter: parent.verticalCenter
        spacing: Metrics.space.xs

        IconView {
            id: iconView
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconName.length > 0
            icon: root.iconName.length > 0 ? root.iconName : "unfold_more"
            size: 14
            color: Tok.accentText
        }
        Text {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            font: ComponentRules.font(false, Type.size(Type.Secondary), Font.Normal)
            color: Tok.t1
        }
        IconView {
            id: chevron
            anchors.verticalCenter: parent.verticalCenter
            icon: "unfold_more"
            size: 14
            color: Tok.t3
        }
    }
}
