import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem

// The main window's own close, minimise and zoom dots, acting through the
// engine's window actions. `inactive` dots are plain circles that do
// nothing: red, then two neutral greys. Hidden from accessibility, as the
// window manager offers the same actions.
Row {
    id: root

    property bool inactive: false

    // White at 8 % in light and dark alike.
    readonly property color inactiveGrey: Qt.rgba(1, 1, 1, 0.08)

    component Dot: Item {
        id: slot

        property string buttonName
        property color activeColor
        property color idleColor
        property string help
        property bool inactive: false
        signal activated()

        width: 12
        height: width
        Accessible.ignored: true

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            visible: slot.inactive
            color: slot.idleColor
        }
        // no press action: hidden from accessibility, as the dot is.
        T.AbstractButton {
            id: dot

            objectName: slot.buttonName
            anchors.fill: parent
            visible: !slot.inactive
            enabled: !slot.inactive
            focusPolicy: Qt.NoFocus
            hoverEnabled: true
            padding: 0
            Accessible.ignored: true
            ToolTip.visible: hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: slot.help
            onClicked: slot.activated()

            background: Rectangle {
                radius: Metrics.radius.control
                color: slot.activeColor
            }
        }
    }

    spacing: 7
    Accessible.ignored: true

    WindowControls {
        id: controls
    }

    Dot {
        buttonName: AccessibilityID.windowClose
        activeColor: Tok.trafficRed
        idleColor: Tok.trafficRed
        help: qsTr("Close")
        inactive: root.inactive
        onActivated: controls.close()
    }
    Dot {
        buttonName: AccessibilityID.windowMinimise
        activeColor: Tok.trafficYellow
        idleColor: root.inactiveGrey
        help: qsTr("Minimize")
        inactive: root.inactive
        onActivated: controls.minimise()
    }
    Dot {
        buttonName: AccessibilityID.windowZoom
        activeColor: Tok.trafficGreen
        idleColor: root.inactiveGrey
        help: qsTr("Maximise")
        inactive: root.inactive
        onActivated: controls.toggleZoom()
    }
}
