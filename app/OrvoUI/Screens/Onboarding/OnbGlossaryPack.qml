import QtQuick
import Orvo.DesignSystem

// One pack card of the glossary page: its icon, name, tick and terms; a
// click, Space or Return asks to flip the tick.
ChoiceCard {
    id: root

    required property var pack
    property bool ticked: false
    readonly property real contentHeight: content.height + content.y * 2
    signal toggled()

    selected: root.ticked
    restingColor: Tok.surface
    radius: 11
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.pack.name
    Accessible.onToggleAction: root.toggled()
    onChosen: root.toggled()

    Column {
        id: content
        x: Metrics.space.m
        y: Metrics.space.m
        width: root.width - x * 2
        spacing: Metrics.space.snug

        Row {
            width: content.width
            spacing: Metrics.space.snug

            IconView {
                icon: root.pack.icon
                size: 18
                color: Tok.t2
            }
            Text {
                width: content.width - (18 + Metrics.space.snug) * 2
                text: root.pack.name
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Tok.t1
                Styled.textStyle: Type.BodyStrong
            }
            IconView {
                icon: root.ticked ? "check_circle" : "radio_button_unchecked"
                size: 18
                color: root.ticked ? Tok.accentText : Tok.t3
            }
        }
        Text {
            width: content.width
            text: root.pack.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Meta
        }
    }
}
