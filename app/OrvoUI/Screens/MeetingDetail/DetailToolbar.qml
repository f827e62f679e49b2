import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The meeting's toolbar: Back, the place of the title below a tall window,
// Ask, the transcript and Split toggles, Regenerate, Share and the button
// of the more menu. Narrow windows keep the buttons' icons alone; the names
// stay for assistive tools.
ScreenToolbar {
    id: toolbar

    required property MeetingDetailModel detail
    required property bool oneRowHeader
    // The more menu, which the Menu button opens under itself.
    required property Menu moreMenu
    // The height of the title row that sits in `titleSlot`.
    property real titleHeight: 0
    readonly property alias titleSlot: toolbarTitleSlot

    // Tooltips end in two spaces and the key; assistive tools hear the
    // words before them.
    function spoken(help: string): string {
        const cut = help.indexOf("  ");
        return cut < 0 ? help : help.substring(0, cut);
    }

    // The title on the buttons' row is one line at most 16 high: the short
    // toolbar holds it, and the transcript and summary keep the height.
    implicitHeight: toolbar.oneRowHeader || WindowLayout.context.isShort ? Metrics.dim.toolbarShort
                                                                    : Metrics.dim.toolbar
    leading: Metrics.space.group
    trailing: Metrics.space.m
    spacing: Metrics.space.snug
    showsDivider: false

    HoverHandler {
        id: pointer
    }

    IconButton {
        objectName: AccessibilityID.detailBack
        iconName: "chevron_left"
        size: 20
        color: Tok.t2
        frame: 28
        help: CommandKeys.hint(qsTr("Back"), "back")
        Accessible.name: toolbar.spoken(help)
        onActivated: toolbar.detail.back()
    }
    Text {
        visible: !toolbar.oneRowHeader
        text: qsTr("Meetings")
        textFormat: Text.PlainText
        color: Tok.t2
        Styled.textStyle: Type.Body
    }
    Item {
        visible: !toolbar.oneRowHeader
        Layout.fillWidth: true
    }
    // The title's place in a window below tall: all the room the
    // buttons leave.
    Item {
        id: toolbarTitleSlot
        visible: toolbar.oneRowHeader
        Layout.fillWidth: true
        Layout.leftMargin: Metrics.space.xxs
        Layout.rightMargin: Metrics.space.snug
        implicitHeight: toolbar.titleHeight
    }
    DetailToolbarButton {
        objectName: AccessibilityID.detailAsk
        iconName: "auto_awesome"
        iconColor: Tok.accentText
        title: toolbar.detail.wide ? qsTr("Ask") : ""
        spokenTitle: qsTr("Ask")
        onActivated: toolbar.detail.ask()
    }
    DetailToolbarButton {
        objectName: AccessibilityID.summaryToggleTranscript
        visible: toolbar.detail.showsTranscriptToggle
        iconName: "view_column_2"
        title: toolbar.detail.wide ? qsTr("Transcript") : ""
        spokenTitle: qsTr("Transcript")
        selected: toolbar.detail.summaryTranscriptVisible
        help: qsTr("Show or hide the transcript")
        Accessible.checkable: toolbar.detail.wide
        Accessible.checked: toolbar.detail.wide && toolbar.detail.summaryTranscriptVisible
        onActivated: toolbar.detail.toggleTranscript()
    }
    DetailToolbarButton {
        objectName: AccessibilityID.detailSplit
        visible: toolbar.detail.showsSplit
        iconName: "view_column_2"
        title: qsTr("Split")
        spokenTitle: qsTr("Split")
        selected: toolbar.detail.splitDetail
        help: qsTr("Summary + Transcript side by side")
        Accessible.checkable: true
        Accessible.checked: toolbar.detail.splitDetail
        onActivated: toolbar.detail.toggleSplit()
    }
    DetailToolbarButton {
        id: regenerate
        objectName: AccessibilityID.detailRegenerate
        iconName: "refresh"
        title: toolbar.detail.wide ? qsTr("Regenerate") : ""
        spokenTitle: qsTr("Regenerate")
        enabled: toolbar.detail.regenerateEnabled
        // Why it is greyed, when nothing can be sent; a greyed button gets
        // no hover of its own, so the toolbar's pointer shows the tooltip.
        help: toolbar.detail.regenerateHelp
        pointed: pointer.hovered
                 && regenerate.contains(regenerate.mapFromItem(pointer.parent, pointer.point.position))
        Accessible.description: toolbar.detail.regenerateHelp
        onActivated: toolbar.detail.regenerate()
    }
    DetailToolbarButton {
        objectName: AccessibilityID.detailShare
        iconName: "ios_share"
        title: toolbar.detail.wide ? qsTr("Share") : ""
        spokenTitle: qsTr("Share")
        help: CommandKeys.hint(qsTr("Share / Export"), "export")
        onActivated: toolbar.detail.share()
    }
    T.AbstractButton {
        id: more
        objectName: AccessibilityID.detailMore
        Layout.alignment: Qt.AlignVCenter
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        implicitWidth: Metrics.dim.hitTarget
        implicitHeight: implicitWidth
        padding: 0
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("More")
        Accessible.onPressAction: more.openMenu()
        ToolTip.visible: hovered && !toolbar.moreMenu.visible
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: qsTr("More")

        function openMenu() {
            toolbar.moreMenu.popup(more, more.width - toolbar.moreMenu.width, more.height + 4);
        }

        onClicked: openMenu()
        Keys.onReturnPressed: openMenu()
        Keys.onEnterPressed: openMenu()

        contentItem: MoreMenuLabel {}
        background: FocusedFill {
            radius: Metrics.radius.control
            color: more.hovered ? ControlRules.hoverWash(Environment.colorScheme)
                                : "transparent"
            focused: more.visualFocus
        }
    }
}
