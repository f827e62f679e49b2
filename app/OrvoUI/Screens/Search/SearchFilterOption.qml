import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// One entry of a search filter's options: a ticked choice or the rule
// between groups. Choosing never flips a check here; the filter's state
// comes back from the screen's model.
MenuItem {
    id: entry

    required property searchFilterOptionFace option

    readonly property bool divider: option.divider
    readonly property bool marked: option.checked

    text: divider ? "" : option.title
    enabled: !divider
    implicitHeight: divider ? 7 : Metrics.dim.menuRow
    leftPadding: Metrics.space.s
    rightPadding: Metrics.space.m
    Accessible.role: Accessible.MenuItem
    Accessible.name: entry.text
    Accessible.checkable: !entry.divider
    Accessible.checked: entry.marked
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Item {
        implicitWidth: entry.divider ? 0 : childrenRect.width
        implicitHeight: entry.divider ? Metrics.dim.hairline : 14

        Rectangle {
            visible: entry.divider
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: Metrics.dim.hairline
            color: Tok.border
        }
        Row {
            visible: !entry.divider
            anchors.verticalCenter: parent.verticalCenter
            spacing: Metrics.space.snug

            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14

                IconView {
                    anchors.centerIn: parent
                    visible: entry.marked
                    icon: "check"
                    size: 14
                    color: entry.highlighted ? Tok.onAccent : Tok.t1
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                textFormat: Text.PlainText
                color: entry.highlighted ? Tok.onAccent : Tok.t1
                Styled.textStyle: Type.Control
            }
        }
    }
    background: ContinuousRect {
        radius: Metrics.radius.menuEntry
        color: entry.highlighted && !entry.divider ? Tok.accent : "transparent"
    }
}
