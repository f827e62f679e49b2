pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// The meeting list beside the detail in the widest class: its title over
// the meetings by workspace, each group opening and closing under its
// header, the shown meeting's row marked; a row opens its meeting.
Rectangle {
    id: list

    required property MeetingDetailModel detail
    // The meeting shown, whose row is marked.
    required property string meetingID

    objectName: AccessibilityID.detailList
    color: Tok.win

    Hairline {
        edge: Qt.RightEdge
        color: Tok.border
    }
    Text {
        id: listTitle
        objectName: AccessibilityID.detailListTitle
        x: Metrics.space.l
        width: parent.width - x * 2
        height: Metrics.dim.toolbar
        verticalAlignment: Text.AlignVCenter
        text: list.detail.listTitle
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        color: Tok.t1
        Styled.textStyle: Type.Headline
    }
    Flickable {
        id: listScroll
        y: Metrics.dim.toolbar
        width: parent.width - Metrics.dim.hairline
        height: parent.height - Metrics.dim.toolbar
        contentHeight: listRows.implicitHeight + Metrics.space.s
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        Column {
            id: listRows
            x: Metrics.space.s
            width: listScroll.width - x * 2
            spacing: Metrics.space.xxs
            // A group opening or closing eases the rows below it
            // into place; at once under reduced motion.
            move: Environment.motionAllowed ? groupMotion : null

            Transition {
                id: groupMotion
                NumberAnimation {
                    properties: "y"
                    duration: Metrics.motion.fastDuration
                    easing.type: Easing.OutQuad
                }
            }

            Repeater {
                model: list.detail.rows

                Column {
                    id: listEntry
                    required property string key
                    required property bool isGroup
                    required property string groupKey
                    required property string folderID
                    required property int count
                    required property bool expanded
                    required property string meetingID
                    required property string title
                    required property string meta
                    width: listRows.width

                    MadeWhile {
                        when: listEntry.isGroup

                        MeetingListGroupHeader {
                            width: listEntry.width
                            folderID: listEntry.folderID
                            folders: list.detail.folders
                            count: listEntry.count
                            expanded: listEntry.expanded
                            onToggle: list.detail.toggleGroup(listEntry.groupKey)
                        }
                    }
                    MadeWhile {
                        when: !listEntry.isGroup

                        T.AbstractButton {
                            id: rowButton
                            objectName: AccessibilityID.detailListMeeting(listEntry.meetingID)
                            readonly property bool current: listEntry.meetingID === list.meetingID
                            width: listEntry.width
                            implicitWidth: implicitContentWidth + leftPadding + rightPadding
                            implicitHeight: implicitContentHeight + topPadding + bottomPadding
                            hoverEnabled: true
                            focusPolicy: Qt.TabFocus
                            leftPadding: Metrics.space.group
                            rightPadding: Metrics.space.group
                            topPadding: Metrics.space.s
                            bottomPadding: Metrics.space.s
                            onClicked: list.detail.openMeeting(listEntry.meetingID)
                            Keys.onReturnPressed: list.detail.openMeeting(listEntry.meetingID)
                            Keys.onEnterPressed: list.detail.openMeeting(listEntry.meetingID)
                            Accessible.role: Accessible.Button
                            Accessible.name: listEntry.title
                            Accessible.description: listEntry.meta
                            // Qt 6.4 runs no press action of a button: it takes a click's path.
                            Accessible.onPressAction: if (rowButton.enabled) rowButton.clicked()

                            contentItem: Column {
                                spacing: Metrics.space.xxs

                                Text {
                                    width: parent.width
                                    text: listEntry.title
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font: Type.ui(Type.size(Type.Control), Font.DemiBold)
                                    color: Tok.t1
                                    Accessible.ignored: true
                                }
                                Text {
                                    width: parent.width
                                    text: listEntry.meta
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: Tok.t2
                                    Styled.textStyle: Type.Meta
                                    Accessible.ignored: true
                                }
                            }
                            background: FocusedFill {
                                radius: Metrics.radius.frame
                                color: rowButton.current ? Tok.sel : "transparent"
                                focused: rowButton.visualFocus
                            }
                        }
                    }
                }
            }
        }
    }
}
