import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The live recording screen: a header block (the toolbar, the segment row
// in s, the caption header in xs, the speaker timeline row unless the
// window is short or xs, or the session is idle without lines) over the
// body row (the transcript column with its catch-up bar and answer, and the
// live summary panel beside it from m by `inspectorOpen`, instead of it in
// s, over it below 44 points in xs, both by `liveSegment`). Every rule is
// the screen model's (`live`); the layout is here.
//
// The transcript itself is the host's `transcriptColumn` slot, and the
// toolbar's three menus are `sourceMenu`, `contextMenu` and
// `translationMenu`: each the file of a view made with the screen model as
// its `live` (the translation menu follows its `translationOpen`). The
// screen model is the screen's one presenter; every part's presenter is
// one it owns (`live.menus`, `live.transcript`, `live.summaryPanel`, ...).
Rectangle {
    id: root

    property url transcriptColumn
    property url sourceMenu
    property url contextMenu
    property url translationMenu
    readonly property LiveScreenModel live: liveModel
    readonly property alias toolbar: toolbar
    // The panel slides in from the trailing edge, or fades under reduce
    // motion; still pictures show it in place.
    readonly property int panelDuration: Environment.reduceMotion ? 150 : 180
    // Read here: the model below is no item and has no window of its own.
    readonly property size windowSize: Qt.size(WindowLayout.context.width,
                                               WindowLayout.context.height)
    // Less than the window's beside a docked sidebar; the toolbar's row
    // follows it, the frame the window.
    readonly property real contentWidth: WindowLayout.context.contentWidth

    color: Tok.win

    // A press on nothing in particular takes the focus from a field, as a
    // click elsewhere should; the press goes on to whatever lies there.
    MouseArea {
        anchors.fill: parent
        z: -1
        onPressed: (mouse) => {
            root.forceActiveFocus();
            mouse.accepted = false;
        }
    }

    LiveScreenModel {
        id: liveModel
        bridge: AppBridge
        windowSize: root.windowSize
        contentWidth: root.contentWidth
        // Set before the answer first shows, so that a still frame never
        // starts it word by word.
        catchUp.still: Environment.staticMotion || Environment.reduceMotion
    }

    component PillButton: Button {
        id: pill
        required property string iconName
        required property string title
        property string badge: ""
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        padding: 0
        leftPadding: 9
        rightPadding: 9
        implicitHeight: Metrics.dim.smallControl
        Accessible.role: Accessible.Button
        Accessible.name: pill.badge !== "" ? qsTr("%1, %2 new").arg(pill.title).arg(pill.badge)
                                           : pill.title
        Accessible.onPressAction: if (enabled) clicked()
        Keys.onReturnPressed: pill.clicked()
        Keys.onEnterPressed: pill.clicked()
        contentItem: Row {
            spacing: Metrics.space.xs

            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: pill.iconName
                size: 14
                color: Tok.t1
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.title
                textFormat: Text.PlainText
                color: Tok.t1
                Styled.textStyle: Type.Meta
            }
            CountBadge {
                anchors.verticalCenter: parent.verticalCenter
                visible: pill.badge !== ""
                text: pill.badge
                size: 15
            }
        }
        background: FocusedFill {
            radius: height / 2
            color: Tok.elev
            borderWidth: Metrics.dim.hairline
            borderColor: Tok.border
            focused: pill.visualFocus
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Over the body, so what hangs below the header lies over the
        // transcript.
        Rectangle {
            id: header
            z: 2
            Layout.fillWidth: true
            implicitHeight: headerColumn.implicitHeight
            color: Tok.win

            ColumnLayout {
                id: headerColumn
                width: parent.width
                spacing: 0

                LiveToolbar {
                    id: toolbar
                    Layout.fillWidth: true
                    live: root.live
                    sourceMenu: root.sourceMenu
                    contextMenu: root.contextMenu
                    translationMenu: root.translationMenu
                }
                TemporaryLibraryBanner {
                    Layout.fillWidth: true
                    Layout.leftMargin: Metrics.space.l
                    Layout.rightMargin: Metrics.space.l
                    Layout.topMargin: shown ? Metrics.space.s : 0
                    Layout.bottomMargin: shown ? Metrics.space.s : 0
                }
                MissingModelsBanner {
                    Layout.fillWidth: true
                    Layout.leftMargin: Metrics.space.l
                    Layout.rightMargin: Metrics.space.l
                    Layout.topMargin: shown ? Metrics.space.s : 0
                    Layout.bottomMargin: shown ? Metrics.space.s : 0
                }

                Item {
                    objectName: AccessibilityID.liveSegmentRow
                    visible: root.live.segmentRow
                    Layout.fillWidth: true
                    implicitHeight: segments.implicitHeight + Metrics.space.s * 2

                    SegmentedControl {
                        id: segments
                        anchors.centerIn: parent
                        width: Math.min(360, parent.width - Metrics.space.l * 2)
                        options: [
                            {label: qsTr("Transcript")},
                            {label: qsTr("Summary"), badge: root.live.summaryBadge !== ""
                                ? root.live.summaryBadge : undefined}
                        ]
                        selection: root.live.liveSegment
                        segmentHeight: 26
                        fontSize: Type.size(Type.Control)
                        paddingX: 12
                        radius: Metrics.radius.frame
                        fullWidth: true
                        onSelected: (index) => root.live.liveSegment = index
                    }
                    Hairline {
                        edge: Qt.BottomEdge
                        color: Tok.border
                    }
                }

                Item {
                    objectName: AccessibilityID.liveCaptionHeader
                    visible: root.live.captionHeader
                    Layout.fillWidth: true
                    implicitHeight: captionRow.implicitHeight + captionRow.anchors.topMargin
                                    + captionRow.anchors.bottomMargin

                    RowLayout {
                        id: captionRow
                        anchors.fill: parent
                        anchors.leftMargin: Metrics.space.m
                        anchors.rightMargin: Metrics.space.m
                        anchors.topMargin: Metrics.space.snug
                        anchors.bottomMargin: Metrics.space.snug
                        spacing: Metrics.space.snug

                        Text {
                            Layout.fillWidth: true
                            text: root.live.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Tok.t1
                            font: ComponentRules.font(false, Type.size(Type.Control) * Environment.uiScale, Font.Bold)
                        }
                        PillButton {
                            objectName: AccessibilityID.liveCaptionSummary
                            iconName: "summarize"
                            title: qsTr("Summary")
                            badge: root.live.summaryBadge
                            onClicked: root.live.liveSegment = 1
                        }
                        PillButton {
                            objectName: AccessibilityID.liveCaptionOverlay
                            iconName: "picture_in_picture_alt"
                            title: qsTr("Overlay")
                            onClicked: root.live.showOverlay()
                        }
                    }
                    Hairline {
                        edge: Qt.BottomEdge
                        color: Tok.border
                    }
                }

                Item {
                    objectName: AccessibilityID.liveAudioOnly
                    visible: root.live.audioOnlyNote !== ""
                    Layout.fillWidth: true
                    implicitHeight: audioOnlyText.implicitHeight + Metrics.space.snug * 2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: root.live.audioOnlyNote

                    Text {
                        id: audioOnlyText
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: Metrics.space.l
                        anchors.rightMargin: Metrics.space.l
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.live.audioOnlyNote
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tok.t2
                        font: ComponentRules.font(false, Type.size(Type.Secondary) * Environment.uiScale, Font.Medium)
                        Accessible.ignored: true
                    }
                    Hairline {
                        edge: Qt.BottomEdge
                        color: Tok.border
                    }
                }

                Item {
                    objectName: AccessibilityID.liveTimelineRow
                    visible: root.live.timelineRow
                    Layout.fillWidth: true
                    implicitHeight: 30

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: Metrics.space.l
                        anchors.rightMargin: Metrics.space.l
                        spacing: Metrics.space.group

                        Text {
                            text: "00:00"
                            textFormat: Text.PlainText
                            color: Tok.t3
                            font: Type.mono(10.5 * Environment.uiScale, Font.Medium)
                        }
                        SpeakerTimeline {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 8
                            segments: root.live.timeline
                            spanOpacity: 1
                            bookmark: root.live.bookmarkFraction === undefined
                                ? null : root.live.bookmarkFraction
                            mark: null
                            colorFor: (speakerID) => {
                                const slot = root.live.speakerSlot(speakerID);
                                if (slot < 0)
                                    return Tok.t3;
                                return slot === 0 ? Tok.me : Tok.speaker(slot);
                            }
                        }
                        Text {
                            text: qsTr("now")
                            textFormat: Text.PlainText
                            color: Tok.live
                            font: Type.mono(10.5 * Environment.uiScale, Font.Medium)
                        }
                    }
                    Hairline {
                        edge: Qt.BottomEdge
                        color: Tok.border
                    }
                }
            }
        }

        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true

            RowLayout {
                anchors.fill: parent
                spacing: 0

                // The transcript column: the host's transcript over the
                // catch-up bar, the answer lying over the transcript.
                Item {
                    id: column
                    objectName: AccessibilityID.liveTranscriptColumn
                    visible: root.live.transcriptColumn
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Loader {
                        id: transcript
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.bottom: catchUpBar.top
                        Component.onCompleted: transcript.setSource(root.transcriptColumn, {
                            live: root.live
                        })
                    }
                    CatchUpAnswerOverlay {
                        presenter: root.live.catchUp
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.bottom: catchUpBar.top
                    }
                    CatchUpBar {
                        id: catchUpBar
                        presenter: root.live.catchUp
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        windowWidth: WindowLayout.context.width
                        windowHeight: WindowLayout.context.height
                    }
                }

                Item {
                    id: panelSlot
                    readonly property bool shown: root.live.summaryPlacement === "beside"
                        || root.live.summaryPlacement === "fullWidth"
                    visible: panelSlot.shown
                    Layout.fillHeight: true
                    Layout.fillWidth: root.live.summaryPlacement === "fullWidth"
                    Layout.preferredWidth: root.live.summaryPlacement === "beside"
                        ? root.live.summaryWidth : -1
                    clip: true

                    Loader {
                        id: besidePanel
                        width: parent.width
                        height: parent.height
                        active: panelSlot.shown
                        // By file, as the panel is made with its presenter.
                        Component.onCompleted: besidePanel.setSource("LiveSummaryPanel.qml", {
                            presenter: root.live.summaryPanel,
                            sheetStyle: false
                        })
                        onLoaded: {
                            if (Environment.staticMotion)
                                return;
                            if (Environment.reduceMotion)
                                besideFade.restart();
                            else
                                besideSlide.restart();
                        }
                        NumberAnimation {
                            id: besideSlide
                            target: besidePanel
                            property: "x"
                            from: besidePanel.width
                            to: 0
                            duration: root.panelDuration
                            easing.type: Easing.OutCubic
                        }
                        NumberAnimation {
                            id: besideFade
                            target: besidePanel
                            property: "opacity"
                            from: 0
                            to: 1
                            duration: root.panelDuration
                            easing.type: Easing.OutCubic
                        }
                    }
                    PanelDivider {
                        visible: root.live.summaryPlacement === "beside"
                        panel: AppEnums.Panel.LiveInspector
                        edge: Qt.LeftEdge
                        x: 0
                    }
                }
            }

            // In xs the summary lies over the transcript, whose top 44
            // points stay in view; its Done goes back to the transcript.
            Loader {
                id: sheet
                anchors.fill: parent
                anchors.topMargin: 44
                active: root.live.summaryPlacement === "overlay"
                Component.onCompleted: sheet.setSource("LiveSummaryPanel.qml", {
                    presenter: root.live.summaryPanel,
                    sheetStyle: true
                })
                Connections {
                    target: sheet.item
                    ignoreUnknownSignals: true
                    function onDone() {
                        root.live.liveSegment = 0;
                    }
                }
                // In from 8 points lower while fading; a fade alone under
                // reduce motion.
                onLoaded: {
                    if (!Environment.staticMotion)
                        sheetIn.restart();
                }
                ParallelAnimation {
                    id: sheetIn
                    NumberAnimation {
                        target: sheet.item
                        property: "y"
                        from: Environment.reduceMotion ? 0 : 8
                        to: 0
                        duration: root.panelDuration
                        easing.type: Easing.OutCubic
                    }
                    NumberAnimation {
                        target: sheet.item
                        property: "opacity"
                        from: 0
                        to: 1
                        duration: root.panelDuration
                        easing.type: Easing.OutCubic
                    }
                }
            }
        }
    }
}
