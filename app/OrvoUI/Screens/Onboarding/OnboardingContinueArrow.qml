pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem
import Orvo.Screens

// The first run's large round continue arrow: the arrow glyph on an accent
// circle with a soft accent glow, a hover ring and, while enabled, a ring
// that pulses outwards every 1.8 s. Every value of its look comes from the
// presenter's `arrowLook` (pressed, travelling, hovered, pulsing, enabled);
// the pulse runs between its two ends. A button disabled when first shown
// never pulses, nor does one under reduce or static motion. Space and
// Return press it.
Item {
    id: root

    required property OnboardingPresenter presenter
    // The arrow glyph travels forward while an advance runs.
    property bool advancing: false
    property bool reduceMotion: Environment.reduceMotion
    signal activated()

    // 0 at rest, 1 at the end of a pulse's grow.
    property real pulsePhase: 0
    readonly property bool pulses: root.presenter.arrowStartsPulse(root.enabled, root.reduceMotion,
                                                                   Environment.staticMotion)
    readonly property onboardingArrowLook look: root.presenter.arrowLook(
        root.reduceMotion, mouse.pressed, root.advancing, mouse.containsMouse, false, root.enabled)
    readonly property onboardingArrowLook pulseEnd: root.presenter.arrowLook(
        root.reduceMotion, mouse.pressed, root.advancing, mouse.containsMouse, true, root.enabled)
    readonly property real shadowOpacity: root.look.shadowOpacity
                                          + (root.pulseEnd.shadowOpacity - root.look.shadowOpacity)
                                          * root.pulsePhase
    readonly property real shadowRadius: root.look.shadowRadius
                                         + (root.pulseEnd.shadowRadius - root.look.shadowRadius)
                                         * root.pulsePhase
    readonly property bool animates: !root.reduceMotion && !Environment.staticMotion

    implicitWidth: 56
    implicitHeight: implicitWidth
    activeFocusOnTab: true
    ToolTip.visible: mouse.containsMouse
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Continue")
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Continue")
    Accessible.onPressAction: root.press()
    Keys.onSpacePressed: root.press()
    Keys.onReturnPressed: root.press()
    Keys.onEnterPressed: root.press()

    function press() {
        if (root.enabled)
            root.activated();
    }

    // Made when first shown: a disabled arrow keeps still until shown again.
    Component.onCompleted: {
        if (root.pulses)
            pulse.start();
    }

    NumberAnimation {
        id: pulse
        target: root
        property: "pulsePhase"
        from: 0
        to: 1
        duration: 1800
        easing.type: Easing.OutQuad
        loops: Animation.Infinite
    }

    Item {
        id: disc
        anchors.fill: parent
        scale: root.look.circleScale
        Behavior on scale {
            enabled: root.animates
            NumberAnimation {
                duration: 220
                easing.type: Easing.OutCubic
            }
        }

        // The glow stands in for a blurred shadow: a few rings of the
        // accent, fading outwards, moved down by the shadow's offset.
        Repeater {
            model: 4
            delegate: Rectangle {
                id: glow
                required property int index
                readonly property real spread: root.shadowRadius * (glow.index + 1) / 4
                x: -glow.spread / 2
                y: -glow.spread / 2 + root.look.shadowOffsetY
                width: disc.width + glow.spread
                height: disc.height + glow.spread
                radius: glow.width / 2
                color: Tok.accent
                opacity: root.shadowOpacity * (4 - glow.index) / 10
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Tok.accentButton
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: root.look.hoverRingWidth
            border.color: Tok.accentSoft
            scale: root.look.hoverRingScale
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Tok.accentSoft
        scale: root.look.pulseRingScale + (root.pulseEnd.pulseRingScale - root.look.pulseRingScale)
               * root.pulsePhase
        opacity: root.look.pulseRingOpacity
                 + (root.pulseEnd.pulseRingOpacity - root.look.pulseRingOpacity) * root.pulsePhase
    }
    IconView {
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: root.look.labelOffset
        icon: "arrow_forward"
        size: 22
        color: "white"
        scale: root.look.labelScale
        Behavior on anchors.horizontalCenterOffset {
            enabled: root.animates
            NumberAnimation {
                duration: 140
                easing.type: Easing.InQuad
            }
        }
    }
    FocusRing {
        anchors.fill: parent
        radius: width / 2
        visible: root.activeFocus
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.press()
    }
}
