pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The rolling AI summary beside the live transcript, or over it as a sheet
// in narrow windows: the header with "Update now" and the status line, the
// outline or one message card, the cadence and the tokens sent, and in
// sample mode at XL the canned catch-up answers. Every rule and text comes
// from its LiveSummaryPanelModel; this file lays them out. The host gives
// it its size and, for the sheet style, handles `done`.
Item {
    id: root

    // The live screen's (`live.summaryPanel`).
    required property LiveSummaryPanelModel presenter
    property bool sheetStyle: false
    signal done()
    readonly property LiveSummaryPanelModel panel: root.presenter
    readonly property real sheetRadius: 12
    // The room the sheet's shadow is drawn in, past its top and sides.
    readonly property real shadowRoom: 24

    objectName: AccessibilityID.liveSummaryPanel
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Live summary")

    Binding {
        target: root.presenter
        property: "layoutSize"
        value: Qt.size(root.WindowLayout.context.width, root.WindowLayout.context.height)
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: root.presenter
        property: "leadColor"
        value: Tok.t1
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: root.presenter
        property: "dimColor"
        value: Tok.t2
        restoreMode: Binding.RestoreNone
    }

    // The background: square at the side, rounded on top with the kit's
    // pop shadow as a sheet; clipped at the bottom edge, so that only the
    // top corners round.
    Item {
        anchors.fill: parent
        anchors.topMargin: -root.shadowRoom
        anchors.leftMargin: -root.shadowRoom
        anchors.rightMargin: -root.shadowRoom
        clip: root.sheetStyle

        PopShadow {
            visible: root.sheetStyle
            x: root.shadowRoom
            y: root.shadowRoom
            width: root.width
            height: root.height + root.sheetRadius
            radius: root.sheetRadius
            ContinuousRect {
                anchors.fill: parent
                radius: root.sheetRadius
                color: Tok.bg2
            }
        }
        Rectangle {
            visible: !root.sheetStyle
            x: 24
            y: 24
            width: root.width
            height: root.height
            color: Tok.bg2
        }
    }
    Hairline {
        edge: Qt.LeftEdge
        visible: !root.sheetStyle
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header: title row and status row.
        Item {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + Metrics.space.m + Metrics.space.group

            ColumnLayout {
                id: header
                x: Metrics.space.block
                y: Metrics.space.m
                width: parent.width - x * 2
                spacing: Metrics.space.xs

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.space.snug

                    OrvoButton {
                        objectName: AccessibilityID.liveSummaryDone
                        visible: root.sheetStyle
                        text: qsTr("Done")
                        kind: "borderless"
                        styleHeight: Metrics.dim.smallControl
                        paddingX: 8
                        fontSize: Type.size(Type.Secondary)
                        fontWeight: Font.DemiBold
                        radius: Metrics.radius.button
                        onActivated: root.done()
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Live summary")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Type.ui(13.5, Font.Bold)
                        color: Tok.t1
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    T.AbstractButton {
                        id: updateButton
                        objectName: AccessibilityID.liveSummaryUpdate
                        text: root.presenter.updating ? qsTr("Updating…") : qsTr("Update now")
                        enabled: !root.presenter.updating
                        focusPolicy: Qt.TabFocus
                        hoverEnabled: true
                        leftPadding: Metrics.space.snug
                        rightPadding: Metrics.space.snug
                        implicitHeight: Metrics.dim.smallControl
                        implicitWidth: implicitContentWidth + leftPadding + rightPadding
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        // Qt 6.4 runs no press action of a button: it takes a click's path.
                        Accessible.onPressAction: if (updateButton.enabled) updateButton.clicked()
                        ToolTip.visible: hovered
                        ToolTip.delay: ComponentRules.tooltipDelay
                        ToolTip.text: qsTr("Update now")
                        onClicked: root.presenter.updateNow()
                        Keys.onReturnPressed: root.presenter.updateNow()
                        Keys.onEnterPressed: root.presenter.updateNow()

                        contentItem: Row {
                            spacing: Metrics.space.xs
                            Spinner {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: root.presenter.updating
                                size: 12
                                turning: visible
                            }
                            IconView {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: !root.presenter.updating
                                icon: "refresh"
                                size: 15
                                color: Tok.accentText
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: updateButton.text
                                textFormat: Text.PlainText
                                Styled.textStyle: Type.Secondary
                                color: Tok.accentText
                                Accessible.ignored: true
                            }
                        }
                        background: FocusRing {
                            visible: updateButton.visualFocus
                            radius: Metrics.radius.control
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.space.tight
                    Rectangle {
                        implicitWidth: 6
                        implicitHeight: implicitWidth
                        radius: 3
                        color: Tok[root.presenter.statusDot]
                    }
                    Text {
                        objectName: AccessibilityID.liveSummaryStatus
                        Layout.fillWidth: true
                        text: root.presenter.statusLine
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Styled.textStyle: Type.Meta
                        color: Tok.t2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
            Hairline {
                edge: Qt.BottomEdge
            }
        }

        // The scrolling area: the offline banner, then the outline or the card.
        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: scrolled.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            ColumnLayout {
                id: scrolled
                x: 10
                y: 10
                width: scroller.width - x * 2
                spacing: Metrics.space.block

                LiveSummaryNote {
                    Layout.fillWidth: true
                    visible: root.presenter.showsOfflineBanner
                    icon: "schedule_send"
                    iconColor: Tok.t2
                    fill: Tok.fill
                    leadName: root.presenter.sampleMode ? qsTr("Queued") : qsTr("Offline")
                    styledText: root.presenter.offlineBannerText
                }
                LiveSummaryNote {
                    Layout.fillWidth: true
                    visible: root.presenter.showsPausedNote
                    objectName: AccessibilityID.liveSummaryPaused
                    icon: "pause"
                    iconColor: Tok.warnText
                    fill: Tok.warnSoft
                    leadName: qsTr("Paused")
                    styledText: root.presenter.pausedNoteText
                    buttonName: AccessibilityID.liveSummaryResume
                    buttonTitle: qsTr("Resume summary")
                    buttonEnabled: !root.presenter.updating
                    onPressed: root.presenter.updateNow()
                }
                LiveSummaryNote {
                    Layout.fillWidth: true
                    visible: root.presenter.content === "lastSummary"
                    objectName: AccessibilityID.liveSummaryFailure
                    textName: AccessibilityID.liveSummaryFailureText
                    icon: root.presenter.failureIsBudget ? "savings" : "error"
                    iconColor: root.presenter.failureIsBudget ? Tok.warnText : Tok.danger
                    fill: root.presenter.failureIsBudget ? Tok.warnSoft : Tok.dangerSoft
                    leadName: root.presenter.failureIsBudget ? qsTr("Paused") : qsTr("Couldn’t update")
                    styledText: root.presenter.failureNoteText
                    buttonName: AccessibilityID.liveSummaryRetry
                    buttonTitle: root.presenter.failureButtonTitle
                    buttonEnabled: !root.presenter.updating
                    onPressed: root.presenter.updateNow()
                }
                Column {
                    Layout.fillWidth: true
                    visible: root.presenter.content !== "message"
                    opacity: root.presenter.sectionOpacity
                    spacing: Metrics.space.xxs

                    Repeater {
                        model: root.presenter.rows
                        delegate: LiveSummaryRowView {
                            width: scrolled.width
                            panel: root.presenter
                        }
                    }
                }
                LiveSummaryMessageCard {
                    Layout.fillWidth: true
                    visible: root.presenter.content === "message"
                    panel: root.presenter
                }
            }
        }

        // Footer: the cadence and the tokens sent.
        Item {
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + footer.y * 2

            // The tokens go under the cadence where both do not fit on one
            // line: cut, the count reads as another number.
            GridLayout {
                id: footer
                readonly property bool oneLine: width >= every.implicitWidth + cadenceControl.implicitWidth
                                                + caption.implicitWidth + columnSpacing * 2
                x: 12
                y: 8
                width: parent.width - x * 2
                columns: oneLine ? 3 : 2
                columnSpacing: Metrics.space.s
                rowSpacing: Metrics.space.xs

                Text {
                    id: every
                    text: qsTr("Every")
                    textFormat: Text.PlainText
                    Styled.textStyle: Type.Footnote
                    color: Tok.t2
                }
                SegmentedControl {
                    id: cadenceControl
                    objectName: AccessibilityID.liveSummaryCadence
                    options: [{label: qsTr("5m")}, {label: qsTr("10m")}, {label: qsTr("20m")},
                              {label: qsTr("Manual")}]
                    selection: root.presenter.cadence
                    segmentHeight: 20
                    fontSize: Type.size(Type.Caption)
                    paddingX: 6
                    radius: Metrics.radius.control
                    onSelected: (index) => {
                        root.presenter.cadence = index;
                        // Shows the account's interval until the service reports the new one.
                        cadenceControl.selection = Qt.binding(() => root.presenter.cadence);
                    }
                }
                Text {
                    id: caption
                    objectName: AccessibilityID.liveSummaryUsage
                    Layout.fillWidth: true
                    Layout.columnSpan: footer.oneLine ? 1 : 2
                    text: root.presenter.usageCaption
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignRight
                    font: Type.mono(10.5, Font.Medium)
                    color: Tok.t2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    HoverHandler {
                        id: captionHover
                    }
                    ToolTip.visible: captionHover.hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: qsTr("Tokens sent this meeting · estimated cost")
                }
            }
            Hairline {
                edge: Qt.TopEdge
            }
        }

        // The canned catch-up answers, in sample mode at XL.
        LiveSummaryHistory {
            objectName: AccessibilityID.liveSummaryHistory
            Layout.fillWidth: true
            Layout.preferredHeight: root.presenter.historyHeight
            visible: root.presenter.showsHistory
            answers: root.presenter.history
        }
    }
}
