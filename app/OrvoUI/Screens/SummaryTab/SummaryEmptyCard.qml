import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// What a meeting without a summary offers: with AI on, generating one
// (once its transcript has lines); with AI off, a review of its AI access.
// The actions are the presenter's; this view only binds to it.
//
//     SummaryEmptyCard { width: column.width; maker: maker }
Item {
    id: root

    required property SummaryMakingModel maker
    readonly property bool aiOn: root.maker.aiAllowed

    objectName: AccessibilityID.summaryEmptyCard
    implicitHeight: column.implicitHeight + column.y * 2
    Accessible.role: Accessible.Grouping
    Accessible.name: title.text

    Column {
        id: column
        x: 18
        y: 28
        width: Math.max(0, root.width - x * 2)
        spacing: Metrics.space.group

        ContinuousRect {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: width
            radius: Metrics.radius.card
            color: root.aiOn ? Tok.accentSoft : Tok.localSoft

            IconView {
                anchors.centerIn: parent
                icon: root.aiOn ? "summarize" : "lock"
                size: 24
                color: root.aiOn ? Tok.accentText : Tok.localText
            }
        }
        Text {
            id: title
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            text: root.aiOn ? qsTr("No summary yet") : qsTr("This meeting has AI off")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t1
            font: ComponentRules.font(false, 14, Font.Bold)
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            text: root.aiOn
                  ? qsTr("Generate a summary with decisions, open questions and action items, each citing the transcript.")
                  : qsTr("Nothing from this meeting is sent anywhere. The transcript stays searchable on this computer.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Control
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        OrvoButton {
            objectName: AccessibilityID.summaryGenerate
            visible: root.aiOn
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Generate summary")
            kind: "primary"
            enabled: root.maker.hasLines
            fontSize: 13
            onActivated: root.maker.openComposer()
        }
        CompactButton {
            objectName: AccessibilityID.summaryReviewAIAccess
            visible: !root.aiOn
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Review AI access")
            onActivated: root.maker.reviewAccess()
        }
    }
}
