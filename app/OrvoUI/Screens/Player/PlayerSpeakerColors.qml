import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// The player strips' speaker colours: Tok.t3 for no speaker, Tok.me for the
// user, else the speaker's slot colour, the slot read from the store.
QtObject {
    id: root

    required property MeetingPlayerModel player

    function of(speakerID: string): color {
        const slot = root.player.speakerSlot(speakerID);
        if (slot < 0)
            return Tok.t3;
        return slot === 0 ? Tok.me : Tok.speaker(slot);
    }
}
