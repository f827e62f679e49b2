pragma ComponentBehavior: Bound
import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The meeting's facts in the header's flow: when, duration, people,
// template, workspace, AI access, the transcript's progress and tags. On
// one line (`oneLine`) a fact that the width pushes to a later line is cut
// from it, kept out of the keys and of assistive tools, and `overflows`
// says that some are: the header then offers them all in a popover.
FlowRow {
    id: row

    required property MeetingDetailModel detail
    required property string meetingID
    property bool oneLine: false
    // The height of one line of facts, a control's.
    readonly property real lineHeight: 28
    // Some fact sits below the first line.
    readonly property bool overflows: row.oneLine && row.implicitHeight > row.lineHeight + 1

    spacing: Metrics.space.group
    lineSpacing: Metrics.space.snug

    DetailFact {
        cutsPastLine: row.oneLine
        // Plain text is not in the accessibility tree: the date and the
        // length are named, or a screen reader meets nameless fillers.
        Text {
            text: row.detail.whenText
            textFormat: Text.PlainText
            color: Tok.t2
            Styled.textStyle: Type.Secondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    DetailFact {
        cutsPastLine: row.oneLine
        Text {
            text: "·"
            textFormat: Text.PlainText
            color: Tok.t2
            Styled.textStyle: Type.Secondary
            Accessible.ignored: true
        }
    }
    DetailFact {
        cutsPastLine: row.oneLine
        Text {
            text: row.detail.durationText
            textFormat: Text.PlainText
            color: Tok.t2
            font: Type.mono(Type.size(Type.Secondary))
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    DetailFact {
        cutsPastLine: row.oneLine
        Text {
            text: "·"
            textFormat: Text.PlainText
            color: Tok.t2
            Styled.textStyle: Type.Secondary
            Accessible.ignored: true
        }
    }
    DetailFact {
        cutsPastLine: row.oneLine
        visible: row.detail.meeting.people.length > 0
        AvatarStack {
            people: row.detail.meeting.people
            max: 4
            size: 20
            outline: Tok.win
            avatarSpacing: -2
        }
    }
    DetailFact {
        cutsPastLine: row.oneLine
        TemplatePill {
            text: row.detail.meeting.templateName
            tint: Tok.t1
        }
    }
    // Left out for a meeting the store does not know.
    DetailFact {
        cutsPastLine: row.oneLine
        visible: row.detail.found

        MadeWhile {
            when: row.detail.found

            FolderMenuChip {
                objectName: AccessibilityID.detailFolder
                current: row.detail.folderID
                folders: row.detail.folders
                offersNewFolder: true
                onChoose: folderID => row.detail.moveTo(folderID)
                onNewFolder: row.detail.newFolder()
            }
        }
    }
    DetailFact {
        cutsPastLine: row.oneLine
        AIStatusButton {
            presenter: row.detail.access
            targetKind: AIAccessArea.Meeting
            targetID: row.meetingID
            identifier: AccessibilityID.meetingAIAccess
        }
    }
    // A meeting recorded without its speech models, while
    // its transcript is made from its audio.
    DetailFact {
        cutsPastLine: row.oneLine
        visible: row.detail.transcriptWaiting

        Row {
            objectName: AccessibilityID.detailTranscriptProgress
            spacing: Metrics.space.snug
            Accessible.role: Accessible.ProgressBar
            Accessible.name: row.detail.transcriptStatus

            ProgressBar {
                anchors.verticalCenter: parent.verticalCenter
                width: 72
                height: 4
                fraction: row.detail.transcriptFraction
                label: row.detail.transcriptStatus
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.detail.transcriptStatus
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Secondary
            }
        }
    }
    Repeater {
        model: row.detail.meeting.tags
        DetailFact {
            id: tagFact
            required property string modelData
            cutsPastLine: row.oneLine
            TagView {
                text: "#" + tagFact.modelData
                size: 11
                tint: Tok.t2
            }
        }
    }
}
