pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// A stored meeting's Transcript tab: the filter bar, the first same-voice
// hint, the editing banner, the transcript as speaker turns of paragraphs,
// and the player (the full bar from M on, the mini player below, whose
// sheet covers the tab's bottom until its Done).
//
// The list is one lazy ListView of paragraph rows, the speaker's header in
// each turn's first row. It scrolls to an edge or reveals a line on every
// request the model makes, follows the playing line while the player
// plays, pins a turn whose rename popover opens to the top and holds still
// until it closes, and reports which turns show at least a fifth of their
// height; the tab's model turns that into the waveform's viewport.
//
// The tab's model is the screen's, which outlives the tab: each showing
// starts it afresh, as a tab of its own would, and ends it.
//
//     MeetingDetailScreen { transcriptTab: Qt.resolvedUrl("DetailTranscriptTab.qml") }
Item {
    id: root

    // The screen's model, which owns this tab's presenter and the player's
    // and the speaker editing's, shared with its inspector.
    required property MeetingDetailModel detail
    readonly property DetailTranscriptTabModel tabModel: root.detail.transcript
    readonly property MeetingPlayerModel playerModel: root.detail.player
    readonly property SpeakersPresenter speakerEditing: root.detail.speakers
    property bool inspectorVisible: false
    readonly property bool wide: root.WindowLayout.context.atLeastM
    readonly property speakerScope scope: root.speakerEditing.meetingScope(root.tabModel.meetingID)
    // Lists of value types, held untyped: the linter takes the list an
    // invokable returns for one of its items. Their readers type them. Each
    // uses `revision`, as a compiled binding drops a read whose value it
    // does not use.
    readonly property var hints: {
        const revision = root.speakerEditing.revision;
        return revision >= 0 ? root.speakerEditing.hints(root.scope) : [];
    }
    readonly property var choices: {
        const revision = root.speakerEditing.revision;
        return revision >= 0 ? root.speakerEditing.choices(root.scope) : [];
    }
    // The transcript metrics the paragraphs are drawn at (their view's own).
    readonly property transcriptMetrics metrics: root.tabModel.metrics

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Transcript")

    Component.onCompleted: {
        root.tabModel.startShowing();
        list.appear();
    }
    Component.onDestruction: root.tabModel.endShowing()

    Connections {
        target: root.tabModel
        function onMeetingIDChanged() {
            list.appear();
        }
        function onScrollRequested(top: bool) {
            list.toEdge(top);
        }
        // A find changes the rows by the model's own removals and insertions:
        // the rows it keeps keep their delegates and those it took away go
        // (see the delegate's gap), so the list only goes back to the first
        // row found. Making every row anew instead held a long transcript's
        // window on each key.
        function onFoundChanged() {
            list.toEdge(true);
        }
        function onRevealRequested(lineID: string, animated: bool) {
            list.reveal(lineID, animated);
        }
        // After the current update, once the popover's header reported.
        function onPopoverTurnChanged() {
            if (root.tabModel.popoverTurn.length > 0)
                pinLater.restart();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TranscriptFilterBar {
            id: filterBar
            Layout.fillWidth: true
            tab: root.tabModel
            wide: root.wide
            // A control outside the transcript gets the keys back; a
            // paragraph may stand far from where the find left the list,
            // so the keys go to the paragraph the list came back to.
            onFindClosed: (opener, reason) => {
                if (opener && opener.visible && !ControlRules.within(opener, list))
                    opener.forceActiveFocus(reason);
                else
                    list.focusShown();
            }
        }

        Column {
            id: hintSlot
            readonly property bool shown: root.hints.length > 0
            // Never set: the card's hint for the moment it is going.
            property speakerHint noHint
            Layout.fillWidth: true
            // Told outright: a layout takes an item's present height for an
            // implicit height of none, so the card's room stayed when it went.
            Layout.preferredHeight: shown ? implicitHeight : 0
            leftPadding: 20
            rightPadding: 20
            topPadding: shown ? Metrics.space.s : 0
            bottomPadding: shown ? Metrics.space.s : 0
            opacity: shown ? 1 : 0
            // Fades in sliding 8 down; the fade alone under reduce motion.
            transform: Translate {
                y: Environment.reduceMotion ? 0 : -8 * (1 - hintSlot.opacity)
            }
            Behavior on opacity {
                enabled: Environment.motionAllowed
                NumberAnimation { duration: Metrics.motion.slowDuration; easing.type: Easing.OutQuad }
            }

            MadeWhile {
                when: hintSlot.shown

                SpeakerHintCard {
                    width: hintSlot.width - hintSlot.leftPadding - hintSlot.rightPadding
                    // The list empties before the card goes.
                    hint: root.hints.length > 0 ? root.hints[0] : hintSlot.noHint
                    scope: root.scope
                    speakers: root.speakerEditing
                }
            }
        }

        Rectangle {
            visible: root.tabModel.editing
            Layout.fillWidth: true
            Layout.preferredHeight: banner.implicitHeight + 14
            color: Tok.accentSoft

            Row {
                id: banner
                x: 20
                width: parent.width - x * 2
                anchors.verticalCenter: parent.verticalCenter
                spacing: Metrics.space.snug

                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "info"
                    size: 15
                    color: Tok.accentText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: banner.width - 21
                    text: qsTr("Editing. Click a word to fix it, or select a term and choose “Add to Glossary” so it’s recognized next time.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.accentText
                    Styled.textStyle: Type.Secondary
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                // The view's unseen highlight takes its row's width at once:
                // grown at its resize speed, it drew frames long after showing.
                highlightResizeDuration: 0

                property var reported: []
                // The row a reveal centred, kept in the middle while the
                // list is still being laid out, until the user scrolls or
                // the rows change under it.
                property int centredRow: -1
                // Set while centring lays the list out again.
                property bool centring: false
                // The keys go to the paragraph the pending reveal centres.
                property bool focusOnCentre: false
                // Where the rows start across the list.
                readonly property real rowX: 12

                objectName: AccessibilityID.detailTranscript
                anchors.fill: parent
                clip: true
                model: root.tabModel.rows
                boundsBehavior: Flickable.StopAtBounds
                interactive: root.tabModel.popoverTurn.length === 0
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Transcript")
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }
                // 14 above the first turn; 20 and a further 320 below the last.
                topMargin: Metrics.space.block
                bottomMargin: 20 + 320

                // Keys a focused paragraph leaves: Page Up and Page Down move
                // by the view's height less a line, so the reader keeps their
                // place; Ctrl+Home and Ctrl+End go to either end.
                Keys.onPressed: (event) => {
                    const control = (event.modifiers & Qt.ControlModifier) !== 0;
                    if (control && (event.key === Qt.Key_Home || event.key === Qt.Key_End)) {
                        list.toEdge(event.key === Qt.Key_Home);
                        event.accepted = true;
                        return;
                    }
                    if (event.key !== Qt.Key_PageUp && event.key !== Qt.Key_PageDown)
                        return;
                    centredRow = -1;
                    scrolling.stop();
                    const step = Math.max(0, height - 40) * (event.key === Qt.Key_PageDown ? 1 : -1);
                    const top = originY - topMargin;
                    const bottom = Math.max(top, originY + contentHeight + bottomMargin - height);
                    contentY = Math.max(top, Math.min(bottom, contentY + step));
                    event.accepted = true;
                }

                // The very edge, margins included: the list's own
                // positioning stops at the first and last rows.
                function toEdge(top: bool) {
                    centredRow = -1;
                    scrolling.stop();
                    if (top) {
                        positionViewAtBeginning();
                        contentY = originY - topMargin;
                    } else {
                        positionViewAtEnd();
                        contentY = Math.max(originY + contentHeight + bottomMargin - height, originY - topMargin);
                    }
                }
                // The detail goes before its tab when the window turns to
                // another screen; a tab without one has nothing to show.
                function appear() {
                    if (root.visible && root.tabModel && root.tabModel.meetingID.length > 0)
                        root.tabModel.appear();
                }

                // The turn to the top at once, then its paragraph to the
                // middle a turn later, when the turn's rows are laid out.
                function reveal(lineID: string, animated: bool) {
                    const turn = root.tabModel.turnRow(lineID);
                    const paragraph = root.tabModel.paragraphRow(lineID);
                    if (turn < 0 || paragraph < 0)
                        return;
                    positionViewAtIndex(turn, ListView.Beginning);
                    centreLater.row = paragraph;
                    centreLater.animated = animated;
                    centreLater.restart();
                }
                function centre(row: int, animated: bool) {
                    if (row < 0 || row >= count) {
                        if (focusOnCentre) {
                            focusOnCentre = false;
                            focusShown();
                        }
                        return;
                    }
                    centring = true;
                    scrolling.stop();
                    centredRow = animated ? -1 : row;
                    const from = contentY;
                    positionViewAtIndex(row, ListView.Center);
                    // The row holds its turn's header above the paragraph.
                    const made = itemAtIndex(row);
                    if (made !== null) {
                        const parts = made.children;
                        for (let i = 0; i < parts.length; ++i) {
                            const part = parts[i];
                            if (part instanceof TranscriptParagraphView)
                                contentY += part.y + part.height / 2 - made.height / 2;
                        }
                    }
                    centring = false;
                    if (focusOnCentre) {
                        focusOnCentre = false;
                        focusRow(row);
                    }
                    if (animated)
                        glide(from, contentY, 250, Easing.InOutQuad);
                }
                // The keys to the paragraph a reveal is bringing to the
                // middle, else to the one shown there, ringed: a key sent
                // them, and nothing else shows where they are.
                function focusShown() {
                    if (centreLater.running) {
                        focusOnCentre = true;
                        return;
                    }
                    let row = indexAt(rowX, contentY + height / 2);
                    if (row < 0)
                        row = indexAt(rowX, contentY + topMargin);
                    if (!focusRow(row))
                        list.forceActiveFocus(Qt.OtherFocusReason);
                }
                function focusRow(row: int): bool {
                    const made = row >= 0 ? itemAtIndex(row) : null;
                    if (made === null)
                        return false;
                    const parts = made.children;
                    for (let i = 0; i < parts.length; ++i) {
                        const part = parts[i];
                        if (part instanceof TranscriptParagraphView) {
                            part.textItem.forceActiveFocus(Qt.TabFocusReason);
                            return true;
                        }
                    }
                    return false;
                }
                // The view resized, or its rows moved under it: rows made
                // before the list had its width take their height a layout
                // later, and rows above the view are measured as they are
                // made. The centred row goes back to the middle, and the
                // turns in view are told again.
                function keepCentred() {
                    if (centredRow >= 0 && !centring)
                        centre(centredRow, false);
                    report();
                }
                function pinTurn(turnID: string) {
                    const turn = root.tabModel.turnRow(turnID.substring(2));
                    if (turn < 0)
                        return;
                    centredRow = -1;
                    const from = contentY;
                    positionViewAtIndex(turn, ListView.Beginning);
                    if (Environment.reduceMotion || Environment.staticMotion)
                        return;
                    glide(from, contentY, 180, Easing.OutQuad);
                }
                function glide(from: real, to: real, duration: int, curve: int) {
                    scrolling.stop();
                    scrolling.duration = Environment.staticMotion ? 0 : duration;
                    scrolling.easing.type = curve;
                    scrolling.glide(from, to);
                }
                // The turns at least a fifth of whose height shows, in order.
                function visibleTurns(): var {
                    const top = contentY;
                    const bottom = contentY + height;
                    const order = [];
                    const total = {};
                    const shown = {};
                    const children = contentItem.children;
                    const rows = [];
                    for (let i = 0; i < children.length; ++i)
                        rows.push(children[i]);
                    rows.sort((a, b) => a.y - b.y);
                    for (const row of rows) {
                        const turn = row.turnID;
                        if (turn === undefined || !row.visible)
                            continue;
                        if (total[turn] === undefined) {
                            order.push(turn);
                            total[turn] = 0;
                            shown[turn] = 0;
                        }
                        total[turn] += row.height;
                        shown[turn] += Math.max(0, Math.min(bottom, row.y + row.height) - Math.max(top, row.y));
                    }
                    return order.filter(turn => total[turn] > 0 && shown[turn] >= 0.2 * total[turn]);
                }
                function report() {
                    if (!root.visible)
                        return;
                    const turns = visibleTurns();
                    if (turns.join("\n") === reported.join("\n"))
                        return;
                    reported = turns;
                    root.tabModel.reportViewport(turns);
                }

                onContentYChanged: report()
                onHeightChanged: keepCentred()
                onContentHeightChanged: keepCentred()
                onOriginYChanged: keepCentred()
                onMovementStarted: centredRow = -1
                onCountChanged: {
                    centredRow = -1;
                    reportLater.restart();
                }
                Component.onDestruction: {
                    if (root.tabModel)
                        root.tabModel.clearViewport();
                }
                // A row the keys reach outside the view (the list keeps its
                // current row made, however far above) comes into view:
                // else Tab stops on it with its ring out of sight. Keys that
                // come in from outside the list (Tab from the find field)
                // go to the rows in view instead, so the reader keeps their
                // place.
                property Item keysBefore: null
                function rowOf(item: Item): Item {
                    let within = item;
                    while (within !== null && within.parent !== list.contentItem)
                        within = within.parent;
                    return within;
                }
                // The first or the last stop of the rows in view.
                function stopInView(first: bool, room: real): Item {
                    let row = list.itemAt(width / 2, contentY + (first ? room : height - room));
                    // A row cut by the edge would move the list for its ring.
                    const beside = row === null ? null : first ? list.itemAt(width / 2, row.y + row.height + 1)
                                                               : list.itemAt(width / 2, row.y - 1);
                    if (beside !== null && (first ? row.y < contentY + room
                                                  : row.y + row.height > contentY + height - room))
                        row = beside;
                    if (row === null)
                        return null;
                    let stop = null;
                    for (let next = row.nextItemInFocusChain(true); next !== null
                         && list.rowOf(next) === row; next = next.nextItemInFocusChain(true)) {
                        if (next === stop)
                            break;
                        stop = next;
                        if (first)
                            break;
                    }
                    return stop;
                }
                function showFocused(item: Item, before: Item) {
                    if (item === null || centring || centreLater.running)
                        return;
                    if (list.rowOf(item) === null)
                        return;
                    // Room for the ring drawn around it.
                    const room = Metrics.dim.focusGap + Metrics.dim.focusRing;
                    const top = item.mapToItem(list, 0, 0).y - room;
                    const bottom = top + item.height + 2 * room;
                    if (top >= 0 && bottom <= height)
                        return;
                    // Keys coming into the rows go to a stop in view; keys the
                    // rename popover gives back to its header stay there.
                    if ((before === null || list.rowOf(before) === null) && !popoverLayer.holds(before)) {
                        const stop = list.stopInView(top < 0, room);
                        if (stop !== null && stop !== item) {
                            // Once the window's own focus change is done.
                            keysInView.stop = stop;
                            keysInView.reason = top < 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason;
                            keysInView.restart();
                            return;
                        }
                    }
                    centredRow = -1;
                    scrolling.stop();
                    contentY += top < 0 || bottom - top > height ? top : bottom - height;
                }
                Connections {
                    target: list.Window.window
                    function onActiveFocusItemChanged() {
                        const item = list.Window.activeFocusItem;
                        const before = list.keysBefore;
                        list.keysBefore = item;
                        list.showFocused(item, before);
                    }
                }
                Connections {
                    target: root
                    function onVisibleChanged() {
                        if (root.visible) {
                            list.appear();
                        } else {
                            list.reported = [];
                            if (root.tabModel)
                                root.tabModel.clearViewport();
                        }
                    }
                }

                ScrollGlide {
                    id: scrolling
                    flickable: list
                }
                Timer {
                    id: keysInView
                    property Item stop: null
                    property int reason: Qt.TabFocusReason
                    interval: 0
                    onTriggered: {
                        if (keysInView.stop !== null)
                            keysInView.stop.forceActiveFocus(keysInView.reason);
                        keysInView.stop = null;
                    }
                }
                // Each runs once on the event loop's next turn, after the
                // current update has laid the list out.
                Timer {
                    id: centreLater
                    property int row: -1
                    property bool animated: false
                    interval: 0
                    onTriggered: list.centre(row, animated)
                }
                Timer {
                    id: pinLater
                    interval: 0
                    onTriggered: list.pinTurn(root.tabModel.popoverTurn)
                }
                Timer {
                    id: reportLater
                    interval: 0
                    onTriggered: list.report()
                }

                delegate: Item {
                    id: entry

                    required property transcriptParagraph paragraph
                    required property string turnID
                    required property bool turnStart
                    required property int index
                    // The first turn stands without a gap. Told by its turn, not
                    // by the row's index: a height that follows the index changes
                    // while the model takes rows away, and the view then keeps
                    // rows it took away, undrawn, for as long as it lives.
                    readonly property real gap: turnStart ? (turnID === root.tabModel.firstTurnID ? 0
                                                                                                 : Metrics.transcript.turnGap)
                                                          : Metrics.transcript.paragraphGap
                    readonly property real headerHeight: turnStart ? headerRow.height + Metrics.transcript.headerGap : 0

                    // A row the model took away while the view still holds a
                    // reference to it is kept by the view, at its last place,
                    // with no index: it is not drawn.
                    visible: entry.index >= 0
                    // Tab walks the paragraphs in the transcript's order,
                    // whichever rows the list made first.
                    onParentChanged: ControlRules.keepInRowOrder(entry, entry.index)
                    Component.onCompleted: ControlRules.keepInRowOrder(entry, entry.index)
                    x: list.rowX
                    width: Math.max(Math.min(780, list.width - 36), 0)
                    height: gap + headerHeight + paragraphView.height

                    Item {
                        id: headerRow
                        visible: entry.turnStart
                        x: root.metrics.gutter
                        y: entry.gap
                        width: entry.width - x
                        height: entry.turnStart ? Metrics.transcript.headerHeight : 0

                        MadeWhile {
                            when: entry.turnStart

                            TranscriptTurnHeader {
                                y: (headerRow.height - height) / 2
                                tab: root.tabModel
                                scope: root.scope
                                speakers: root.speakerEditing
                                choices: root.choices
                                popoverLayer: popoverLayer
                                turnID: entry.turnID
                                // A rename changes no row, only the revision; it
                                // is used, so that a compiled binding keeps the read.
                                // A row find took away can still hear the revision
                                // before it goes, with its entry already gone.
                                header: {
                                    const revision = root.tabModel.turnRevision;
                                    return revision >= 0 && entry ? root.tabModel.turnHeader(entry.turnID)
                                                                  : root.tabModel.turnHeader("");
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
                            const revision = root.speakerEditing.revision;
                            return revision >= 0 ? root.speakerEditing.displayName(entry.paragraph.speakerID, root.scope)
                                                 : "";
                        }
                    }
                }
            }

            TranscriptPopoverLayer {
                id: popoverLayer
                anchors.fill: list
                scope: root.scope
                speakers: root.speakerEditing
            }

            // A meeting recorded without its speech models says where its
            // lines are instead of showing nothing.
            Column {
                objectName: AccessibilityID.detailTranscriptPending
                visible: root.tabModel.pendingTitle.length > 0
                anchors.centerIn: parent
                width: Math.min(Metrics.dim.messageWidth, Math.max(parent.width - Metrics.space.l * 2, 0))
                spacing: Metrics.space.s
                Accessible.role: Accessible.StaticText
                Accessible.name: root.tabModel.pendingTitle
                Accessible.description: root.tabModel.pendingBody

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.tabModel.pendingTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t1
                    Styled.textStyle: Type.Headline
                    Accessible.ignored: true
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.tabModel.pendingBody
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t2
                    Styled.textStyle: Type.Control
                    Accessible.ignored: true
                }
            }
        }

        FullPlayerBar {
            visible: root.wide
            Layout.fillWidth: true
            player: root.playerModel
        }
        MiniPlayer {
            visible: !root.wide
            Layout.fillWidth: true
            player: root.playerModel
            onExpand: root.tabModel.playerSheet = true
        }
    }

    PlayerSheet {
        id: sheet
        readonly property bool shown: root.tabModel.playerSheet && !root.wide
        anchors.bottom: parent.bottom
        width: parent.width
        player: root.playerModel
        visible: opacity > 0
        opacity: shown ? 1 : 0
        transform: Translate {
            y: Environment.reduceMotion ? 0 : 8 * (1 - sheet.opacity)
        }
        Behavior on opacity {
            enabled: Environment.motionAllowed
            NumberAnimation { duration: Metrics.motion.slowDuration; easing.type: Easing.OutQuad }
        }
        onDone: root.tabModel.playerSheet = false

        // The control the keys had reached when the sheet opened: it gets
        // them back when the sheet closes. Opened by a click, there is none,
        // and the keys go back to the window, where Space plays and pauses.
        property Item opener: null
        property int openerReason: Qt.TabFocusReason
        // Opened by the mouse or the keys, the sheet takes the keys, so that
        // Escape closes it.
        onVisibleChanged: {
            if (!sheet.visible || !sheet.shown || sheet.activeFocus)
                return;
            const focused = sheet.Window.activeFocusItem;
            sheet.opener = focused && focused.visualFocus === true ? focused : null;
            sheet.openerReason = sheet.opener ? sheet.opener.focusReason : Qt.TabFocusReason;
            sheet.forceActiveFocus(Qt.OtherFocusReason);
        }
        onShownChanged: {
            if (sheet.shown)
                return;
            const opener = sheet.opener;
            sheet.opener = null;
            // Only keys the sheet holds, or lost as it hid, go on.
            const held = sheet.Window.activeFocusItem;
            let within = held;
            while (within && within !== sheet)
                within = within.parent;
            if (within !== sheet && held !== null && held !== sheet.Window.contentItem)
                return;
            if (opener && opener.visible)
                opener.forceActiveFocus(sheet.openerReason);
            else if (held)
                held.focus = false;
        }
    }
}
