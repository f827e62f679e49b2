pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The live screen's transcript column: the capture banner, the first
// same-voice hint, and the transcript as speaker turns of paragraphs with
// the line still being recognised, under the rename popover's layer, with
// the empty state and the jump control over it.
//
// The list follows its newest line until the user drags, flicks or wheels
// away from the end; from then on it holds still and the jump control
// counts the lines since, until the user comes back within 8 points, the
// control is pressed or the model asks for the bottom. A turn whose rename
// popover opens is scrolled to the top once its row is laid out, and the
// list holds still while the popover is open.
//
//     LiveScreen { transcriptColumn: Qt.resolvedUrl("LiveTranscriptColumn.qml") }
Item {
    id: root

    // The live screen's model, which owns the column's presenter and its
    // speaker editing's, shared by the headers, hints and layer.
    required property LiveScreenModel live
    readonly property LiveTranscriptColumnModel presenter: root.live.transcript
    readonly property SpeakersPresenter speakers: root.live.speakers
    readonly property LiveTranscriptColumnModel column: root.presenter
    readonly property alias list: list
    readonly property speakerScope scope: root.speakers.liveScope()
    // Lists of value types, held untyped: the linter takes the list an
    // invokable returns for one of its items. Their readers type them. Each
    // uses `revision`, as a compiled binding drops a read whose value it
    // does not use.
    readonly property var hints: {
        const revision = root.speakers.revision;
        return revision >= 0 ? root.speakers.hints(root.scope) : [];
    }
    readonly property var choices: {
        const revision = root.speakers.revision;
        return revision >= 0 ? root.speakers.choices(root.scope) : [];
    }
    readonly property bool motion: !Environment.reduceMotion && !Environment.staticMotion
    readonly property edgeInsets insets: root.presenter.insets
    readonly property liveBanner banner: root.presenter.banner

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Live transcript")

    Binding {
        target: root.presenter
        property: "windowWidth"
        value: root.WindowLayout.context.width
        restoreMode: Binding.RestoreNone
    }
    Connections {
        target: root.presenter
        function onScrollRequested(top: bool) {
            list.toEdge(top);
        }
        // After the current update, once the turn's row is made.
        function onPopoverTurnChanged() {
            if (root.presenter.popoverTurn.length > 0) {
                list.pinRetried = false;
                pinLater.restart();
            }
        }
    }

    // Fades in rising 8 points; the fade alone under reduce motion.
    component Strip: Item {
        id: strip
        required property bool shown
        default property alias content: holder.data
        Layout.fillWidth: true
        // The holder's own height: a measure of its children's rectangle
        // would loop through the layout's width.
        Layout.preferredHeight: shown ? holder.height + holder.y : 0
        visible: opacity > 0
        opacity: shown ? 1 : 0
        z: 1
        Behavior on opacity {
            enabled: Environment.motionAllowed
            NumberAnimation { duration: Metrics.motion.slowDuration; easing.type: Easing.OutQuad }
        }
        Rectangle {
            anchors.fill: parent
            color: Tok.win
        }
        Column {
            id: holder
            x: Metrics.space.l
            y: Metrics.space.group
            width: strip.width - x * 2
            transform: Translate {
                y: Environment.reduceMotion ? 0 : 8 * (1 - strip.opacity)
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Strip {
            shown: root.banner.shown

            BannerView {
                width: parent.width
                icon: root.banner.icon
                title: root.banner.title
                body: root.banner.body
                action: root.banner.action
                tone: root.banner.tone
                compact: false
                dismissible: true
                onActivated: root.presenter.runBannerAction()
                onDismissed: root.presenter.dismissBanner()
            }
        }

        Strip {
            shown: root.presenter.hintShown && root.hints.length > 0

            MadeWhile {
                when: root.presenter.hintShown && root.hints.length > 0

                SpeakerHintCard {
                    width: parent.width
                    hint: root.hints[0]
                    scope: root.scope
                    speakers: root.speakers
                }
            }
        }

        Item {
            id: area
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                // The view's unseen highlight takes its row's width at once:
                // grown at its resize speed, it drew frames long after showing.
                highlightResizeDuration: 0

                readonly property bool userScrolling: list.dragging || list.flicking || list.moving
                readonly property real contentWidthLimit: Math.max(
                    Math.min(760, width - root.insets.leading - root.insets.trailing), 0)
                property bool pinRetried: false
                // Until the list is made and at its end, it makes no rows
                // for its cache and reports no geometry: rows made while it
                // has no size yet, at its top, would all be made again at
                // the end, and a report then would already move it.
                property bool placed: false
                cacheBuffer: placed ? 320 : 0
                // Where the last row ends in the content, as that row reports.
                property real lastRowEnd: 0

                objectName: AccessibilityID.liveTranscript
                anchors.fill: parent
                clip: true
                model: root.presenter.rows
                spacing: 0
                boundsBehavior: Flickable.StopAtBounds
                interactive: root.presenter.popoverTurn.length === 0
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Transcript")
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }
                topMargin: root.insets.top
                bottomMargin: root.insets.bottom + tail.room + root.presenter.popoverRoom

                // The whole content, margins included, and where the view
                // ends in it.
                function report() {
                    if (!placed)
                        return;
                    const total = contentHeight + topMargin + bottomMargin;
                    const end = contentY - originY + topMargin + height;
                    if (root.presenter.geometry(total, end, height, userScrolling))
                        toEnd();
                }
                function endY(): real {
                    return Math.max(originY + contentHeight + bottomMargin - height, originY - topMargin);
                }
                function toEnd() {
                    scrolling.stop();
                    positionViewAtEnd();
                    contentY = endY();
                }
                function toEdge(top: bool) {
                    if (top) {
                        scrolling.stop();
                        positionViewAtBeginning();
                        contentY = originY - topMargin;
                    } else {
                        toEnd();
                    }
                }
                function jump() {
                    root.presenter.followEnd();
                    if (!root.motion) {
                        toEnd();
                        return;
                    }
                    const from = contentY;
                    positionViewAtEnd();
                    scrolling.glide(from, endY());
                }
                // The popover's turn to the top; a row not made yet gets one
                // more try after the next layout.
                function pinTurn() {
                    const row = root.presenter.turnRow(root.presenter.popoverTurn);
                    if (row < 0)
                        return;
                    const from = contentY;
                    positionViewAtIndex(row, ListView.Beginning);
                    if (itemAtIndex(row) === null && !pinRetried) {
                        pinRetried = true;
                        pinLater.restart();
                        return;
                    }
                    if (root.motion)
                        scrolling.glide(from, contentY);
                }

                onContentHeightChanged: report()
                onContentYChanged: report()
                // A banner or hint coming or going resizes the view; that is
                // no scroll of the user's.
                onHeightChanged: {
                    if (!root.presenter.scrolledUp && root.presenter.popoverTurn.length === 0)
                        toEnd();
                    report();
                }
                onUserScrollingChanged: report()
                onCountChanged: {
                    const last = itemAtIndex(count - 1);
                    if (last !== null)
                        lastRowEnd = last.y + last.height;
                }
                // A popover open before the list was made is pinned too.
                Component.onCompleted: {
                    toEnd();
                    placed = true;
                    report();
                    if (root.presenter.popoverTurn.length > 0)
                        pinLater.restart();
                }

                ScrollGlide {
                    id: scrolling
                    flickable: list
                    duration: Metrics.motion.standardDuration
                    easing.type: Easing.OutQuad
                }

                delegate: Item {
                    id: entry

                    required property transcriptParagraph paragraph
                    required property string turnID
                    required property bool turnStart
                    required property int index
                    readonly property real gap: index === 0 ? 0 : (turnStart ? Metrics.transcript.turnGap
                                                                             : Metrics.transcript.paragraphGap)
                    readonly property real headerHeight: turnStart ? headerRow.height + Metrics.transcript.headerGap : 0

                    // Tab walks the paragraphs in the transcript's order,
                    // whichever rows the list made first.
                    onParentChanged: ControlRules.keepInRowOrder(entry, entry.index)
                    x: root.insets.leading
                    width: list.contentWidthLimit
                    height: gap + headerHeight + paragraphView.height

                    function reportEnd() {
                        if (entry.index === list.count - 1)
                            list.lastRowEnd = entry.y + entry.height;
                    }
                    onYChanged: reportEnd()
                    onHeightChanged: reportEnd()
                    onIndexChanged: reportEnd()
                    Component.onCompleted: {
                        ControlRules.keepInRowOrder(entry, entry.index);
                        reportEnd();
                    }

                    Item {
                        id: headerRow
                        visible: entry.turnStart
                        x: root.presenter.gutter
                        y: entry.gap
                        width: entry.width - root.presenter.gutter
                        height: entry.turnStart ? Metrics.transcript.headerHeight : 0

                        MadeWhile {
                            when: entry.turnStart

                            LiveTurnHeader {
                                y: (headerRow.height - height) / 2
                                column: root.presenter
                                scope: root.scope
                                speakers: root.speakers
                                choices: root.choices
                                popoverLayer: transcriptLayer
                                turnID: entry.turnID
                                // A rename changes no row, only the revision; it
                                // is used, so that a compiled binding keeps the read.
                                header: {
                                    const revision = root.presenter.turnRevision;
                                    return revision >= 0 ? root.presenter.turnHeader(entry.turnID)
                                                         : root.presenter.turnHeader("");
                                }
                            }
                        }
                    }
                    TranscriptParagraphView {
                        id: paragraphView
                        y: entry.gap + entry.headerHeight
                        width: entry.width
                        contentWidth: entry.width
                        paragraph: entry.paragraph
                        // A rename changes no row, only the revision; it is
                        // used, so that a compiled binding keeps the read.
                        speaker: {
                            const revision = root.speakers.revision;
                            return revision >= 0 ? root.speakers.displayName(entry.paragraph.speakerID, root.scope)
                                                 : "";
                        }
                    }
                }

                // The partial line's own block under the last row, in the
                // list's content; the bottom margin holds it, the end marker
                // below it and the popover's room.
                Column {
                    id: tail
                    readonly property livePartialBlock block: root.presenter.partialBlock
                    readonly property bool hasBlock: block.shown
                    readonly property real room: hasBlock ? height : 0

                    parent: list.contentItem
                    x: root.insets.leading
                    y: list.count > 0 ? list.lastRowEnd : list.originY
                    width: list.contentWidthLimit
                    visible: hasBlock
                    topPadding: list.count > 0 ? Metrics.transcript.turnGap : 0
                    spacing: Metrics.space.xxs

                    SpeakerHeader {
                        x: root.presenter.gutter
                        person: root.speakers.person(tail.block.speakerID)
                        name: tail.block.name
                        speaking: true
                        renameable: false
                        pending: tail.block.pending
                        avatarSize: 22
                    }
                    PartialLineView {
                        width: parent.width
                        time: tail.block.time
                        text: tail.block.text
                        metrics: root.presenter.metrics
                    }
                }
            }

            Timer {
                id: pinLater
                interval: 0
                onTriggered: list.pinTurn()
            }

            TranscriptPopoverLayer {
                id: transcriptLayer
                anchors.fill: list
                scope: root.scope
                speakers: root.speakers
            }

            Column {
                objectName: AccessibilityID.liveEmpty
                visible: root.presenter.empty
                anchors.centerIn: parent
                width: Math.min(380, area.width - Metrics.space.l * 2)
                topPadding: 48
                bottomPadding: 48
                Accessible.role: Accessible.StaticText
                Accessible.name: root.presenter.emptyTitle
                Accessible.description: root.presenter.emptyBody

                // Made only while it shows: a recording's screen has lines.
                MadeWhile {
                    when: root.presenter.empty

                    Column {
                        width: parent ? parent.width : 0
                        spacing: Metrics.space.s

                        Spinner {
                            visible: root.presenter.emptySpinner
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: 18
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: root.presenter.emptyTitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Tok.t1
                            Styled.textStyle: Type.Headline
                            Accessible.ignored: true
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: root.presenter.emptyBody
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            lineHeight: 1.0
                            color: Tok.t2
                            Styled.textStyle: Type.Control
                            Accessible.ignored: true
                        }
                        Item {
                            visible: root.presenter.emptyStartButton
                            width: parent.width
                            height: startButton.implicitHeight + startButton.y

                            StartRecordingButton {
                                id: startButton
                                presenter: root.live.start
                                y: Metrics.space.snug
                                anchors.horizontalCenter: parent.horizontalCenter
                                title: qsTr("Start recording")
                                large: false
                            }
                        }
                    }
                }
            }

            Button {
                id: jumpButton
                objectName: AccessibilityID.liveJumpToLive
                readonly property bool shown: root.presenter.jumpShown
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Metrics.space.m
                visible: opacity > 0
                enabled: shown
                opacity: shown ? 1 : 0
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                padding: 0
                leftPadding: Metrics.space.group
                rightPadding: Metrics.space.block
                implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
                implicitHeight: 30
                Accessible.role: Accessible.Button
                Accessible.name: root.presenter.jumpLabel
                Accessible.onPressAction: if (enabled) clicked()
                Keys.onReturnPressed: jumpButton.clicked()
                Keys.onEnterPressed: jumpButton.clicked()
                onClicked: list.jump()
                transform: Translate {
                    y: Environment.reduceMotion ? 0 : 8 * (1 - jumpButton.opacity)
                }
                Behavior on opacity {
                    enabled: Environment.motionAllowed
                    NumberAnimation { duration: Metrics.motion.fastDuration; easing.type: Easing.OutQuad }
                }
                contentItem: Row {
                    spacing: Metrics.space.snug

                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "arrow_downward"
                        size: 16
                        color: "white"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.presenter.jumpLabel
                        textFormat: Text.PlainText
                        color: "white"
                        font: ComponentRules.font(false, Type.size(Type.Secondary), Font.DemiBold)
                    }
                }
                background: PopShadow {
                    radius: height / 2

                    ContinuousRect {
                        anchors.fill: parent
                        radius: height / 2
                        color: Tok.accentButton
                    }
                    FocusRing {
                        anchors.fill: parent
                        radius: height / 2
                        visible: jumpButton.visualFocus
                    }
                }
            }
        }
    }
}
