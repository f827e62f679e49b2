import QtQuick
import Orvo.DesignSystem

// One line of the overlay: the speaker's avatar, then the name in bold and
// the text, wrapping within the width. The markups come escaped.
Row {
    id: root

    required property string initials
    required property int slot
    required property string name
    required property string nameMarkup
    required property string textMarkup
    required property bool dim

    spacing: Metrics.space.s
    Accessible.role: Accessible.StaticText
    Accessible.name: name

    SpeakerAvatar {
        y: 1
        initials: root.initials
        slot: root.slot
        size: 20
    }
    Text {
        width: root.width - 28
        Styled.textStyle: Type.Body
        lineHeightMode: Text.FixedHeight
        lineHeight: fontInfo.pixelSize * 1.2 + 2.5
        wrapMode: Text.Wrap
        textFormat: Text.StyledText
        color: root.dim ? Tok.t3 : Tok.t1
        text: "<b><font color=\"" + Tok.t1 + "\">" + root.nameMarkup + "</font></b> "
              + root.textMarkup
    }
}
