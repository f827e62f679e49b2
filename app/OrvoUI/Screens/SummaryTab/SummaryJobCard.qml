import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The meeting's summary job: while it runs, a spinner, "Generating" and the
// generating view with the transcript's length and the start time; after it
// failed, the error's explanation with its fixes, whose retry only reopens
// the composer. The actions are the presenter's.
//
//     SummaryJobCard { width: column.width; maker: tab.maker; generatingPresenter: tab.summary.textGenerating }
Item {
    id: root

    required property SummaryMakingModel maker
    // The generating view's presenter.
    required property SummaryGeneratingPresenter generatingPresenter
    readonly property bool generating: root.maker.jobGenerating

    objectName: AccessibilityID.summaryJobCard
    // How far the content stands in from the card's sides.
    readonly property real contentInsetX: 14
    implicitHeight: column.implicitHeight + Metrics.space.m * 2
    Accessible.role: Accessible.Grouping
    Accessible.name: heading.text

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.popover
        color: Tok.surface
        borderColor: Tok.borderStrong
        borderWidth: Metrics.dim.hairline
    }

    ColumnLayout {
        id: column
        x: root.contentInsetX
        y: Metrics.space.m
        width: Math.max(0, root.width - root.contentInsetX * 2)
        spacing: Metrics.space.s

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.s

            Spinner {
                visible: root.generating
                size: 16
                turning: root.generating && !Environment.staticMotion
            }
            IconView {
                visible: !root.generating
                icon: "error"
                size: 18
                color: Tok.danger
            }
            Text {
                id: heading
                Layout.fillWidth: true
                text: root.generating ? qsTr("Generating summary…")
                                      : qsTr("Couldn’t generate the summary")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.BodyStrong
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            StatusLabel {
                icon: root.generating ? "progress_activity" : "error"
                text: root.generating ? qsTr("Generating") : qsTr("Failed")
                tint: root.generating ? Tok.accentText : Tok.danger
                size: 11.5
                weight: Font.DemiBold
            }
        }

        SummaryGeneratingView {
            visible: root.generating
            Layout.fillWidth: true
            Layout.topMargin: Metrics.space.xxs
            presenter: root.generatingPresenter
            style: "text"
            layout: "report"
            lineCount: root.maker.lineCount
            since: root.maker.jobStarted
        }

        AIErrorMessage {
            visible: !root.generating
            Layout.fillWidth: true
            errorCase: root.maker.errorCase
            message: root.maker.errorMessage
            accessAllowed: root.maker.aiAllowed
            signingIn: root.maker.signingIn
            onRetryRequested: root.maker.openComposer()
            onSignInRequested: root.maker.signIn()
            onReviewAccessRequested: root.maker.reviewAccess()
        }
    }
}
