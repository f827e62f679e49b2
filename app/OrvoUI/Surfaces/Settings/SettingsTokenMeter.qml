import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// What is left of the week's tokens: the compact text over a 160-wide bar
// whose fill is what remains, warning-coloured past 90 % used. Read as one
// element with the counts in plain integers.
Column {
    id: root

    // SettingsRowControls.tokenMeter, known.
    required property settingsTokenMeterFace meter

    spacing: Metrics.space.tight
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Tokens this week")
    Accessible.description: meter.accessibleValue

    Text {
        anchors.right: parent.right
        text: root.meter.text
        textFormat: Text.PlainText
        font: Type.mono(Type.size(Type.Secondary))
        color: root.meter.danger ? Tok.danger : Tok.t1
        Accessible.ignored: true
    }
    Rectangle {
        width: 160
        height: 6
        radius: height / 2
        color: Tok.fill
        Accessible.ignored: true

        Rectangle {
            width: root.meter.fillWidth
            height: parent.height
            radius: height / 2
            color: root.meter.warnFill ? Tok.warn : Tok.accent
        }
    }
}
