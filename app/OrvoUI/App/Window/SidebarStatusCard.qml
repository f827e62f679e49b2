pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App

// The full sidebar's foot: the speech models' readiness (opens Settings),
// the week's tokens while signed in with figures, and the update offer
// beside Settings. While it is shown the status card model keeps the usage
// fresh.
Item {
    id: card

    // Settings asked for, by the readiness line or the button.
    signal settingsRequested()

    // How far the card stands in from the column's sides and foot, and
    // its content from the card's edges.
    readonly property real inset: Metrics.space.group

    implicitHeight: cardFill.implicitHeight + cardFill.y + card.inset

    ContinuousRect {
        id: cardFill

        x: card.inset
        y: Metrics.space.s
        width: card.width - card.inset * 2
        implicitHeight: cardColumn.implicitHeight + card.inset * 2
        height: implicitHeight
        radius: Metrics.radius.banner
        color: Tok.fill

        ColumnLayout {
            id: cardColumn

            x: card.inset
            y: card.inset
            width: cardFill.width - card.inset * 2
            spacing: Metrics.space.s

            T.AbstractButton {
                id: modelStatus

                objectName: AccessibilityID.sidebarModelStatus
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                Layout.fillWidth: true
                padding: 0
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                onClicked: card.settingsRequested()
                Keys.onReturnPressed: card.settingsRequested()
                Keys.onEnterPressed: card.settingsRequested()
                Accessible.role: Accessible.Button
                Accessible.name: AppBridge.statusCard.readinessText
                Accessible.description: AppBridge.statusCard.modelHelp
                // Qt 6.4 runs no press action of a button: it takes a click's path.
                Accessible.onPressAction: if (modelStatus.enabled) modelStatus.clicked()
                ToolTip.visible: modelStatus.hovered && AppBridge.statusCard.modelHelp.length > 0
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: AppBridge.statusCard.modelHelp

                contentItem: RowLayout {
                    spacing: 7

                    ReadinessBadge {
                        Layout.fillWidth: true
                        text: AppBridge.statusCard.readinessText
                        tone: AppBridge.statusCard.readinessTone
                    }
                    Text {
                        objectName: AccessibilityID.sidebarModelSize
                        visible: text.length > 0
                        text: AppBridge.statusCard.modelSize
                        textFormat: Text.PlainText
                        color: Tok.t3
                        font: Type.mono(10.5 * Environment.uiScale, Font.Medium)
                    }
                }
                background: FocusRing {
                    radius: Metrics.radius.control
                    visible: modelStatus.visualFocus
                }
            }

            SidebarTokenMeter {
                visible: AppBridge.statusCard.meterShown
                onSettingsRequested: card.settingsRequested()
                Layout.fillWidth: true
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.snug

                MadeWhile {
                    when: AppBridge.statusCard.updateShown
                    delegate: UpdateButton {
                        status: AppBridge.statusCard.updateStatus
                        size: 24
                        onInstall: AppBridge.statusCard.installUpdate()
                    }
                }
                OrvoButton {
                    objectName: AccessibilityID.sidebarSettings
                    Layout.fillWidth: true
                    text: qsTr("Settings")
                    kind: "secondary"
                    styleHeight: 32
                    paddingX: Metrics.space.m
                    fontSize: Type.size(Type.Body)
                    fontWeight: Font.Normal
                    radius: 8
                    leading: IconView {
                        icon: "settings"
                        size: 14
                        color: Tok.t1
                    }
                    leadingSpacing: Metrics.space.snug
                    ToolTip.visible: hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: qsTr("Settings")
                    onActivated: card.settingsRequested()
                }
            }
        }
    }
}
