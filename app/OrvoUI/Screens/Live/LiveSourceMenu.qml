import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The live toolbar's audio sources: the microphone icon with the summary
// from l up, and a popover whose two rows switch the microphone ("Me") and
// the system audio ("Others"). The last source that is on stays on; the
// popover stays open after a click.
ToolbarPopover {
    id: root

    // The live screen's model, whose menus' presenter the three menus
    // share.
    required property LiveScreenModel live
    readonly property LiveMenusModel presenter: root.live.menus
    property bool open: false

    objectName: AccessibilityID.liveSources
    bordered: false
    popoverWidth: 240
    isPresented: root.open
    onPresentedChangeRequested: (presented) => root.open = presented
    leftPadding: Metrics.space.snug
    rightPadding: Metrics.space.xs
    implicitHeight: Metrics.dim.compactControl
    ToolTip.visible: hovered && !root.open
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Audio sources")
    Accessible.name: root.presenter.sourceAccessibleName
    Accessible.description: root.presenter.sourceSummary

    // Borderless, so the kit draws no ring; keyboard focus still shows.
    background: Item {
        FocusRing {
            anchors.fill: parent
            radius: height / 2
            visible: root.visualFocus
        }
    }

    // The width the toolbar's row follows, as the screen reads it: a
    // loaded slot has no layout of its own until it is placed.
    Binding {
        target: root.presenter
        property: "windowWidth"
        value: root.live.contentWidth
        restoreMode: Binding.RestoreNone
    }

    component SourceRow: PopoverRow {
        id: sourceRow
        required property bool on
        objectName: AccessibilityID.liveSource(sourceRow.title)
        selected: sourceRow.on
        Accessible.name: sourceRow.title
        Accessible.description: sourceRow.on ? qsTr("On") : qsTr("Off")

        PopoverSwitch {
            isOn: sourceRow.on
        }
    }

    label: Row {
        spacing: Metrics.space.xs
        height: Metrics.dim.compactControl

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "mic"
            size: 15
            color: Tok.t2
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.presenter.wide
            text: root.presenter.sourceSummary
            textFormat: Text.PlainText
            maximumLineCount: 1
            color: Tok.t1
            font: ComponentRules.font(false, Type.size(Type.Secondary) * Environment.uiScale, Font.Normal)
        }
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "expand_more"
            size: 14
            color: Tok.t3
        }
    }

    PopoverSectionTitle {
        title: qsTr("Audio sources")
    }
    SourceRow {
        iconName: "mic"
        title: qsTr("Microphone")
        detail: qsTr("Me")
        on: root.presenter.microphoneOn
        onActivated: root.presenter.toggleSource("me")
    }
    SourceRow {
        iconName: "volume_up"
        title: qsTr("System audio")
        detail: qsTr("Others")
        on: root.presenter.systemAudioOn
        onActivated: root.presenter.toggleSource("others")
    }
}
