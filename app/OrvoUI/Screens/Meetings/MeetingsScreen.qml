pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The library screen: the toolbar (title and count, the workspace and smart
// workspace chips, the layout switcher, Ask for a workspace, search) over
// the meetings in the layout the model holds, grouped under collapsible
// workspace headers while every meeting is shown, else one flat list, or
// the empty note. One lazy list (`MeetingsList`, the bridge's, kept
// between visits) holds headers, rows and card rows; the header of the
// topmost row stays pinned over it. The scroller is made afresh for each
// layout; `collapsed` is the screen's own and lives as long as it does.
// Up and Down move, Home, End, Page Up and Page Down go to the ends and by a
// page, Return opens a row or toggles a header, the Menu key or
// Shift+F10 opens a row's menu (which stars it), Tab reaches the toolbar.
Rectangle {
    id: root

    // The keys of the collapsed groups.
    property var collapsed: []
    // 0 for XS up to 4 for XL.
    readonly property int sizeClass: WindowLayout.context.sizeClass
    readonly property int layout: AppBridge.navigation.meetingsLayout
    readonly property bool iconOnly: sizeClass === 0
    // Notifies only when it flips, so the scroller is made again only for a
    // new layout or after the note.
    readonly property bool hasMeetings: root.list.shownCount > 0
    readonly property var columns: entries.columns(sizeClass, Environment.uiScale)
    readonly property MeetingsList list: toolbarModel.list
    readonly property alias toolbar: toolbar
    readonly property alias switcher: switcher
    readonly property alias content: content
    // The scroller on show, null while the note is.
    readonly property Item scroller: scrollers.count > 0 ? scrollers.itemAt(0) : null
    // While a group opens or closes: its rows fade and the rest slide.
    property bool animating: false
    // The layout the list's items are in, which the scroller is made for. A
    // switch reaches the list a turn after the model: a scroller made for the
    // new layout at once would make items of the old one's kinds, and its
    // pool would later hand them to rows of another kind, still at their old
    // height, as a group opens (over the next items or apart from them).
    property int shownLayout: -1

    function toggle(groupKey: string) {
        const next = root.collapsed.slice();
        const at = next.indexOf(groupKey);
        if (at >= 0)
            next.splice(at, 1);
        else
            next.push(groupKey);
        root.animating = Environment.motionAllowed;
        if (root.animating)
            settle.restart();
        root.collapsed = next;
    }

    color: Tok.win

    MeetingEntries {
        id: entries
    }
    MeetingsScreenModel {
        id: toolbarModel
        bridge: AppBridge
    }
    // Ends the toggle's animations once they had their time.
    Timer {
        id: settle
        interval: 200
        onTriggered: root.animating = false
    }
    // The bridge's list, kept from the last visit: the screen's own width,
    // width class and collapsed set drive it while the screen lasts.
    Binding {
        target: root.list
        property: "collapsed"
        value: root.collapsed
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: root.list
        property: "width"
        value: root.width
        restoreMode: Binding.RestoreNone
    }
    Connections {
        target: root.list
        // Each application reads the layout the model holds now.
        function onApplied() {
            root.shownLayout = root.layout;
        }
    }
    Binding {
        target: root.list
        property: "sizeClass"
        value: root.sizeClass
        restoreMode: Binding.RestoreNone
    }
    // After the bindings above, so what changed while away is applied
    // with the screen's own state.
    Component.onCompleted: {
        root.list.hold();
        root.shownLayout = root.layout;
    }
    Component.onDestruction: root.list.release()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenToolbar {
            id: toolbar
            Layout.fillWidth: true
            showsDivider: true

            ToolbarTitle {
                id: title
                title: "Meetings"
                count: String(root.list.shownCount)
                // Keeps its width; the workspace chip gives way first.
                Layout.minimumWidth: implicitWidth
            }
            FilterChip {
                objectName: AccessibilityID.meetingsFolderFilter
                visible: toolbarModel.folderChipShown
                iconName: toolbarModel.folderChipIcon
                label: toolbarModel.folderChipName
                spokenName: "Folder " + toolbarModel.folderChipName + ". Show all meetings"
                Layout.fillWidth: true
                Layout.minimumWidth: 60
                Layout.maximumWidth: implicitWidth
                onActivated: toolbarModel.clearFolderFilter()
            }
            FilterChip {
                id: smartChip
                visible: toolbarModel.smartChipShown
                iconName: toolbarModel.smartChipIcon
                label: toolbarModel.smartChipLabel
                spokenName: "Filtered by " + toolbarModel.smartChipLabel + ". Show all meetings"
                onActivated: toolbarModel.clearSmartFolder()
            }
            Item {
                Layout.fillWidth: true
            }
            SegmentedControl {
                id: switcher
                options: [{label: "List", icon: "view_list"}, {label: "Cards", icon: "category"},
                    {label: "Compact", icon: "segment"}]
                selection: root.layout >= 0 && root.layout < 3 ? root.layout : 0
                segmentHeight: 22
                fontSize: Type.size(Type.Secondary)
                paddingX: root.sizeClass <= 1 ? 7 : 9
                radius: Metrics.radius.button
                segmentIDs: [AccessibilityID.meetingsLayout("list"),
                    AccessibilityID.meetingsLayout("cards"), AccessibilityID.meetingsLayout("compact")]
                iconOnly: root.iconOnly
                onSelected: index => {
                    AppBridge.navigation.meetingsLayout = index;
                    // A pick writes the selection; it follows the model again.
                    switcher.selection = Qt.binding(() => root.layout >= 0 && root.layout < 3
                                                    ? root.layout : 0);
                }
                ToolTip.visible: switcherHover.hovered
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: "Change how meetings are laid out"

                HoverHandler {
                    id: switcherHover
                }
            }
            ToolbarTextButton {
                id: ask
                objectName: AccessibilityID.meetingsAskFolder
                visible: toolbarModel.askShown
                iconName: "auto_awesome"
                iconColor: Tok.accentText
                title: "Ask"
                fontSize: Type.size(Type.Control)
                iconOnly: root.iconOnly
                ToolTip.visible: hovered
                ToolTip.text: "Ask across this workspace (meetings with AI on)"
                onActivated: toolbarModel.askAcrossFolder()
            }
            ToolbarSearchButton {
                onActivated: toolbarModel.openSearch()
            }
        }
        ColumnHeader {
            Layout.fillWidth: true
            visible: root.list.grouped && root.list.shownCount > 0 && root.layout === 0
            sizeClass: root.sizeClass
            columns: root.columns
        }
        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyLibraryNote {
                anchors.fill: parent
                visible: root.list.shownCount === 0
                objectName: AccessibilityID.meetingsEmpty
                title: root.list.emptyTitle
                detail: root.list.emptyDetail
            }
            // Keyed by the list's layout: a switch makes a new scroller
            // rather than morphing rows into cards.
            Repeater {
                id: scrollers
                model: root.hasMeetings && root.shownLayout >= 0 ? [root.shownLayout] : []

                // The lazy list of one layout with the pinned copy of the
                // topmost row's header over it.
                Item {
                    id: scroller

                    required property int modelData
                    width: content.width
                    height: content.height

                    readonly property alias view: view
                    readonly property alias pinned: pinned
                    readonly property alias bar: bar
                    // The topmost visible row and the header it scrolls under, as
                    // MeetingsList.headerOf gives it; the copy shows once that header
                    // has moved up under the top edge or out of view.
                    // Each reads the list's revision and uses it: a compiled
                    // binding drops a read whose value goes unused.
                    readonly property int topRow: root.list.revision >= 0
                        ? view.indexAt(8, view.contentY + 1) : -1
                    readonly property meetingsHeaderFace pinnedHeader: root.list.headerOf(
                        root.list.revision >= 0 ? scroller.topRow : -1)
                    readonly property bool pinnedShown: {
                        if (!scroller.pinnedHeader.present)
                            return false;
                        if (scroller.topRow !== scroller.pinnedHeader.row)
                            return true;
                        const item = view.itemAtIndex(scroller.topRow);
                        return item !== null && item.y < view.contentY - 0.5;
                    }

                    // The current item moves into view and takes the keys,
                    // clear of the pinned header drawn over the list's top.
                    function focusCurrent() {
                        view.positionViewAtIndex(view.currentIndex, ListView.Contain);
                        // Moving up may pin another header (or none): twice at most.
                        for (let pass = 0; pass < 2 && view.currentItem !== null; ++pass) {
                            const covered = scroller.pinnedShown ? pinned.height : 0;
                            const top = view.currentItem.y - covered;
                            if (top >= view.contentY - 0.5)
                                break;
                            view.contentY = Math.max(view.originY, top);
                        }
                        if (view.currentItem !== null)
                            view.currentItem.forceActiveFocus();
                    }

                    ListView {
                        id: view
                        objectName: AccessibilityID.meetingsList
                        anchors.fill: parent
                        clip: true
                        model: root.list.items
                        boundsBehavior: Flickable.StopAtBounds
                        // The items scrolled out are handed to those
                        // scrolled in: making one costs far more than
                        // binding it to another.
                        reuseItems: true
                        // Nothing made ahead of the view: a screen shown
                        // anew draws its rows in one frame instead of
                        // making those below in the frames after it.
                        cacheBuffer: 0
                        activeFocusOnTab: true
                        keyNavigationEnabled: true
                        highlightFollowsCurrentItem: false
                        Accessible.role: Accessible.List
                        Accessible.name: "Meetings"
                        ScrollBar.vertical: bar
                        // Home, End and the page keys move as the arrows do;
                        // the current item then takes the keys (below).
                        Keys.onPressed: event => {
                            if (ListKeys.move(view, event))
                                event.accepted = true;
                        }
                        onActiveFocusChanged: {
                            if (activeFocus)
                                scroller.focusCurrent();
                        }
                        onCurrentIndexChanged: {
                            if (view.activeFocus)
                                scroller.focusCurrent();
                        }

                        // One item of the list by its kind: a group header, the
                        // column header, a row or a card row. A focus scope, so the
                        // view inside keeps the keys when the list hands the focus to
                        // its current item; Return and the menu keys are the views'.
                        delegate: FocusScope {
                            id: slot

                            required property int index
                            required property string kind
                            required property string groupKey
                            required property string folderID
                            required property string name
                            // A header's count is the list's, so a meeting
                            // that changes groups leaves the headers' rows be.
                            readonly property int count: slot.kind === "group"
                                                         ? root.list.groupCounts[slot.groupKey] ?? 0 : 0
                            required property bool expanded
                            required property bool closesGrid
                            required property meetingEntry meeting
                            required property var cards
                            // Kept by the list for its next item: hidden (the
                            // list leaves one it let go of during a transition
                            // on show, even a disabled one), and its views let
                            // their names go, so no look-up finds a meeting or
                            // group that is not on show.
                            property bool pooled: false
                            // The name a view of the item goes by: none of
                            // its own while pooled.
                            function shownName(name: string): string {
                                return slot.pooled ? AccessibilityID.meetingsPooledItem : name;
                            }

                            ListView.onPooled: slot.pooled = true
                            ListView.onReused: slot.pooled = false
                            // The arrows go on from the item that has the
                            // focus, also one a click gave it; the column
                            // titles are no stop, and hand it on to the row
                            // under them. An item handed to another kind makes
                            // its view after its scope lost the one that had
                            // the focus: the focus goes on into the view.
                            onActiveFocusChanged: {
                                if (!slot.activeFocus)
                                    return;
                                view.currentIndex = slot.kind === "columns"
                                    ? Math.min(slot.index + 1, view.count - 1) : slot.index;
                                if (slot.Window.activeFocusItem !== slot)
                                    return;
                                for (const views of [groupView, columnsView, rowView, compactView,
                                                     cardsView]) {
                                    if (views.count > 0) {
                                        views.itemAt(0).forceActiveFocus();
                                        return;
                                    }
                                }
                            }

                            visible: !slot.pooled
                            // The scroll bar lies over the rows' trailing padding.
                            width: view.width
                            // Its view's height, which its Repeater makes a
                            // moment later: until then the least of its kind,
                            // so the list never lays items out at no height.
                            // The view's own, not the column's, which follows
                            // only once the column is laid out: an item handed
                            // to another kind would keep its old height until
                            // then, and the list would place the items after
                            // it where they no longer are.
                            height: slot.madeHeight > 0 ? slot.madeHeight
                                : slot.kind === "group" ? 32 : slot.kind === "columns" ? 30
                                : slot.kind === "cards" ? 162 : root.layout === 2 ? 32 : 52
                            readonly property real madeHeight: {
                                for (const views of [groupView, columnsView, rowView, compactView,
                                                     cardsView]) {
                                    const made = views.count > 0 ? views.itemAt(0) as Item : null;
                                    if (made !== null)
                                        return made.height;
                                }
                                return 0;
                            }

                            // The window's own colour, opaque, under every
                            // item: the software renderer then folds what it
                            // repaints into one band an item instead of a
                            // piece for each text and icon, which otherwise
                            // costs most of a frame. Not while items fade and
                            // slide over each other.
                            Rectangle {
                                anchors.fill: parent
                                color: Tok.win
                                visible: !root.animating && Tok.win.a === 1
                            }
                            // The one view of the item's kind.
                            Column {
                                id: body
                                width: parent.width

                                MadeWhile {
                                    id: groupView
                                    when: slot.kind === "group"
                                    FolderGroupHeader {
                                        objectName: slot.shownName(AccessibilityID.meetingsGroup(slot.groupKey))
                                        // The list is the one stop of Tab; the
                                        // arrows move inside it.
                                        focusPolicy: Qt.ClickFocus
                                        focus: true
                                        width: body.width
                                        ringTrailing: bar.width
                                        groupKey: slot.groupKey
                                        folderID: slot.folderID
                                        folders: toolbarModel.folders
                                        name: slot.name
                                        count: slot.count
                                        expanded: slot.expanded
                                        onToggle: root.toggle(slot.groupKey)
                                    }
                                }
                                MadeWhile {
                                    id: columnsView
                                    when: slot.kind === "columns"
                                    ColumnHeader {
                                        width: body.width
                                        sizeClass: root.sizeClass
                                        columns: root.columns
                                    }
                                }
                                MadeWhile {
                                    id: rowView
                                    when: slot.kind === "meeting" && scroller.modelData !== 2
                                    MeetingRow {
                                        objectName: slot.shownName(AccessibilityID.meetingRow(slot.meeting.id))
                                        width: body.width
                                        ringTrailing: bar.width
                                        activeFocusOnTab: false
                                        focus: true
                                        meeting: slot.meeting
                                        entries: toolbarModel.entries
                                        folders: toolbarModel.folders
                                        columns: root.columns
                                        showsFolder: !root.list.grouped
                                    }
                                }
                                MadeWhile {
                                    id: compactView
                                    when: slot.kind === "meeting" && scroller.modelData === 2
                                    CompactMeetingRow {
                                        objectName: slot.shownName(AccessibilityID.meetingRow(slot.meeting.id))
                                        width: body.width
                                        ringTrailing: bar.width
                                        activeFocusOnTab: false
                                        focus: true
                                        meeting: slot.meeting
                                        entries: toolbarModel.entries
                                        folders: toolbarModel.folders
                                        showsFolder: !root.list.grouped
                                    }
                                }
                                MadeWhile {
                                    id: cardsView
                                    when: slot.kind === "cards"
                                    FocusScope {
                                        id: cardLine

                                        function focusCard(at: int) {
                                            const card = cardRepeater.itemAt(
                                                Math.max(0, Math.min(at, cardRepeater.count - 1)));
                                            if (card !== null)
                                                card.forceActiveFocus();
                                        }

                                        width: body.width
                                        focus: true
                                        // The row is as high as its tallest card.
                                        height: Metrics.space.m
                                                + root.list.cardRowHeight([cardsRow.implicitHeight])
                                                + (slot.closesGrid ? Metrics.space.m : 0)

                                        Row {
                                            id: cardsRow
                                            x: WindowLayout.context.padX
                                            y: 12
                                            spacing: Metrics.space.m

                                            // By count: a card row handed other
                                            // meetings keeps its cards.
                                            Repeater {
                                                id: cardRepeater
                                                model: slot.cards.length

                                                MeetingGridCard {
                                                    required property int index

                                                    objectName: slot.shownName(AccessibilityID.meetingRow(meeting.id))
                                                    width: root.list.cardWidth
                                                    activeFocusOnTab: false
                                                    focus: index === 0
                                                    meeting: slot.cards[index]
                                                    entries: toolbarModel.entries
                                                    folders: toolbarModel.folders
                                                    showsFolder: !root.list.grouped
                                                    Keys.onLeftPressed: cardLine.focusCard(index - 1)
                                                    Keys.onRightPressed: cardLine.focusCard(index + 1)
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        add: Transition {
                            enabled: root.animating
                            NumberAnimation {
                                property: "opacity"
                                from: 0
                                to: 1
                                duration: Metrics.motion.fastDuration
                                easing.type: Easing.OutQuad
                            }
                        }
                        remove: Transition {
                            enabled: root.animating
                            NumberAnimation {
                                property: "opacity"
                                to: 0
                                duration: Metrics.motion.fastDuration
                                easing.type: Easing.OutQuad
                            }
                        }
                        displaced: Transition {
                            enabled: root.animating
                            NumberAnimation {
                                property: "y"
                                duration: Metrics.motion.fastDuration
                                easing.type: Easing.OutQuad
                            }
                        }
                    }
                    Item {
                        id: pinned
                        width: view.width
                        height: scroller.pinnedHeader.kind === "columns" ? pinnedColumns.height
                                                                          : pinnedGroup.height
                        visible: scroller.pinnedShown

                        FolderGroupHeader {
                            id: pinnedGroup
                            objectName: AccessibilityID.meetingsPinnedHeader
                            width: parent.width
                            visible: scroller.pinnedHeader.kind === "group"
                            focusPolicy: Qt.ClickFocus
                            groupKey: scroller.pinnedHeader.groupKey
                            folderID: scroller.pinnedHeader.folderID
                            folders: toolbarModel.folders
                            name: scroller.pinnedHeader.name
                            count: scroller.pinnedHeader.count
                            expanded: scroller.pinnedHeader.expanded
                            onToggle: root.toggle(scroller.pinnedHeader.groupKey)
                        }
                        ColumnHeader {
                            id: pinnedColumns
                            width: parent.width
                            visible: scroller.pinnedHeader.kind === "columns"
                            sizeClass: root.sizeClass
                            columns: root.columns
                        }
                    }
                    // The list's scroll bar, drawn and taking presses over the
                    // pinned header: inside the list its thumb went under the
                    // header near the top, and a press there opened or closed
                    // the group. Raised, as the list stacks it right after
                    // itself.
                    ScrollBar {
                        id: bar
                        z: 1
                        anchors.top: view.top
                        anchors.right: view.right
                        anchors.bottom: view.bottom
                        policy: ScrollBar.AlwaysOn
                    }
                }
            }
        }
    }

    // The workspace and smart workspace chips: icon, name and a close mark
    // on an accent capsule; a click clears the filter.
    component FilterChip: T.AbstractButton {
        id: chip

        property string iconName
        property string label
        property string spokenName
        signal activated()

        implicitHeight: 22
        implicitWidth: Metrics.space.s * 2 + leadIcon.width + closeIcon.width + Metrics.space.xs * 2
                       + labelText.implicitWidth
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        onClicked: chip.activated()
        Keys.onReturnPressed: chip.activated()
        Keys.onEnterPressed: chip.activated()
        Accessible.role: Accessible.Button
        Accessible.name: spokenName
        Accessible.onPressAction: chip.activated()
        ToolTip.visible: hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: "Show all meetings"

        background: Rectangle {
            radius: height / 2
            color: Tok.accentSoft

            FocusRing {
                anchors.fill: parent
                radius: parent.radius
                visible: chip.visualFocus
            }
        }
        contentItem: chipContent

        // The label, apart from `contentItem` so that its parts have ids.
        Item {
            id: chipContent

            IconView {
                id: leadIcon
                x: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                icon: chip.iconName.length > 0 ? chip.iconName : "folder"
                size: 13
                color: Tok.accentText
            }
            Text {
                id: labelText
                x: leadIcon.x + leadIcon.width + Metrics.space.xs
                anchors.verticalCenter: parent.verticalCenter
                // The room the icons leave; the name elides in it.
                width: Math.max(0, Math.min(implicitWidth, chip.width - Metrics.space.s * 2
                                            - leadIcon.width - closeIcon.width - Metrics.space.xs * 2))
                text: chip.label
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Tok.accentText
                Styled.textStyle: Type.Secondary
                Accessible.ignored: true
            }
            IconView {
                id: closeIcon
                x: labelText.x + labelText.width + Metrics.space.xs
                anchors.verticalCenter: parent.verticalCenter
                icon: "close"
                size: 13
                color: Tok.accentText
            }
        }
    }

    // The list layout's column titles: a 28-point lead matching the rows'
    // star column, "Title" in the room left, then the width class's columns.
    component ColumnHeader: Rectangle {
        id: header

        required property int sizeClass
        required property var columns
        readonly property var titles: header.sizeClass === 0 ? ["Date"]
            : header.sizeClass === 1 ? ["Date", "Summary"]
            : ["Template", "Date", "Duration", "Speakers", "Summary"]
        readonly property real columnsWidth: {
            let total = 0;
            for (let i = 0; i < header.titles.length && i < header.columns.length; ++i)
                total += header.columns[i];
            return total;
        }

        implicitHeight: 30
        color: Tok.win
        Accessible.role: Accessible.Row
        Accessible.name: "Title, " + titles.join(", ")

        // A positioner, not a row layout: the titles change with the width
        // class, and a row layout that lost its items to a class change
        // while it was being arranged crashed.
        Row {
            id: titleRow
            anchors.fill: parent
            anchors.leftMargin: WindowLayout.context.padX
            anchors.rightMargin: WindowLayout.context.padX
            spacing: 0

            Item {
                width: Metrics.dim.hitTarget
                height: 1
                anchors.verticalCenter: titleRow.verticalCenter
            }
            Text {
                width: Math.max(0, titleRow.width - Metrics.dim.hitTarget - header.columnsWidth)
                anchors.verticalCenter: titleRow.verticalCenter
                text: "Title"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tok.t2
                Styled.textStyle: Type.Caption
                Accessible.ignored: true
            }
            Repeater {
                model: header.titles
                Text {
                    required property string modelData
                    required property int index
                    width: index < header.columns.length ? header.columns[index] : 0
                    anchors.verticalCenter: titleRow.verticalCenter
                    text: modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tok.t2
                    Styled.textStyle: Type.Caption
                    Accessible.ignored: true
                }
            }
        }
        Hairline {
            edge: Qt.BottomEdge
            color: Tok.border
        }
    }
}
