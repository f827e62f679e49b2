pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import QtQuick.Templates as T
import Orvo.DesignSystem

// The square button that offers an update and follows its installation,
// over one update status (an updateStatusFace, which holds the model's
// AppUpdateStatus). Offered ("available"),
// it shows the download glyph with a waiting dot that swells and settles,
// a Tok.sel tile under the pointer, and a click reports `install()`. While
// busy it shows a ring whose arc spins, or grows from the top with a known
// download, over a thin bar while downloading; it cannot be clicked. Any
// other status shows the glyph, disabled, its status line as tooltip and
// name. The pulse and the spin start when their part is shown and only
// with motion allowed; with reduce motion or static motion the dot keeps
// its size, the arc rests at the top and nothing eases.
Item {
    id: root

    required property updateStatusFace status
    required property real size
    signal install()

    readonly property updateButtonFace look: StatusRules.updateButton(status)
    readonly property bool busy: look.content === "ring"
    readonly property bool motion: Environment.motionAllowed
    readonly property real ringWidth: StatusRules.updateRingWidth(size)
    readonly property bool tileShown: button.hovered && look.offered
    // The arc's length drawn and its rotation from the top, in degrees.
    readonly property real arcShown: arcLength
    readonly property real arcRotation: look.hasProgress ? 0 : spin
    property real arcLength: look.arcFraction
    property real spin: 0
    property real pulseScale: 1
    property bool spinning: false
    property bool pulsing: false
    readonly property alias button: button

    implicitWidth: size
    implicitHeight: size

    Behavior on arcLength {
        enabled: root.motion && root.look.hasProgress
        NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
    }

    function appearGlyph() {
        pulsing = glyph.visible && motion;
    }
    function appearRing() {
        spinning = ring.visible && motion;
    }

    SequentialAnimation {
        running: root.pulsing && root.motion
        loops: Animation.Infinite
        NumberAnimation {
            target: root; property: "pulseScale"; to: 1.18; duration: 1200
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: root; property: "pulseScale"; to: 1; duration: 1200
            easing.type: Easing.InOutQuad
        }
        onStopped: root.pulseScale = 1
    }
    NumberAnimation {
        target: root
        property: "spin"
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: root.spinning && root.motion
        onStopped: root.spin = 0
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && root.look.tooltip.length > 0
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: root.look.tooltip

    T.AbstractButton {
        id: button

        objectName: AccessibilityID.sidebarUpdate
        anchors.fill: parent
        enabled: root.look.offered
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        padding: 0
        Accessible.role: Accessible.Button
        Accessible.name: root.look.accessibleName
        Accessible.description: root.look.accessibleValue
        Accessible.onPressAction: if (button.enabled) button.clicked()
        onClicked: root.install()
        Keys.onReturnPressed: if (enabled) root.install()
        Keys.onEnterPressed: if (enabled) root.install()

        background: Item {
            ContinuousRect {
                objectName: AccessibilityID.updateButtonTile
                anchors.fill: parent
                radius: Metrics.radius.control
                color: root.tileShown ? Tok.sel : "transparent"
                Behavior on color {
                    enabled: root.motion
                    ColorAnimation { duration: 350; easing.type: Easing.OutCubic }
                }
            }
            FocusRing {
                anchors.fill: parent
                radius: Metrics.radius.control
                visible: button.visualFocus
            }
        }
    }

    // Above the button, which takes the pointer and the keys.
    Item {
        anchors.fill: parent

        Item {
            id: glyph
            objectName: AccessibilityID.updateButtonGlyph
            anchors.centerIn: parent
            width: icon.width
            height: icon.height
            visible: opacity > 0
            opacity: root.busy ? 0 : 1
            scale: root.busy ? 0.6 : 1
            onVisibleChanged: root.appearGlyph()
            Component.onCompleted: root.appearGlyph()
            Behavior on opacity {
                enabled: root.motion
                NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
            }
            Behavior on scale {
                enabled: root.motion
                NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
            }

            IconView {
                id: icon
                icon: "download"
                size: root.size * 0.66
                color: Tok.accentText
            }
            // At the drawn glyph's top-trailing corner (IconView draws
            // it a fifth smaller than its box), 3 right and 2 up.
            Rectangle {
                readonly property real inset: parent.width * 0.1
                objectName: AccessibilityID.updateButtonDot
                x: parent.width - inset - width + 3
                y: inset - 2
                width: 7
                height: width
                radius: width / 2
                color: Tok.accent
                border.width: 1.5
                border.color: Tok.fill
                scale: root.pulseScale
            }
        }

        Item {
            id: ring
            objectName: AccessibilityID.updateButtonRing
            anchors.fill: parent
            anchors.margins: root.size * 0.2
            visible: opacity > 0
            opacity: root.busy ? 1 : 0
            scale: root.busy ? 1 : 0.6
            onVisibleChanged: root.appearRing()
            Component.onCompleted: root.appearRing()
            Behavior on opacity {
                enabled: root.motion
                NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
            }
            Behavior on scale {
                enabled: root.motion
                NumberAnimation { duration: 350; easing.type: Easing.OutCubic }
            }

            Shape {
                anchors.fill: parent
                antialiasing: true
                ShapePath {
                    strokeColor: Tok.accentSoft
                    strokeWidth: root.ringWidth
                    fillColor: "transparent"
                    capStyle: ShapePath.FlatCap
                    PathAngleArc {
                        centerX: ring.width / 2
                        centerY: ring.height / 2
                        radiusX: Math.max(0, (ring.width - root.ringWidth) / 2)
                        radiusY: Math.max(0, (ring.height - root.ringWidth) / 2)
                        startAngle: 0
                        sweepAngle: 360
                    }
                }
            }
            Shape {
                objectName: AccessibilityID.updateButtonArc
                anchors.fill: parent
                antialiasing: true
                rotation: root.arcRotation
                ShapePath {
                    strokeColor: Tok.accent
                    strokeWidth: root.ringWidth
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: ring.width / 2
                        centerY: ring.height / 2
                        radiusX: Math.max(0, (ring.width - root.ringWidth) / 2)
                        radiusY: Math.max(0, (ring.height - root.ringWidth) / 2)
                        startAngle: -90
                        sweepAngle: 360 * Math.min(1, root.arcLength)
                    }
                }
            }
        }

        Item {
            objectName: AccessibilityID.updateButtonBar
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height + root.size * 0.08
            width: root.size * 0.9
            height: 3
            visible: root.look.bar !== "none"

            MadeWhile {
                when: root.look.bar === "determinate"
                ProgressBar {
                    anchors.fill: parent
                    fraction: root.look.progress
                    label: qsTr("App update download")
                }
            }
            MadeWhile {
                when: root.look.bar === "indeterminate"
                IndeterminateBar {
                    anchors.fill: parent
                    label: qsTr("App update download")
                }
            }
        }
    }
}
