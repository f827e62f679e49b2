import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// A meeting's star: it takes its own clicks (the row under it never sees
// them) and toggles the stored flag; its colour and texts follow the
// meeting it is given, so they change when the library delivers the
// updated meeting. It never takes the focus: the row it is on keeps the
// keys (Return opens the meeting), and the row's menu stars it from the
// keyboard. A screen reader hears what a press does to which meeting.
T.AbstractButton {
    id: root

    required property meetingEntry meeting
    // The row's, which stars it.
    required property MeetingEntries entries

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitWidth: Metrics.dim.hitTarget
    implicitHeight: Metrics.dim.hitTarget
    padding: 0
    onClicked: root.entries.toggleStar(root.meeting.id)
    Accessible.role: Accessible.Button
    Accessible.name: root.meeting.starred ? qsTr("Unstar %1").arg(root.meeting.title)
                                          : qsTr("Star %1").arg(root.meeting.title)
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    ToolTip.visible: hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: root.meeting.starred ? qsTr("Unstar") : qsTr("Star")

    contentItem: Item {
        IconView {
            anchors.centerIn: parent
            icon: "star"
            size: 16
            color: root.meeting.starred ? Tok.warn : Tok.t3
        }
    }
}
