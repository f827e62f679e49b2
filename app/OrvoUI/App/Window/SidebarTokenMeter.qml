import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.App

// The week's tokens in the sidebar's status card: what is left, the bar of
// the remaining share and when the count starts again, redrawn each minute.
// One accessible element; a click asks for Settings.
ColumnLayout {
    id: meter

    // A click on the meter asks for Settings.
    signal settingsRequested()

    objectName: AccessibilityID.sidebarTokenUsage
    spacing: Metrics.space.xs
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Tokens left")
    Accessible.description: ticker.now >= 0 && AppBridge.statusCard.meterShown
                            ? AppBridge.statusCard.meterAccessibleValue() : ""
    ToolTip.visible: meterHover.hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: AppBridge.statusCard.meterHelp
    onVisibleChanged: if (visible) ticker.start = ticker.now

    AlignedTicker {
        id: ticker
        interval: 60
        running: meter.visible
    }
    HoverHandler {
        id: meterHover
    }
    TapHandler {
        onTapped: meter.settingsRequested()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Metrics.space.snug
        Accessible.ignored: true

        Text {
            text: qsTr("Tokens")
            textFormat: Text.PlainText
            color: Tok.t2
            Styled.typeStyle: Type.Label
        }
        Item {
            Layout.fillWidth: true
        }
        Text {
            objectName: AccessibilityID.sidebarTokensLeft
            text: AppBridge.statusCard.tokensLeft
            textFormat: Text.PlainText
            color: AppBridge.statusCard.tokensLeftDanger ? Tok.danger : Tok.t2
            font: Type.mono(10.5 * Environment.uiScale, Font.Medium)
        }
    }
    Item {
        id: bar

        Layout.fillWidth: true
        Layout.preferredHeight: 4
        Accessible.ignored: true

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Tok.border
        }
        Rectangle {
            objectName: AccessibilityID.sidebarTokenFill
            // Read through meterShown, so the width follows the figures.
            width: AppBridge.statusCard.meterShown ? AppBridge.statusCard.fillWidth(bar.width) : 0
            height: bar.height
            radius: height / 2
            color: Tok[AppBridge.statusCard.fillTone]
        }
    }
    Text {
        objectName: AccessibilityID.sidebarTokenReset
        Layout.fillWidth: true
        text: ticker.now >= 0 && AppBridge.statusCard.meterShown ? AppBridge.statusCard.resetLine() : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Tok.t3
        Styled.typeStyle: Type.Footnote
        Accessible.ignored: true
    }
}
