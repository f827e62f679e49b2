import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// The header of one workspace's group in the detail screen's meeting
// list: the workspace's name and count, a click expanding or collapsing
// the group (the host keeps that state and animates it), and a drop target
// that moves dragged meetings into the workspace, or out of every one for
// the unfiled group. Only the private meeting drag of this process is
// taken; each dragged meeting goes to the library in the drag's order.
Item {
    id: root

    // The workspace; "" is the group of the meetings in none.
    property string folderID: ""
    property int count: 0
    property bool expanded: true
    // The screen's, which names the workspace and files the meetings
    // dropped here.
    required property FolderLookup folders
    signal toggle()

    property bool targeted: false
    readonly property bool unfiled: root.folderID === ""
    readonly property string title: root.folders.revision >= 0
                                    ? root.folders.displayNameOf(root.folderID) : ""
    readonly property string spokenName: qsTr("%1, %2 meeting%3").arg(root.title).arg(root.count)
                                           .arg(root.count === 1 ? "" : "s")
    readonly property string accessibleValue: root.expanded ? qsTr("Expanded") : qsTr("Collapsed")
    readonly property string help: (root.expanded ? qsTr("Collapse %1") : qsTr("Expand %1")).arg(root.title)
    readonly property alias button: button
    readonly property alias chevron: chevron
    readonly property alias drop: drop

    implicitWidth: 200
    implicitHeight: button.y + button.height

    MoveDrop {
        id: drop
        anchors.fill: parent
        accepts: true
        onTargeted: on => root.targeted = on
        onPerform: texts => {
            for (const text of texts)
                root.folders.dropMeetingInto(root.folderID, text);
        }
    }

    T.AbstractButton {
        id: button
        objectName: AccessibilityID.detailListGroup(root.unfiled ? "unfiled" : root.folderID)
        y: Metrics.space.snug
        width: root.width
        height: Metrics.dim.sidebarRow
        leftPadding: Metrics.space.snug
        rightPadding: Metrics.space.snug
        topPadding: 0
        bottomPadding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        onClicked: root.toggle()
        Keys.onReturnPressed: root.toggle()
        Keys.onEnterPressed: root.toggle()
        Accessible.role: Accessible.Button
        Accessible.name: root.spokenName
        Accessible.description: root.accessibleValue
        // Qt 6.4 runs no press action of a button: it takes a click's path.
        Accessible.onPressAction: if (button.enabled) button.clicked()
        ToolTip.visible: hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: root.help

        Row {
            id: labelRow
            x: button.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            spacing: Metrics.space.tight

            IconView {
                id: chevron
                anchors.verticalCenter: parent.verticalCenter
                icon: "chevron_right"
                size: 11
                color: Tok.t3
                rotation: root.expanded ? 90 : 0
                Behavior on rotation {
                    enabled: Environment.motionAllowed
                    NumberAnimation {
                        duration: Metrics.motion.fastDuration
                        easing.type: Easing.OutQuad
                    }
                }
            }
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: root.unfiled ? "inbox" : "folder"
                size: 13
                color: root.targeted ? Tok.accent : Tok.t2
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, button.availableWidth - x - countText.implicitWidth
                                                           - labelRow.spacing))
                text: root.title
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Styled.textStyle: Type.Label
                color: Tok.t1
                Accessible.ignored: true
            }
            Text {
                id: countText
                anchors.verticalCenter: parent.verticalCenter
                text: String(root.count)
                textFormat: Text.PlainText
                Styled.textStyle: Type.Footnote
                color: Tok.t3
                Accessible.ignored: true
            }
        }
        background: FocusedFill {
            radius: Metrics.radius.control
            color: root.targeted ? Tok.sel : "transparent"
            focused: button.visualFocus
        }
    }
}
