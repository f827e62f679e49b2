import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem
import Orvo.Screens

// One item's inline Markdown, read-only and wrapping: marks from C++ as
// character formats, an optional lead sentence before the text. Links are
// shown, never followed; their address shows while the pointer rests on one.
// A selection copies as the plain text shown, never as the marks' HTML.
TextEdit {
    id: root

    property string markdown: ""
    property string lead: ""
    property font leadFont: Type.font(Type.BodyEmphasis, 1)
    property color leadColor: Tok.t1
    property color textColor: Tok.t1

    readOnly: true
    selectByMouse: true
    ReadOnlyText.passesShortcuts: true
    PlainTextCopy.enabled: true
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    activeFocusOnTab: false
    font: Type.font(Type.Body, Environment.uiScale)
    color: root.textColor
    Accessible.role: Accessible.StaticText
    Accessible.name: filler.plainText
    ToolTip.visible: root.hoveredLink !== ""
    ToolTip.text: root.hoveredLink

    InlineMarkdownDocument {
        id: filler
        document: root.textDocument
        markdown: root.markdown
        lead: root.lead
        font: root.font
        leadFont: root.leadFont
        codeFont: Type.font(Type.Mono, Environment.uiScale)
        color: root.textColor
        leadColor: root.leadColor
        linkColor: Tok.accentText
        codeBackground: Tok.fill
    }
}
