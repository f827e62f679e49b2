import QtQuick
import Orvo.DesignSystem

// A passage followed by one inline chip per citation, wrapping as one
// text. The markup comes from C++, which escapes every character of the
// passage; a click on a chip reports its citation, and no link is ever
// opened.
Text {
    id: root

    property string lead: ""
    required property string passage
    // Citation objects: {lineID, time, meetingID, label}.
    required property var cites
    property string trailing: ""
    required property real size
    required property real extraLineSpacing
    // A click on a chip: its whole citation.
    signal cite(var citation)

    text: ComponentRules.citationMarkup(lead, passage, cites, trailing, Environment.colorScheme)
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    font: ComponentRules.font(false, size, Font.Normal)
    color: Tok.t1
    linkColor: Tok.accentText
    lineHeightMode: Text.FixedHeight
    lineHeight: fontMetrics.lineSpacing + extraLineSpacing
    Accessible.role: Accessible.StaticText
    Accessible.name: passage

    FontMetrics {
        id: fontMetrics
        font: root.font
    }
    onLinkActivated: link => {
        const citation = ComponentRules.citationFor(link, root.cites);
        if (citation)
            root.cite(citation);
    }
}
