pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// The Summary tab's side panel of sources: the transcript lines behind each
// section's items (or behind the assistant's proposal), narrowed by one
// chip per section. Choosing a line hides the panel, plays the moment and
// shows it in the transcript. A swipe to the trailing side closes it.
//
//     SummarySourceRail { tabState: tab.tabState; floating: tab.tabState.railFloating }
FocusScope {
    id: root

    required property DetailSummaryTabState tabState
    // Over the column rather than beside it: with the pop shadow.
    property bool floating: false
    readonly property alias rail: rail
    // How far the last drag went, kept for its end.
    property real dragX: 0

    objectName: AccessibilityID.summarySourcesRail
    implicitWidth: rail.railWidth(WindowLayout.context.contentWidth)
    width: implicitWidth
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Sources")

    SummarySourceRailModel {
        id: rail
        tabState: root.tabState
    }

    PopShadow {
        anchors.fill: parent
        visible: root.floating
        radius: Metrics.radius.frame
    }
    Rectangle {
        anchors.fill: parent
        color: Tok.win
    }
    Rectangle {
        width: Metrics.dim.hairline
        height: parent.height
        color: Tok.border
    }

    DragHandler {
        id: swipe
        target: null
        yAxis.enabled: false
        dragThreshold: 40
        onTranslationChanged: root.dragX = swipe.translation.x
        onActiveChanged: {
            if (!swipe.active)
                rail.dragEnded(root.dragX);
        }
    }

    component ScopeChip: T.AbstractButton {
        id: chip

        property bool chosen: false

        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        leftPadding: Metrics.space.s
        rightPadding: Metrics.space.s
        topPadding: Metrics.space.tight
        bottomPadding: Metrics.space.tight
        implicitWidth: leftPadding + rightPadding + implicitContentWidth
        implicitHeight: topPadding + bottomPadding + implicitContentHeight
        Accessible.role: Accessible.Button
        Accessible.name: chip.text
        // Qt 6.4 runs no press action of a button: it takes a click's path.
        Accessible.onPressAction: if (chip.enabled) chip.clicked()
        Keys.onReturnPressed: chip.clicked()
        Keys.onEnterPressed: chip.clicked()

        contentItem: Text {
            text: chip.text
            textFormat: Text.PlainText
            color: Tok.t2
            Styled.textStyle: Type.Meta
        }
        background: FocusedFill {
            radius: height / 2
            color: chip.chosen ? Tok.accentSoft : Tok.surface
            focused: chip.visualFocus
        }
    }

    component SourceRow: T.AbstractButton {
        id: row

        property string meetingTitle: ""
        property string time: ""
        property string lineText: ""
        property bool found: true
        property string missingText: ""

        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        padding: 9
        implicitHeight: topPadding + bottomPadding + implicitContentHeight
        Accessible.role: Accessible.Button
        Accessible.name: (row.meetingTitle !== "" ? row.meetingTitle + ", " : "") + row.time + ", "
                         + (row.found ? row.lineText : row.missingText)
        Accessible.onPressAction: if (row.enabled) row.clicked()
        Keys.onReturnPressed: row.clicked()
        Keys.onEnterPressed: row.clicked()

        contentItem: Column {
            spacing: row.meetingTitle !== "" ? Metrics.space.tight : Metrics.space.xs

            Text {
                width: parent.width
                visible: row.meetingTitle !== ""
                text: row.meetingTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.BodyStrong
            }
            Text {
                width: parent.width
                text: row.time
                textFormat: Text.PlainText
                color: Tok.accentText
                Styled.textStyle: Type.Meta
            }
            Text {
                width: parent.width
                text: row.found ? row.lineText : row.missingText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: row.found ? Tok.t1 : Tok.t2
                Styled.textStyle: Type.Control
            }
        }
        background: FocusedFill {
            radius: Metrics.radius.control
            color: row.hovered ? Tok.hover : Tok.surface
            focused: row.visualFocus
        }
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        anchors.margins: Metrics.space.block
        // Past the divider along the leading edge.
        anchors.leftMargin: Metrics.space.block + Metrics.dim.hairline
        clip: true
        contentWidth: width
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        Column {
            id: body

            width: scroller.width
            spacing: Metrics.space.m

            Item {
                width: parent.width
                implicitHeight: Math.max(heading.implicitHeight, hide.implicitHeight)

                Text {
                    id: heading
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Sources")
                    textFormat: Text.PlainText
                    color: Tok.t1
                    Styled.textStyle: Type.Headline
                }
                SummaryTextButton {
                    id: hide
                    objectName: AccessibilityID.summaryHideSources
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Hide")
                    textColor: Tok.accentText
                    textStyle: Type.Control
                    onClicked: rail.hide()
                }
            }

            Text {
                width: parent.width
                text: qsTr("Sources from the generated version. Edited text may change the meaning; check it against the transcript.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t2
                Styled.textStyle: Type.Secondary
            }

            FlowRow {
                width: parent.width
                spacing: 7
                lineSpacing: Metrics.space.tight

                ScopeChip {
                    objectName: AccessibilityID.summarySourcesAll
                    text: qsTr("All")
                    chosen: rail.allSelected
                    onClicked: rail.chooseAll()
                }
                Repeater {
                    model: rail.scopes

                    ScopeChip {
                        required property summarySourceScope modelData
                        objectName: AccessibilityID.summarySection(modelData.title)
                        text: modelData.title
                        chosen: modelData.selected
                        ToolTip.visible: hovered
                        ToolTip.delay: ComponentRules.tooltipDelay
                        ToolTip.text: qsTr("Show sources for this section")
                        Accessible.description: ToolTip.text
                        onClicked: rail.chooseScope(modelData.title)
                    }
                }
            }

            // The summary's sections, each with the lines its items cite.
            Repeater {
                model: rail.listsProposal ? [] : rail.groups

                Column {
                    id: group

                    required property summarySourceGroup modelData
                    required property int index

                    width: body.width
                    spacing: Metrics.space.group
                    bottomPadding: Metrics.space.l

                    Text {
                        width: parent.width
                        text: group.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t1
                        Styled.textStyle: Type.BodyStrong
                    }
                    Repeater {
                        model: group.modelData.rows

                        SourceRow {
                            required property summarySourceRow modelData
                            required property int index
                            objectName: AccessibilityID.summarySource(modelData.lineID)
                            width: group.width
                            time: modelData.time
                            lineText: modelData.text
                            found: modelData.found
                            missingText: qsTr("Source is unavailable")
                            onClicked: rail.openSection(group.index, index)
                        }
                    }
                }
            }

            // The proposal's citations, while the rail lists them.
            Repeater {
                model: rail.listsProposal ? rail.proposalRows : []

                SourceRow {
                    required property summarySourceRow modelData
                    required property int index
                    objectName: AccessibilityID.summaryProposalSource(index)
                    width: body.width
                    meetingTitle: modelData.meetingTitle
                    time: modelData.time
                    lineText: modelData.text
                    found: modelData.found
                    missingText: qsTr("Source unavailable")
                    onClicked: rail.openProposal(index)
                }
            }
        }
    }
}
