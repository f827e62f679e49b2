import QtQuick
import Orvo.DesignSystem

// The updater's status in one line: icon, text and colour by the status,
// "Couldn’t check" for any failure.
StatusLabel {
    // text, ink, icon; SettingsRowControls.updateStatus.
    required property var face

    size: 12
    weight: Font.DemiBold
    icon: face.icon !== undefined ? face.icon : ""
    text: face.text !== undefined ? face.text : ""
    tint: face.ink !== undefined ? Tok[face.ink] : Tok.t2
}
