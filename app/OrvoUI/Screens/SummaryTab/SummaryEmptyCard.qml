import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// What a meeting without a summary, or without a page in its layout,
// offers: with AI on, making one (`canMake` once its transcript has lines);
// with AI off, a review of its AI access. The host names what is missing
// and connects the actions; this view only shows them. While the meeting
// waits for its transcript, the host's `waitTitle` and `waitDetail` stand
// in for the title and detail of either variant, which would speak of a
// transcript that is not there yet.
//
//     SummaryEmptyCard { width: column.width; aiOn: maker.aiAllowed; icon: "summarize"
//         title: qsTr("No summary yet"); detail: qsTr("…"); makeText: qsTr("Generate summary")
//         canMake: maker.hasLines; onMake: maker.openComposer(); onReviewAccess: maker.reviewAccess() }
Item {
    id: root

    property bool aiOn: false
    // The icon, title and detail while AI is on.
    property string icon
    property string title
    property string detail
    // The widest the detail runs, centred under the title.
    property real detailWidth: column.width
    property string makeText
    // "" while the meeting waits for nothing; the detail may be "" too.
    property string waitTitle
    property string waitDetail
    property bool canMake: false
    // The buttons' identifiers, from AccessibilityID.
    property string makeIdentifier: AccessibilityID.summaryGenerate
    property string reviewIdentifier: AccessibilityID.summaryReviewAIAccess
    signal make()
    signal reviewAccess()

    objectName: AccessibilityID.summaryEmptyCard
    implicitHeight: column.implicitHeight + column.y * 2
    Accessible.role: Accessible.Grouping
    Accessible.name: heading.text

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
                icon: root.aiOn ? root.icon : "lock"
                size: 24
                color: root.aiOn ? Tok.accentText : Tok.localText
            }
        }
        Text {
            id: heading
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            text: root.waitTitle.length > 0
                  ? root.waitTitle
                  : root.aiOn ? root.title : qsTr("This meeting has AI off")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t1
            font: ComponentRules.font(false, 14, Font.Bold)
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(root.detailWidth, column.width)
            horizontalAlignment: Text.AlignHCenter
            visible: text.length > 0
            text: root.waitTitle.length > 0
                  ? root.waitDetail
                  : root.aiOn
                    ? root.detail
                    : qsTr("Nothing from this meeting is sent anywhere. The transcript stays searchable on this computer.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Control
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        OrvoButton {
            objectName: root.makeIdentifier
            visible: root.aiOn
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.makeText
            kind: "primary"
            enabled: root.canMake
            fontSize: Type.size(Type.Body)
            onActivated: root.make()
        }
        CompactButton {
            objectName: root.reviewIdentifier
            visible: !root.aiOn
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Review AI access")
            onActivated: root.reviewAccess()
        }
    }
}
