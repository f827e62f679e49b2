import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The header of one speaker turn of the live transcript: the speaker's
// header (the name toggles this turn's rename popover; "pending" speakers
// cannot be renamed), reported to the popover layer while its popover is
// open, and the speaker menu and drops of the header.
SpeakerPopoverAnchor {
    id: root

    required property LiveTranscriptColumnModel column
    required property speakerScope scope
    // The transcript's speaker editing, from the view that shows it.
    required property SpeakersPresenter speakers
    required property turnHeaderFace header
    property list<speakerChoiceFace> choices: []

    // A row the list is letting go may briefly read a turn no longer shown:
    // the header of no turn, with every text "".
    speakerID: header.speakerID
    lineCount: () => root.column.lineCount(root.speakerID)
    implicitWidth: editing.implicitWidth
    implicitHeight: editing.implicitHeight

    SpeakerHeaderEditing {
        id: editing
        speakerID: root.speakerID
        scope: root.scope
        speakers: root.speakers
        turnID: root.turnID
        firstLineID: root.header.firstLineID
        choices: root.choices

        SpeakerHeader {
            // Read again on a rename, which changes no row; the revision
            // is used, so that a compiled binding keeps the read.
            person: root.speakers.person(root.speakers.revision >= 0 ? root.speakerID : "")
            name: root.header.name
            unnamed: root.header.unnamed
            renameable: root.header.renameable
            pending: root.header.pending
            popoverOpen: root.open
            avatarSize: 22
            hint: root.header.presence.length > 0 ? root.header.presence : null
            onAction: root.column.toggleRename(root.turnID)
        }
    }
}
