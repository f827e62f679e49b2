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

    spacing: 7
    Accessible.ignored: true

    WindowControls {
        id: controls
    }

    Repeater {
        model: [
            { name: AccessibilityID.windowClose, color: Tok.trafficRed, idle: Tok.trafficRed,
              help: qsTr("Close"), act: "close" },
            { name: AccessibilityID.windowMinimise, color: Tok.trafficYellow,
              idle: root.inactiveGrey, help: qsTr("Minimize"), act: "minimise" },
            { name: AccessibilityID.windowZoom, color: Tok.trafficGreen, idle: root.inactiveGrey,
              help: qsTr("Zoom"), act: "zoom" }
        ]

        delegate: Item {
            id: dotSlot

            required property var modelData

            width: 12
            height: 12
            Accessible.ignored: true

            Rectangle {
                anchors.fill: parent
                radius: 6
                visible: root.inactive
                color: dotSlot.modelData.idle
            }
            T.AbstractButton {
                id: dot

                objectName: dotSlot.modelData.name
                anchors.fill: parent
                visible: !root.inactive
                enabled: !root.inactive
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                padding: 0
                Accessible.ignored: true
                ToolTip.visible: hovered
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: dotSlot.modelData.help
                onClicked: {
                    if (dotSlot.modelData.act === "close")
                        controls.close();
                    else if (dotSlot.modelData.act === "minimise")
                        controls.minimise();
                    else
                        controls.toggleZoom();
                }

                background: Rectangle {
                    radius: 6
                    color: dotSlot.modelData.color
                }
            }
        }
    }
}
