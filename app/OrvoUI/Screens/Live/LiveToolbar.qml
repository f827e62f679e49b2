import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens
import Orvo.Sheets

// The live screen's toolbar row: the title edited in place, the timer or
// "Start recording" with the template, the finishing status or pause and
// stop, the levels with the three menus, the privacy button, bookmark, the
// summary panel button and More. Which items stand where, and their texts,
// come from the screen's model (`live.toolbarItems`); the menus are the
// host's slots, each a view's file made with the model as its `live`,
// which owns the menus' presenter.
ScreenToolbar {
    id: bar

    required property LiveScreenModel live
    property url sourceMenu
    property url contextMenu
    property url translationMenu
    readonly property alias title: title
    readonly property alias moreMenu: moreMenu

    function has(item: string): bool {
        const items = bar.live.toolbarItems;
        for (let i = 0; i < items.length; ++i) {
            if (items[i] === item)
                return true;
        }
        return false;
    }
    function moreItem(action: string): var {
        const items = bar.live.moreItems;
        for (let i = 0; i < items.length; ++i) {
            if (items[i].action === action)
                return items[i];
        }
        return null;
    }
    function openMore() {
        moreMenu.popup(more, more.width - moreMenu.width, more.height + 4);
    }

    leading: 12
    trailing: 10
    spacing: bar.live.toolbarSpacing
    showsDivider: true

    component MenuSlot: Loader {
        id: slot
        required property LiveScreenModel screenModel
        required property url view
        visible: slot.status === Loader.Ready
        Layout.alignment: Qt.AlignVCenter
        // By file, so that the menu is made with the model it shows.
        Component.onCompleted: slot.setSource(slot.view, {
            live: slot.screenModel
        })
    }
    // A More entry from the model's list, with its key at the trailing
    // end; an entry the list does not hold takes no room.
    component LiveMoreEntry: MenuEntry {
        id: moreEntry
        property var entry: null
        objectName: AccessibilityID.liveMoreItem(moreEntry.entry ? moreEntry.entry.action : "")
        visible: moreEntry.entry !== null
        height: moreEntry.visible ? moreEntry.implicitHeight : 0
        text: moreEntry.entry ? moreEntry.entry.title : ""
        rightPadding: 96
        arrow: Text {
            x: moreEntry.width - width - 12
            y: (moreEntry.height - height) / 2
            text: moreEntry.entry ? moreEntry.entry.keyText : ""
            textFormat: Text.PlainText
            color: moreEntry.highlighted ? Tok.onAccent : Tok.t3
            font: ComponentRules.font(false, Type.size(Type.Secondary) * Environment.uiScale, Font.Normal)
        }
    }
    component LevelRow: Row {
        id: levelRow
        required property string label
        required property real level
        spacing: Metrics.space.snug

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            text: levelRow.label
            textFormat: Text.PlainText
            color: Tok.t2
            font: ComponentRules.font(false, 10.5 * Environment.uiScale, Font.Normal)
            Accessible.ignored: true
        }
        LevelMeter {
            anchors.verticalCenter: parent.verticalCenter
            width: 46
            level: levelRow.level
            label: levelRow.label
        }
    }

    EditableTitle {
        id: title
        objectName: AccessibilityID.liveTitle
        field.objectName: AccessibilityID.liveTitleField
        visible: bar.has("title")
        // The class's width at least; a longer title takes the room the
        // row has spare (shared with the gap before the privacy button)
        // up to its whole width, and elides only beyond it.
        Layout.fillWidth: true
        Layout.minimumWidth: bar.live.titleWidth
        Layout.preferredWidth: bar.live.titleWidth
        Layout.maximumWidth: Math.max(bar.live.titleWidth,
                                      Math.ceil(title.label.implicitWidth) + Metrics.space.snug * 2)
        Layout.alignment: Qt.AlignVCenter
        text: bar.live.title
        onEdited: (text) => bar.live.title = text
    }
    RecordingPill {
        objectName: AccessibilityID.liveTimer
        visible: bar.has("timer")
        Layout.alignment: Qt.AlignVCenter
        time: bar.live.elapsedText
        paused: bar.live.paused
        animated: true
    }
    StartRecordingButton {
        objectName: AccessibilityID.liveStart
        presenter: bar.live.start
        visible: bar.has("start")
        Layout.alignment: Qt.AlignVCenter
        title: qsTr("Start recording")
    }
    FinishingStatus {
        objectName: AccessibilityID.liveSaving
        visible: bar.has("saving")
        Layout.alignment: Qt.AlignVCenter
        presenter: bar.live.finishingStatus
        settlingSpeakers: bar.live.settlingSpeakers
        since: bar.live.finishingSince
    }
    IconButton {
        objectName: AccessibilityID.livePause
        visible: bar.has("pause")
        Layout.alignment: Qt.AlignVCenter
        iconName: bar.live.paused ? "play_arrow" : "pause"
        size: 19
        color: Tok.t1
        help: bar.live.pauseHelp
        onActivated: bar.live.pauseOrResume()
    }
    IconButton {
        objectName: AccessibilityID.liveStop
        visible: bar.has("stop")
        Layout.alignment: Qt.AlignVCenter
        iconName: "stop_circle"
        size: 19
        color: Tok.accentText
        help: bar.live.stopHelp
        onActivated: bar.live.stop()
    }

    VSeparator {
        visible: bar.has("levels")
        length: 20
        Layout.alignment: Qt.AlignVCenter
    }
    Column {
        objectName: AccessibilityID.liveLevels
        visible: bar.has("levels")
        Layout.alignment: Qt.AlignVCenter
        spacing: Metrics.space.xs

        LevelRow {
            label: qsTr("Me")
            level: bar.live.meLevel
        }
        LevelRow {
            label: qsTr("Others")
            level: bar.live.othersLevel
        }
    }
    VSeparator {
        visible: bar.has("levels")
        length: 20
        Layout.alignment: Qt.AlignVCenter
    }
    MenuSlot {
        active: bar.has("levels")
        screenModel: bar.live
        view: bar.sourceMenu
    }
    MenuSlot {
        active: bar.has("levels")
        screenModel: bar.live
        view: bar.contextMenu
    }
    MenuSlot {
        active: bar.has("levels")
        screenModel: bar.live
        view: bar.translationMenu
    }
    // One picker serves both places: idle it follows the start button,
    // recording the menus, and nothing stands between in either case.
    Item {
        visible: (bar.has("idleTemplate") || bar.has("levels")) && picker.hasTemplates
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: picker.implicitWidth
        implicitHeight: picker.implicitHeight

        TemplatePicker {
            id: picker
            objectName: AccessibilityID.liveTemplate
            library: bar.live.templates
            faceHeight: 26
            showsSuggestion: true
            showsTitle: bar.has("idleTemplate") || bar.live.toolbarWide
        }
    }

    Row {
        objectName: AccessibilityID.liveCompactLevels
        visible: bar.has("compactLevels")
        Layout.alignment: Qt.AlignVCenter
        leftPadding: Metrics.space.xs
        rightPadding: Metrics.space.xs
        spacing: Metrics.space.snug
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("Me and Others audio levels")

        readonly property alias othersDot: othersDot

        LevelDot {
            anchors.verticalCenter: parent.verticalCenter
            active: true
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Me")
            textFormat: Text.PlainText
            color: Tok.t2
            font: ComponentRules.font(false, 10 * Environment.uiScale, Font.Normal)
            Accessible.ignored: true
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: othersDot.width + Metrics.space.xs
            height: othersDot.height
            Accessible.ignored: true

            LevelDot {
                id: othersDot
                x: 4
                active: bar.live.othersActive
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Others")
            textFormat: Text.PlainText
            color: Tok.t2
            font: ComponentRules.font(false, 10 * Environment.uiScale, Font.Normal)
            Accessible.ignored: true
        }
    }

    Item {
        Layout.fillWidth: true
    }

    Button {
        id: privacy
        objectName: AccessibilityID.livePrivacy
        z: 5
        Layout.alignment: Qt.AlignVCenter
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        padding: 0
        Accessible.role: Accessible.Button
        Accessible.name: bar.live.privacyHelp
        Accessible.onPressAction: if (enabled) clicked()
        ToolTip.visible: hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: bar.live.privacyHelp
        onClicked: bar.live.togglePrivacy()
        Keys.onReturnPressed: bar.live.togglePrivacy()
        Keys.onEnterPressed: bar.live.togglePrivacy()
        contentItem: PrivacyBadge {
            aiOn: bar.live.aiOn
            label: ""
            badgeHeight: 24
            Accessible.ignored: true
        }
        background: FocusRing {
            radius: Metrics.radius.card
            visible: privacy.visualFocus
        }
    }
    IconButton {
        objectName: AccessibilityID.liveBookmark
        visible: bar.has("bookmark")
        Layout.alignment: Qt.AlignVCenter
        iconName: "bookmark_add"
        size: 18
        color: Tok.t2
        help: bar.live.bookmarkHelp
        onActivated: bar.live.bookmark()
    }
    IconButton {
        objectName: AccessibilityID.liveSummaryPanelButton
        visible: bar.has("summaryPanelButton")
        Layout.alignment: Qt.AlignVCenter
        iconName: "right_panel_open"
        size: 18
        color: Tok.t2
        selected: bar.live.inspectorOpen
        help: bar.live.summaryPanelHelp
        Accessible.checkable: true
        Accessible.checked: bar.live.inspectorOpen
        onActivated: bar.live.toggleInspector()
    }
    Button {
        id: more
        objectName: AccessibilityID.liveMore
        Layout.alignment: Qt.AlignVCenter
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        implicitWidth: Metrics.dim.hitTarget
        implicitHeight: implicitWidth
        padding: 0
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("More")
        Accessible.onPressAction: bar.openMore()
        ToolTip.visible: hovered && !moreMenu.visible
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: qsTr("More")
        onClicked: bar.openMore()
        Keys.onReturnPressed: bar.openMore()
        Keys.onEnterPressed: bar.openMore()
        contentItem: MoreMenuLabel {}
        background: FocusedFill {
            radius: Metrics.radius.control
            color: more.hovered ? ControlRules.hoverWash(Environment.colorScheme)
                                : "transparent"
            focused: more.visualFocus
        }
    }

    OrvoMenu {
        id: moreMenu
        objectName: AccessibilityID.liveMoreMenu
        // Wide enough for each whole title beside its key.
        cardWidth: Math.max(240, overlayEntry.naturalWidth + Metrics.inset.menu * 2,
                            summaryEntry.naturalWidth + Metrics.inset.menu * 2,
                            commandsEntry.naturalWidth + Metrics.inset.menu * 2)

        LiveMoreEntry {
            id: overlayEntry
            entry: bar.moreItem("toggleOverlay")
            onTriggered: bar.live.runMoreItem("toggleOverlay")
        }
        LiveMoreEntry {
            id: summaryEntry
            entry: bar.moreItem("toggleSummary")
            onTriggered: bar.live.runMoreItem("toggleSummary")
        }
        MenuDivider {}
        LiveMoreEntry {
            id: commandsEntry
            entry: bar.moreItem("commandPalette")
            onTriggered: bar.live.runMoreItem("commandPalette")
        }
    }
}
