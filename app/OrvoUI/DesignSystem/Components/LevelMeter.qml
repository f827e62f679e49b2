import QtQuick
import Orvo.DesignSystem

// An input level as a capsule 6 points tall that fills from the leading
// edge in proportion to `level` (a fraction of full scale), Tok.local
// blending into Tok.warn over the last 30 % of the fill at every level.
// The fill glides 0.4 s to a new level, at once in still pictures. The
// caller gives the width; the view reads nothing else.
//
//     LevelMeter { width: 80; level: source.level; label: source.name }
Item {
    id: root

    required property real level
    // The source's name, for accessibility only.
    required property string label
    property real shownFraction: Indicators.fillFraction(level)

    implicitHeight: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("%1 level").arg(label)
    Accessible.description: qsTr("%1 percent").arg(String(Indicators.truncatedPercent(level)))

    // On the fraction, not the fill's length: a new width applies at once.
    Behavior on shownFraction {
        enabled: !Environment.staticMotion
        NumberAnimation {
            duration: 400
            easing: Metrics.motion.easeInOut
        }
    }

    CapsuleBar {
        objectName: AccessibilityID.levelMeterBar
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        height: 6
        trackColor: Tok.fill
        // The tokens' plain values for the colour scheme: the gradient
        // takes no increased-contrast variant.
        fillColor: Tok.faded("local", 1, Environment.colorScheme, false, false)
        tipColor: Tok.faded("warn", 1, Environment.colorScheme, false, false)
        fillWidth: root.width * root.shownFraction
    }
}
