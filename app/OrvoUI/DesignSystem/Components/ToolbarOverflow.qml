pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem

// Toolbar icon buttons of which the first `visibleCount` are shown ("toolbar."
// and the item's id); the rest, in order, are the entries of a "More" menu
// ("toolbar.more") that opens under its ellipsis. The split is by count
// alone (StatusRules); a negative count is 0. Items are
// {id, title, icon}; a button or an entry reports `activated(id)`.
//
//     ToolbarOverflow {
//         items: [{id: "share", title: qsTr("Share"), icon: "ios_share"}, ...]
//         visibleCount: layout.sizeClass === "s" ? 1 : 3
//         onActivated: (id) => run(id)
//     }
Row {
    id: root

    property var items: []
    // How many items are buttons (the design's `visible`, a name Item owns).
    property int visibleCount: 0
    signal activated(string itemID)

    readonly property overflowSplitFace split: StatusRules.overflowSplit(items.length,
                                                                               visibleCount)
    readonly property var buttonItems: items.slice(0, split.buttons)
    readonly property var menuItems: split.menu ? items.slice(split.buttons) : []
    readonly property alias moreButton: more
    readonly property alias menu: menu

    spacing: Metrics.space.xxs

    Repeater {
        model: root.buttonItems

        IconButton {
            required property var modelData

            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            objectName: AccessibilityID.toolbarItem(modelData.id)
            iconName: modelData.icon
            size: 17
            color: Tok.t2
            help: modelData.title
            frame: 28
            onActivated: root.activated(modelData.id)
        }
    }

    T.AbstractButton {
        id: more

        objectName: AccessibilityID.toolbarMore
        anchors.verticalCenter: parent.verticalCenter
        visible: root.split.menu
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        implicitWidth: Metrics.dim.hitTarget
        implicitHeight: implicitWidth
        padding: 0
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("More")
        Accessible.onPressAction: more.openMenu()
        ToolTip.visible: hovered && !menu.visible
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: qsTr("More")

        function openMenu() {
            menu.popup(more, 0, more.height);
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

    Menu {
        id: menu

        objectName: AccessibilityID.toolbarMoreMenu
        palette.window: Tok.pop
        palette.windowText: Tok.t1
        palette.light: Tok.accentSoft
        palette.midlight: Tok.accentSoft
        palette.dark: Tok.border
        palette.mid: Tok.border

        Instantiator {
            model: root.menuItems
            delegate: MenuItem {
                id: entry
                required property var modelData

                objectName: AccessibilityID.toolbarMoreItem(modelData.id)
                text: modelData.title
                Accessible.role: Accessible.MenuItem
                Accessible.name: text
                Accessible.onPressAction: if (entry.enabled) entry.clicked()
                contentItem: Text {
                    leftPadding: entry.indicator ? entry.indicator.width : 0
                    text: entry.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: entry.font
                    color: entry.palette.windowText
                    verticalAlignment: Text.AlignVCenter
                }
                onTriggered: root.activated(modelData.id)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
