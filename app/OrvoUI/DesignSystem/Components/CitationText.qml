pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem

// A passage followed by one inline chip per citation, wrapping as one
// text. The markup comes from C++, which escapes every character of the
// passage; a click on a chip reports its citation, and no link is ever
// opened. The keys stop at each chip in turn, which shows active inside
// the focus ring, and Space or Return reports it.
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

    // The place in `cites` of the chip the keyboard is on, -1 for none.
    property int focusedChip: -1

    // What a click on the chip at `index` reports: the first citation of
    // its line.
    function citeAt(index: int) {
        const chosen = root.cites ? root.cites[index] : undefined;
        if (!chosen)
            return;
        for (let at = 0; at < index; ++at) {
            if (root.cites[at].lineID === chosen.lineID) {
                root.cite(root.cites[at]);
                return;
            }
        }
        root.cite(chosen);
    }

    text: ComponentRules.citationMarkup(lead, passage, cites, trailing, Environment.colorScheme,
                                        focusedChip)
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

    // The chips are runs of the text, not items: each has a stand-in over
    // the passage that takes the keys for it.
    Repeater {
        model: root.cites ? root.cites.length : 0

        delegate: Item {
            id: chipKey

            required property int index
            readonly property var citation: root.cites ? root.cites[chipKey.index] : undefined

            anchors.fill: parent
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: chipKey.citation
                             ? ComponentRules.chipName(chipKey.citation.time,
                                                       chipKey.citation.label ?? null, null)
                             : ""
            Accessible.onPressAction: root.citeAt(chipKey.index)
            Keys.onSpacePressed: root.citeAt(chipKey.index)
            Keys.onReturnPressed: root.citeAt(chipKey.index)
            Keys.onEnterPressed: root.citeAt(chipKey.index)
            onActiveFocusChanged: {
                if (chipKey.activeFocus)
                    root.focusedChip = chipKey.index;
                else if (root.focusedChip === chipKey.index)
                    root.focusedChip = -1;
            }
        }
    }
    // Out past the text, so it goes round the chips' fill too.
    FocusRing {
        anchors.fill: parent
        anchors.margins: -Metrics.space.xs
        radius: Metrics.radius.tag
        visible: root.focusedChip >= 0
    }
}
