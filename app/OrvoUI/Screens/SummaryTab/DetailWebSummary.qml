pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// A meeting's summary as a web page in its current layout: the running or
// failed job, the composer that writes the whole page again, the one that
// rewrites a clicked part, and the page itself, or the empty state that
// makes it. The page fades and rises in when it first arrives (at once
// under reduce or static motion). Every rule and action is the
// presenter's, the Summary tab's `web`; the page is made only while it
// shows, from `pageComponent` when a host gives one (tests give a
// stand-in), else the web view. A part picked on the page is this view's:
// it goes with the view, as does the page's place in the presenter.
//
//     DetailWebSummary { summary: tab.summary; wide: shown }
Item {
    id: root

    required property DetailSummaryTabModel summary
    property bool wide: true
    property Component pageComponent: null
    property MermaidRenderers diagramRenderers: null
    readonly property DetailWebSummaryModel web: root.summary.web
    // The job's failure and its fixes.
    readonly property SummaryMakingModel maker: root.summary.maker
    readonly property bool still: Environment.reduceMotion || Environment.staticMotion
    // Whether the page has faded in.
    property bool shown: false

    function pageLoaded(page: QtObject) {
        page.objectName = AccessibilityID.summaryWebPage;
        root.web.attachPage(page, root.diagramRenderers);
        root.shown = true;
    }

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Summary page")

    Connections {
        target: root.web
        function onChanged() {
            if (!root.web.hasPage)
                root.shown = false;
        }
    }
    Component.onDestruction: {
        if (!root.web)
            return;
        root.web.attachPage(null, null);
        root.web.cancelPart();
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: root.wide ? 20 : Metrics.space.m
        spacing: Metrics.space.m

        SummaryGeneratingView {
            Layout.fillWidth: true
            visible: root.web.showsJob && root.web.jobGenerating
            presenter: root.summary.webGenerating
            style: "web"
            layout: root.web.layoutRaw
            lineCount: root.web.lineCount
            since: root.maker.jobStarted
        }

        Item {
            id: failure

            objectName: AccessibilityID.summaryWebFailure
            Layout.fillWidth: true
            implicitHeight: failureColumn.implicitHeight + failureColumn.y * 2
            visible: root.web.showsJob && !root.web.jobGenerating
            Accessible.role: Accessible.Grouping
            Accessible.name: failureTitle.text

            ContinuousRect {
                anchors.fill: parent
                radius: Metrics.radius.popover
                color: Tok.surface
                borderColor: Tok.border
                borderWidth: Metrics.dim.hairline
            }
            ColumnLayout {
                id: failureColumn
                x: Metrics.space.block
                y: Metrics.space.block
                width: Math.max(0, failure.width - x * 2)
                spacing: Metrics.space.s

                RowLayout {
                    spacing: Metrics.space.s

                    IconView {
                        icon: "error"
                        size: 18
                        color: Tok.danger
                    }
                    Text {
                        id: failureTitle
                        Layout.fillWidth: true
                        text: qsTr("Couldn’t make the summary page")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tok.t1
                        Styled.textStyle: Type.BodyStrong
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
                AIErrorMessage {
                    Layout.fillWidth: true
                    errorCase: root.maker.errorCase
                    message: root.maker.errorMessage
                    accessAllowed: root.maker.aiAllowed
                    signingIn: root.maker.signingIn
                    onRetryRequested: root.web.make()
                    onSignInRequested: root.maker.signIn()
                    onReviewAccessRequested: root.maker.reviewAccess()
                }
            }
        }

        // Made afresh at each opening, so its instruction starts empty.
        MadeWhile {
            when: root.web.showsPageComposer
            delegate: WebRewriteComposer {
                Layout.fillWidth: true
                Layout.maximumWidth: 760
                part: false
                layout: root.web.layout
                busy: false
                aiAllowed: root.web.aiAllowed
                onCancel: root.web.cancelPageRewrite()
                onSend: instruction => root.web.rewritePage(instruction)
            }
        }

        MadeWhile {
            when: root.web.showsPartComposer
            delegate: WebRewriteComposer {
                objectName: AccessibilityID.summaryWebRewritePart
                Layout.fillWidth: true
                Layout.maximumWidth: 760
                part: true
                preview: root.web.partPreview
                layout: root.web.layout
                busy: root.web.partBusy
                aiAllowed: root.web.aiAllowed
                onCancel: root.web.cancelPart()
                onSend: instruction => root.web.rewritePart(instruction)
            }
        }

        Item {
            id: pageArea

            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.web.showsPage

            Item {
                id: pageFrame

                width: pageArea.width
                height: pageArea.height
                opacity: root.shown ? 1 : 0
                y: root.shown || root.still ? 0 : 8
                Behavior on opacity {
                    enabled: !root.still
                    NumberAnimation { duration: 450; easing.type: Easing.OutQuad }
                }
                Behavior on y {
                    enabled: !root.still
                    NumberAnimation { duration: 450; easing.type: Easing.OutQuad }
                }

                // A host's stand-in, or the web view, made only while the
                // page shows: without one the engine is never started.
                Loader {
                    id: standIn
                    anchors.fill: parent
                    active: root.web.showsPage && root.pageComponent !== null
                    sourceComponent: root.pageComponent
                    onLoaded: root.pageLoaded(standIn.item)
                }
                Loader {
                    id: webPage
                    anchors.fill: parent
                    active: root.web.showsPage && root.pageComponent === null
                    source: "../WebSummary/WebSummaryView.qml"
                    onLoaded: root.pageLoaded(webPage.item)
                }
            }
        }

        SummaryEmptyCard {
            objectName: AccessibilityID.summaryWebEmpty
            Layout.fillWidth: true
            visible: root.web.showsEmpty
            aiOn: root.web.aiAllowed
            icon: "category"
            title: qsTr("No ") + root.web.layoutLabel + qsTr(" page yet")
            detail: qsTr("The AI lays the meeting out as a page in the ") + root.web.layoutLabel
                    + qsTr(" layout: outcome first, decisions, actions with owners, every point citing the transcript.")
            detailWidth: 460
            makeText: qsTr("Make summary page")
            waitTitle: root.web.waitTitle
            waitDetail: root.web.waitDetail
            canMake: root.web.lineCount > 0
            makeIdentifier: AccessibilityID.summaryWebMake
            reviewIdentifier: AccessibilityID.summaryWebReviewAccess
            onMake: root.web.make()
            onReviewAccess: root.web.reviewAccess()
        }

        // Without a page the pieces keep to the top.
        Item {
            Layout.fillHeight: true
            visible: !pageArea.visible
        }
    }
}
