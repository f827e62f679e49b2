import QtQuick
import Orvo.App
import Orvo.DesignSystem

// A meeting's status text as the library holds it, after the icon of its
// tone, both in the tone's colour, at `size` in the regular weight.
StatusLabel {
    required property meetingEntry meeting

    icon: meeting.statusIcon
    text: meeting.status
    tint: Tok[meeting.statusColor]
    weight: Font.Normal
}
