pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The meeting's header under the toolbar: the place of the title in a tall
// window, the facts (when, duration, people, template, workspace, AI
// access, the transcript's progress, tags) and the tab strip. Below a tall
// window the tabs share their row with as many facts as fit.
Item {
    id: header

    required property MeetingDetailModel detail
    required property string meetingID
    // An AppEnums.DetailTab.
    required property int tab
    required property bool oneRowHeader
    // The height of the title row that sits in `titleSlot`.
    property real titleHeight: 0
    readonly property alias titleSlot: tallTitleSlot

    readonly property bool compact: !header.detail.wide
    readonly property real sidePadding: compact ? 16 : 24
    // One row: the tabs, then as many facts as fit beside them
    // (the rest stay out of that row); in a narrow window the
    // facts keep a row of their own under the tabs.
    readonly property bool factsBesideTabs: header.oneRowHeader
        && headerColumn.width - tabs.implicitWidth - headerColumn.columnSpacing >= 220
    implicitHeight: headerColumn.implicitHeight + headerColumn.y
                    + (header.oneRowHeader ? Metrics.space.s
                       : header.compact ? Metrics.space.group : Metrics.space.m)

    GridLayout {
        id: headerColumn
        x: header.sidePadding
        y: header.oneRowHeader ? 0 : Metrics.space.xxs
        width: header.width - header.sidePadding * 2
        columns: 2
        rowSpacing: Metrics.space.s
        columnSpacing: Metrics.space.l

        Item {
            id: tallTitleSlot
            visible: !header.oneRowHeader
            Layout.row: 0
            Layout.column: 0
            Layout.columnSpan: 2
            Layout.fillWidth: true
            implicitHeight: header.titleHeight
        }

        FlowRow {
            id: facts
            Layout.row: header.factsBesideTabs ? 2 : 1
            Layout.column: header.factsBesideTabs ? 1 : 0
            Layout.columnSpan: header.factsBesideTabs ? 1 : 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredHeight: header.factsBesideTabs ? 28 : implicitHeight
            clip: header.factsBesideTabs
            spacing: Metrics.space.group
            lineSpacing: Metrics.space.snug

            DetailFact {
                Text {
                    text: header.detail.whenText
                    textFormat: Text.PlainText
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }
            }
            DetailFact {
                Text {
                    text: "·"
                    textFormat: Text.PlainText
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                    Accessible.ignored: true
                }
            }
            DetailFact {
                Text {
                    text: header.detail.durationText
                    textFormat: Text.PlainText
                    color: Tok.t2
                    font: Type.mono(12)
                }
            }
            DetailFact {
                Text {
                    text: "·"
                    textFormat: Text.PlainText
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                    Accessible.ignored: true
                }
            }
            DetailFact {
                visible: header.detail.meeting.people.length > 0
                AvatarStack {
                    people: header.detail.meeting.people
                    max: 4
                    size: 20
                    outline: Tok.win
                    avatarSpacing: -2
                }
            }
            DetailFact {
                TemplatePill {
                    text: header.detail.meeting.templateName
                    tint: Tok.t1
                }
            }
            // Left out for a meeting the store does not know.
            DetailFact {
                visible: header.detail.found

                MadeWhile {
                    when: header.detail.found

                    FolderMenuChip {
                        objectName: AccessibilityID.detailFolder
                        current: header.detail.folderID
                        offersNewFolder: true
                        onChoose: folderID => header.detail.moveTo(folderID)
                        onNewFolder: header.detail.newFolder()
                    }
                }
            }
            DetailFact {
                AIStatusButton {
                    targetKind: AIAccessArea.Meeting
                    targetID: header.meetingID
                    identifier: AccessibilityID.meetingAIAccess
                }
            }
            // A meeting recorded without its speech models, while
            // its transcript is made from its audio.
            DetailFact {
                visible: header.detail.transcriptWaiting

                Row {
                    objectName: AccessibilityID.detailTranscriptProgress
                    spacing: Metrics.space.snug
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: header.detail.transcriptStatus

                    ProgressBar {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 72
                        height: 4
                        fraction: header.detail.transcriptFraction
                        label: header.detail.transcriptStatus
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: header.detail.transcriptStatus
                        textFormat: Text.PlainText
                        color: Tok.t2
                        Styled.textStyle: Type.Secondary
                    }
                }
            }
            Repeater {
                model: header.detail.meeting.tags
                DetailFact {
                    id: tagFact
                    required property string modelData
                    TagView {
                        text: "#" + tagFact.modelData
                        size: 11
                        tint: Tok.t2
                    }
                }
            }
        }

        SegmentedControl {
            id: tabs
            objectName: AccessibilityID.detailTabs
            Layout.row: 2
            Layout.column: 0
            Layout.columnSpan: header.factsBesideTabs ? 1 : 2
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            Layout.topMargin: header.oneRowHeader ? 0 : Metrics.space.xs
            options: header.detail.tabOptions
            // As a script array: the control takes its ids from one, and the
            // model's list read through a typed property comes as a sequence.
            segmentIDs: Array.from(header.detail.tabIDs)
            selection: header.tab
            segmentHeight: 24
            fontSize: 12.5
            paddingX: Metrics.space.m
            radius: Metrics.radius.frame
            onSelected: index => {
                header.detail.selectTab(index);
                tabs.selection = Qt.binding(() => header.tab);
            }
        }
    }
    Hairline {
        edge: Qt.BottomEdge
        color: Tok.border
    }
}
