import QtQuick
import Orvo.DesignSystem

// One chip of the Ask composer's chip row: its text (verbatim, never
// wrapped) and a trailing icon on a capsule of the chip's tone.
//
//     AskScopeChip { text: "All meetings"; icon: "expand_more"; tone: "accent" }
Rectangle {
    id: root

    required property string text
    required property string icon
    // "accent", "fill", "fillPrimary" or "local".
    property string tone: "fill"

    readonly property color foreground: root.tone === "accent" ? Tok.accentText
        : root.tone === "local" ? Tok.localText
        : root.tone === "fillPrimary" ? Tok.t1 : Tok.t2
    readonly property alias label: label

    implicitWidth: Metrics.space.s + label.implicitWidth + 3 + glyph.width + Metrics.space.snug
    implicitHeight: 22
    radius: height / 2
    color: root.tone === "accent" ? Tok.accentSoft : root.tone === "local" ? Tok.localSoft : Tok.fill

    Text {
        id: label
        x: Metrics.space.s
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        font: ComponentRules.font(false, Type.size(Type.Label), Font.DemiBold)
        color: root.foreground
    }
    IconView {
        id: glyph
        anchors.left: label.right
        anchors.leftMargin: 3
        anchors.verticalCenter: parent.verticalCenter
        icon: root.icon
        size: 13
        color: root.foreground
    }
}
