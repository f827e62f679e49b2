import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem

// An entry of the app's menus: room for a drawn check (`marked`), the
// entry's icon (`glyph`) and its text, always plain text.
MenuItem {
    id: entry

    property string glyph: ""
    property bool marked: false
    // The width that shows the whole text, for a menu that sizes its card
    // to its entries: the paddings, the check's and the icon's room and the
    // text in the row's font.
    readonly property real naturalWidth: leftPadding + rightPadding + Metrics.icon.menuEntry
                                         + Metrics.icon.menuEntry * Environment.uiScale
                                         + Metrics.space.snug * 2 + wholeText.advanceWidth

    implicitHeight: Metrics.dim.menuRow
    leftPadding: Metrics.space.s
    rightPadding: Metrics.space.m
    Accessible.role: Accessible.MenuItem
    Accessible.name: entry.text
    Accessible.checkable: entry.marked
    Accessible.checked: entry.marked
    Accessible.onPressAction: if (enabled) clicked()
    // The entry draws its own check; an entry held checkable for assistive
    // tools shows no second one of the style's.
    indicator: null

    contentItem: Row {
        spacing: Metrics.space.snug

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: width

            IconView {
                anchors.centerIn: parent
                visible: entry.marked
                icon: "check"
                size: Metrics.icon.menuEntry
                color: entry.highlighted ? Tok.onAccent : Tok.t1
            }
        }
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: entry.glyph
            size: Metrics.icon.menuEntry
            color: entry.highlighted ? Tok.onAccent : Tok.t2
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            // A name longer than the menu is wide ends in an ellipsis; the row
            // places the text after the check and the icon.
            width: Math.min(implicitWidth, Math.max(0, entry.availableWidth - x))
            text: entry.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: entry.highlighted ? Tok.onAccent : Tok.t1
            Styled.textStyle: Type.Control
        }
    }
    TextMetrics {
        id: wholeText
        text: entry.text
        font: Type.font(Type.Control, Environment.uiScale)
    }
    background: ContinuousRect {
        radius: Metrics.radius.menuEntry
        color: entry.highlighted ? Tok.accent : "transparent"
    }
}
