pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The slide-to-allow control of the consent sheet: a metal knob dragged,
// or stepped with the arrow keys, along a track to its right end, where it
// merges into a full-width "Allow" button that confirms the request it was
// made for. The progress is the model's (the slide model's `progress`); the
// control's own state and its reactions are AIConsentSlideModel's, its
// numbers AIConsent's. With reduce motion or static frames nothing moves,
// trembles, shakes or springs; texts and haptics stay the same.
Item {
    id: root

    required property string requestID
    // The consent card's, through whose bridge the slide moves.
    required property AIAccessPresenter presenter
    readonly property real progress: slide.progress
    readonly property bool animates: Environment.motionAllowed
    readonly property bool dark: Environment.colorScheme === "dark"
    readonly property alias slide: slide
    readonly property alias track: track
    readonly property alias knob: knob
    // The knob's merge into the button, animated towards the state's.
    property real merge: slide.merge
    // Seconds on the wall clock of the last tremble frame.
    property real frameTime: 0
    readonly property bool trembling: slide.dragging && root.animates && root.progress < 1
    readonly property aiConsentTremble shift: root.trembling
                                              ? AIConsent.tremble(root.frameTime, root.progress)
                                              : root.still
    // The default value: no shift at all.
    property aiConsentTremble still
    readonly property point knobShift: !slide.complete ? root.shift.knob : Qt.point(0, 0)
    readonly property point controlShift: root.shift.control
    property real shakeOffset: 0
    readonly property rect frame: AIConsent.keyFrame(root.width, root.progress, root.merge)
    readonly property aiConsentMetal metal: AIConsent.metal(root.progress, root.dark, knob.pressed)

    objectName: AccessibilityID.aiAccessSlideRoot
    implicitHeight: AIConsent.controlHeight

    Behavior on merge {
        enabled: root.animates
        NumberAnimation {
            duration: Metrics.motion.spring(0.36, 1, !root.animates).duration
            easing: Metrics.motion.spring(0.36, 1, !root.animates).easing
        }
    }

    AIConsentSlideModel {
        id: slide
        objectName: AccessibilityID.aiAccessSlideModel
        presenter: root.presenter
        requestID: root.requestID
        animates: root.animates
        onShakeChanged: {
            if (root.animates)
                shakeAnimation.restart();
        }
    }

    FrameAnimation {
        running: root.trembling
        onTriggered: root.frameTime = Date.now() / 1000
    }

    SequentialAnimation {
        id: shakeAnimation
        NumberAnimation {
            target: root
            property: "shakeOffset"
            to: AIConsent.shakeKeyframes[0].value
            duration: AIConsent.shakeKeyframes[0].duration
            easing.type: Easing.InOutCubic
        }
        NumberAnimation {
            target: root
            property: "shakeOffset"
            to: AIConsent.shakeKeyframes[1].value
            duration: AIConsent.shakeKeyframes[1].duration
            easing.type: Easing.InOutCubic
        }
        NumberAnimation {
            target: root
            property: "shakeOffset"
            to: AIConsent.shakeKeyframes[2].value
            duration: AIConsent.shakeKeyframes[2].duration
            easing.type: Easing.InOutCubic
        }
        NumberAnimation {
            target: root
            property: "shakeOffset"
            to: AIConsent.shakeKeyframes[3].value
            duration: AIConsent.shakeKeyframes[3].duration
            easing.type: Easing.InOutCubic
        }
    }

    // Return grants only once the slide is complete.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: slide.complete
        onActivated: slide.pressAllow()
    }

    Item {
        id: stack
        x: root.controlShift.x + root.shakeOffset
        y: root.controlShift.y
        width: root.width
        height: AIConsent.controlHeight

        Item {
            id: track

            // The numbers assistive tools read.
            readonly property real value: root.progress
            readonly property real minimumValue: 0
            readonly property real maximumValue: 1
            readonly property real stepSize: 0.25

            objectName: AccessibilityID.aiAccessSlider
            anchors.fill: parent
            opacity: 1 - root.merge
            activeFocusOnTab: true
            focus: true
            Accessible.role: Accessible.Slider
            Accessible.name: qsTr("Slide to allow AI")
            Accessible.description: qsTr("Slide all the way right, then press Allow. Arrow keys also adjust the slider.") + " " + AIConsent.valueText(root.progress)
            Accessible.ignored: slide.complete
            Accessible.onIncreaseAction: slide.stepRight()
            Accessible.onDecreaseAction: slide.stepLeft()
            Keys.onRightPressed: slide.stepRight()
            Keys.onLeftPressed: slide.stepLeft()

            ContinuousRect {
                anchors.fill: parent
                radius: 13
                color: Qt.rgba(0, 0, 0, root.dark ? 0.32 : 0.07)
            }
            // The fill, cut straight where it ends.
            Item {
                width: Math.min(parent.width, AIConsent.fillWidth(root.width, root.progress))
                height: parent.height
                clip: true

                ContinuousRect {
                    width: track.width
                    height: track.height
                    radius: 13
                    color: root.metal.fill
                    opacity: AIConsent.fillOpacity(root.progress)
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 13
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: Qt.rgba(0, 0, 0, root.dark ? 0.35 : 0.1)
                    }
                    GradientStop {
                        position: 0.45
                        color: "transparent"
                    }
                }
            }
            Text {
                objectName: AccessibilityID.aiAccessTrackLabel
                x: AIConsent.labelInset
                width: parent.width - AIConsent.labelInset
                height: parent.height
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: slide.needsFullSlide ? qsTr("Slide all the way") : qsTr("Slide to allow AI")
                textFormat: Text.PlainText
                color: slide.needsFullSlide ? Tok.danger : Tok.t2
                opacity: AIConsent.labelOpacity(root.progress)
                elide: Text.ElideRight
                Styled.textStyle: Type.BodyEmphasis
            }

            MouseArea {
                id: drag

                property real startX: 0
                property real startY: 0
                property bool moved: false

                anchors.fill: parent
                enabled: !slide.complete
                preventStealing: true
                onPressed: mouse => {
                    startX = mouse.x;
                    startY = mouse.y;
                    moved = false;
                    track.forceActiveFocus();
                }
                onPositionChanged: mouse => {
                    if (!moved && Math.hypot(mouse.x - startX, mouse.y - startY) < AIConsent.minimumDrag)
                        return;
                    moved = true;
                    slide.dragChanged(root.width, startX, mouse.x - startX);
                }
                onReleased: {
                    if (moved)
                        slide.dragEnded();
                    moved = false;
                }
                onCanceled: {
                    if (moved)
                        slide.dragEnded();
                    moved = false;
                }
            }
        }

        T.AbstractButton {
            id: knob

            objectName: slide.complete ? AccessibilityID.aiAccessConfirm : AccessibilityID.aiAccessKey
            x: root.frame.x + root.knobShift.x
            y: root.frame.y + root.knobShift.y
            width: root.frame.width
            height: root.frame.height
            enabled: slide.complete
            focusPolicy: Qt.NoFocus
            padding: 0
            onClicked: slide.pressAllow()
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Allow AI")
            Accessible.ignored: !slide.complete
            // Qt 6.4 runs no press action of a button: it takes a click's path.
            Accessible.onPressAction: if (knob.enabled) knob.clicked()

            Item {
                id: label

                anchors.fill: parent
                objectName: AccessibilityID.aiAccessKnobLabel
                // The allow press: sinks and shrinks with a springy settle,
                // or only darkens without motion.
                readonly property real targetScale: knob.pressed && root.animates ? 0.965 : 1
                readonly property real targetDrop: knob.pressed && root.animates ? 1.5 : 0

                scale: label.targetScale
                transform: Translate {
                    y: label.targetDrop
                    Behavior on y {
                        NumberAnimation {
                            duration: Metrics.motion.spring(0.22, 0.55, !root.animates).duration
                            easing: Metrics.motion.spring(0.22, 0.55, !root.animates).easing
                        }
                    }
                }
                Behavior on scale {
                    NumberAnimation {
                        duration: Metrics.motion.spring(0.22, 0.55, !root.animates).duration
                        easing: Metrics.motion.spring(0.22, 0.55, !root.animates).easing
                    }
                }

                Item {
                    id: drawing

                    readonly property real radius: AIConsent.knobRadius(root.merge)

                    anchors.fill: parent
                    scale: slide.dragging && root.animates ? 0.98 : 1
                    Behavior on scale {
                        enabled: root.animates
                        NumberAnimation {
                            duration: 120
                            easing: Metrics.motion.easeOut
                        }
                    }

                    // The shadows, as offset translucent shapes.
                    ContinuousRect {
                        x: 0
                        y: slide.dragging ? 1 : 3
                        width: parent.width
                        height: parent.height
                        radius: drawing.radius
                        color: Qt.rgba(0, 0, 0, (root.dark ? 0.6 : 0.28) * 0.5)
                    }
                    ContinuousRect {
                        y: 0.5
                        width: parent.width
                        height: parent.height
                        radius: drawing.radius
                        color: Qt.rgba(0, 0, 0, root.dark ? 0.35 : 0.14)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: drawing.radius
                        gradient: Gradient {
                            GradientStop {
                                position: 0
                                color: root.metal.top
                            }
                            GradientStop {
                                position: 0.5
                                color: root.metal.mid
                            }
                            GradientStop {
                                position: 1
                                color: root.metal.bottom
                            }
                        }
                    }
                    // The sheen sweeps across as the knob travels.
                    Rectangle {
                        id: sheen

                        readonly property real centre: AIConsent.sheenCentre(root.progress, slide.complete)
                        readonly property real peak: AIConsent.sheenPeak(root.dark, root.merge)

                        anchors.fill: parent
                        radius: drawing.radius
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop {
                                position: sheen.centre - 0.12
                                color: "transparent"
                            }
                            GradientStop {
                                position: sheen.centre
                                color: Qt.rgba(1, 1, 1, sheen.peak)
                            }
                            GradientStop {
                                position: sheen.centre + 0.12
                                color: "transparent"
                            }
                        }
                    }
                    // The rim: light above, dark below.
                    Item {
                        width: parent.width
                        height: parent.height / 2
                        clip: true

                        ContinuousRect {
                            width: drawing.width
                            height: drawing.height
                            radius: drawing.radius
                            color: "transparent"
                            borderWidth: Metrics.dim.hairline
                            borderColor: Qt.rgba(1, 1, 1, root.dark ? 0.55 : 0.95)
                        }
                    }
                    Item {
                        y: parent.height / 2
                        width: parent.width
                        height: parent.height / 2
                        clip: true

                        ContinuousRect {
                            y: -drawing.height / 2
                            width: drawing.width
                            height: drawing.height
                            radius: drawing.radius
                            color: "transparent"
                            borderWidth: Metrics.dim.hairline
                            borderColor: Qt.rgba(0, 0, 0, root.dark ? 0.55 : 0.28)
                        }
                    }
                    Repeater {
                        model: 2
                        delegate: Row {
                            id: chevrons

                            required property int index

                            anchors.centerIn: parent
                            anchors.verticalCenterOffset: index === 0 ? 1 : 0
                            spacing: -9
                            opacity: 1 - root.merge

                            IconView {
                                icon: "chevron_right"
                                size: 18
                                color: chevrons.index === 0 ? Qt.rgba(1, 1, 1, root.dark ? 0.35 : 0.9) : root.metal.glyph
                            }
                            IconView {
                                icon: "chevron_right"
                                size: 18
                                opacity: 0.55
                                color: chevrons.index === 0 ? Qt.rgba(1, 1, 1, root.dark ? 0.35 : 0.9) : root.metal.glyph
                            }
                        }
                    }
                    Text {
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: 1
                        text: qsTr("Allow")
                        textFormat: Text.PlainText
                        color: Qt.rgba(0, 0, 0, 0.3)
                        opacity: root.merge
                        font.pixelSize: 15
                        font.bold: true
                        Accessible.ignored: true
                    }
                    Text {
                        anchors.centerIn: parent
                        text: qsTr("Allow")
                        textFormat: Text.PlainText
                        color: "white"
                        opacity: root.merge
                        font.pixelSize: 15
                        font.bold: true
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
