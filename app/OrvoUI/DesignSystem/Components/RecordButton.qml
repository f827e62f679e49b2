import QtQuick
import Orvo.DesignSystem

// The record button: a primary styled button with a white dot (a spinner
// while loading) before its title, and a soft shadow when large. While
// loading it is disabled, so it draws at 0.4 and ignores clicks.
Item {
    id: root

    required property string title
    property bool large: false
    property bool loading: false
    // Spoken with the title; the caller shows it as the tooltip.
    property string help: ""
    signal activated()

    readonly property recordMetricsFace metrics: ControlRules.recordMetrics(large,
                                                                             Environment.uiScale)
    readonly property alias button: button
    readonly property alias dot: dot
    readonly property alias spinner: spinner

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    activeFocusOnTab: false

    // One point down with a point of blur, fading with the button.
    Item {
        width: button.width
        height: button.height
        visible: root.metrics.shadow > 0
        opacity: button.opacity
        ShadowImage {
            look: ShadowImages.drop(button.radius * button.uiScale, root.metrics.shadow, 1, 1)
        }
    }
    OrvoButton {
        id: button
        kind: "primary"
        text: root.title
        styleHeight: root.metrics.height / Environment.uiScale
        paddingX: root.metrics.paddingX / Environment.uiScale
        fontSize: root.metrics.fontSize / Environment.uiScale
        fontWeight: Font.DemiBold
        radius: root.metrics.radius / Environment.uiScale
        enabled: !root.loading
        leadingSpacing: root.metrics.spacing
        leading: Item {
            width: root.loading ? spinner.width : root.metrics.dot
            height: root.loading ? spinner.height : root.metrics.dot

            Rectangle {
                id: dot
                anchors.fill: parent
                visible: !root.loading
                radius: width / 2
                color: "white"
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: width / 2
                    color: "transparent"
                    border.width: 3
                    border.color: Qt.rgba(1, 1, 1, root.metrics.halo)
                }
            }
            Spinner {
                id: spinner
                visible: root.loading
                size: root.metrics.spinner
                color: "white"
            }
        }
        onActivated: root.activated()
        Accessible.name: root.title
        Accessible.description: root.help
    }
}
