import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// One glossary term's context menu: "Edit…" opens the term sheet for it,
// the destructive "Delete" removes it behind the undo toast. The caller
// makes a new menu each time it opens.
OrvoMenu {
    id: root

    required property string term
    // "Delete" was chosen for `term`.
    signal deleteRequested()
    // Opens the term sheet for `term`.
    signal editRequested()

    cardWidth: 160

    MenuEntry {
        text: qsTr("Edit…")
        onTriggered: root.editRequested()
    }
    MenuEntry {
        id: deleteEntry
        text: qsTr("Delete")
        onTriggered: root.deleteRequested()
        contentItem: Text {
            // Under the other entries' text: past their check's and icon's
            // columns, each 14 wide and a gap.
            leftPadding: (14 + Metrics.space.snug) * 2
            text: deleteEntry.text
            textFormat: Text.PlainText
            color: deleteEntry.highlighted ? Tok.onAccent : Tok.danger
            Styled.textStyle: Type.Control
        }
    }
}
