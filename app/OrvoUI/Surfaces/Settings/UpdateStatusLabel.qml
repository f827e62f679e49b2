import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// The updater's status in one line: icon, text and colour by the status,
// "Couldn’t check" for any failure.
StatusLabel {
    // SettingsRowControls.updateStatus.
    required property settingsUpdateFace face

    size: 12
    weight: Font.DemiBold
    icon: face.icon
    text: face.text
    tint: Tok[face.ink]
}
