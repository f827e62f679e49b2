import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// One hit of the library search: the excerpt with its match tinted, the
// meta line under it and, when the hit has one, its time at the trailing
// edge. The whole row, margin included, is one button; Return opens it too.
T.AbstractButton {
    id: root

    // The excerpt's markup in each appearance, from the results model.
    required property string excerptLight
    required property string excerptDark
    required property string spoken
    required property string meta
    required property string time

    readonly property bool hovering: hovered
    readonly property alias excerptText: excerptText
    readonly property alias metaText: metaText
    readonly property alias timeText: timeText

    padding: Metrics.space.s
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: 400
    implicitHeight: content.implicitHeight + topPadding + bottomPadding
    Accessible.role: Accessible.Button
    // The time at the trailing edge is part of what the row says.
    Accessible.name: root.time.length > 0 ? qsTr("%1, %2").arg(root.spoken).arg(root.time)
                                          : root.spoken
    Accessible.description: root.meta
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    // Placed by hand, not by a layout: a wrapping text measures its height
    // at the width it is given, which a layout hands it only later.
    // A child, not the content item, so its parts keep their ids.
    Item {
        id: content
        x: root.leftPadding
        y: root.topPadding
        width: root.availableWidth
        height: root.availableHeight
        implicitHeight: Math.max(column.height, timeText.visible ? timeText.implicitHeight : 0)

        Column {
            id: column
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (timeText.visible ? timeText.implicitWidth + Metrics.space.m : 0)
            spacing: Metrics.space.xxs

            Text {
                id: excerptText
                width: parent.width
                // Left, not the side the text's direction picks, so that the
                // hits read as one column whatever language each is in.
                horizontalAlignment: Text.AlignLeft
                // Built in C++ with every piece escaped; the only rich text
                // of the screen.
                text: Environment.colorScheme === "dark" ? root.excerptDark : root.excerptLight
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                color: Tok.t1
                font: ComponentRules.font(false, 13.5, Font.Normal)
                lineHeight: 1.25
            }
            Text {
                id: metaText
                width: parent.width
                horizontalAlignment: Text.AlignLeft  // it may begin with a title
                text: root.meta
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t2
                Styled.textStyle: Type.Meta
            }
        }
        Text {
            id: timeText
            visible: root.time.length > 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.time
            textFormat: Text.PlainText
            color: Tok.accentText
            font: ComponentRules.font(true, 10.5, Font.Medium)
        }
    }

    background: Rectangle {
        color: root.hovered ? Tok.hover : "transparent"

        Hairline {
            edge: Qt.TopEdge
            color: Tok.border
        }
        FocusRing {
            anchors.fill: parent
            radius: Metrics.radius.tag
            visible: root.visualFocus
        }
    }
}
