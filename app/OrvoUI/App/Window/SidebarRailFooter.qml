pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.App

// The sidebar rail's foot: the speech models' readiness as a dot of its
// tone, the update offer and Settings.
ColumnLayout {
    id: footer

    // Settings asked for by its button.
    signal settingsRequested()

    function toneColor(tone: string): color {
        switch (tone) {
        case "ready":
            return Tok.local;
        case "working":
            return Tok.info;
        case "problem":
            return Tok.warn;
        default:
            return Tok.t3;
        }
    }

    spacing: Metrics.space.group

    Rectangle {
        objectName: AccessibilityID.sidebarReadiness
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Metrics.space.group
        // Its size for the layout, which may otherwise lay it out at none.
        implicitWidth: 8
        implicitHeight: implicitWidth
        radius: implicitWidth / 2
        color: footer.toneColor(AppBridge.statusCard.readinessTone)
        // A screen reader has no reading of an indicator: it says the
        // readiness the dot stands for as text.
        Accessible.role: Accessible.StaticText
        Accessible.name: AppBridge.statusCard.readinessText
        ToolTip.visible: readinessHover.hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: AppBridge.statusCard.readinessText

        HoverHandler {
            id: readinessHover
        }
    }
    MadeWhile {
        when: AppBridge.statusCard.updateShown
        delegate: UpdateButton {
            Layout.alignment: Qt.AlignHCenter
            status: AppBridge.statusCard.updateStatus
            size: 28
            onInstall: AppBridge.statusCard.installUpdate()
        }
    }
    IconButton {
        objectName: AccessibilityID.sidebarSettings
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: Metrics.space.m
        iconName: "settings"
        size: 20
        color: Tok.t2
        frame: 34
        help: CommandKeys.hint(qsTr("Settings"), "settings")
        onActivated: footer.settingsRequested()
    }
}
