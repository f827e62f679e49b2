import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The live toolbar's context: the folder icon, "Context" from l up and the
// count of the recording's context items (none for 0), opening the meeting
// context panel in a popover.
ToolbarPopover {
    id: root

    // The live screen's model, whose menus' presenter the three menus
    // share.
    required property LiveScreenModel live
    readonly property LiveMenusModel presenter: root.live.menus
    property bool open: false

    objectName: AccessibilityID.liveContext
    bordered: false
    popoverWidth: 360
    isPresented: root.open
    onPresentedChangeRequested: (presented) => root.open = presented
    leftPadding: Metrics.space.snug
    rightPadding: Metrics.space.snug
    implicitHeight: Metrics.dim.compactControl
    ToolTip.visible: hovered && !root.open
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Context: files, folders and notes for this meeting")
    Accessible.name: qsTr("Context")
    Accessible.description: root.presenter.contextCount > 0 ? String(root.presenter.contextCount) : ""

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

    label: Row {
        spacing: Metrics.space.xs
        height: Metrics.dim.compactControl

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "folder_open"
            size: 15
            color: Tok.t2
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.presenter.wide
            text: qsTr("Context")
            textFormat: Text.PlainText
            color: Tok.t1
            Styled.textStyle: Type.Control
        }
        CountBadge {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.presenter.contextCount > 0
            text: String(root.presenter.contextCount)
            size: 15
        }
    }

    // The panel lays out its own width; the popover's 6 points and these
    // 6 make its 12 points of padding.
    Item {
        width: parent ? parent.width : 0
        implicitHeight: panelLoader.implicitHeight + panelLoader.y * 2

        Loader {
            id: panelLoader
            x: 6
            y: 6
            width: parent.width - x * 2
            active: root.open
            // By file, so that the panel is made with its presenter.
            Component.onCompleted: panelLoader.setSource("../Context/MeetingContextPanel.qml", {
                presenter: root.live.context
            })
        }
    }
}
