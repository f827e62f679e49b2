pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// The main window's menu bar over the command table, and the table's keys
// bound as application shortcuts, so that they reach the app from each of
// its windows and over every sheet. The menus, their order and separators
// come from `commands.menus`; each item's title and state from
// `commands.items`, re-read whenever the table changes. A menu makes its
// items when it first opens. A disabled command neither shows as enabled nor
// runs from its keys. A text editor that wants a key for itself claims it
// (ShortcutOverride) and keeps it.
//
// The desktop's keys for menus: F10 opens the first menu (and closes an open
// one), Alt and a menu's underlined letter open that menu, and in an open
// menu an item's underlined letter runs it. The player's keys (Space, Left,
// Right) reach the table only when no item of the window took them
// (`UnclaimedKeys`), and never while a menu is open or the bar has the
// focus: the bar walks its menus on the arrows without accepting them.
//
// A menu that closed itself on Escape with the pointer still over its title
// would leave the bar believing it open (the title lit, the next click only
// "closing" it): there Escape closes it through its title, as a click on
// the title does.
//
// The shell makes it with the table and sets it as the main window's
// `menuBar`.
MenuBar {
    id: root

    property OrvoCommands commands: null
    // The bound shortcuts, for tests.
    readonly property alias shortcuts: shortcuts
    // The bar and each of its titles.
    readonly property real barHeight: 28

    // The table's items as the last change left them, read once per change:
    // each read of `commands.items` makes the whole table anew, and every
    // shortcut and item looks its entry up here.
    readonly property var table: root.commands ? root.commands.items : ({})
    // The bar's menu that is open, if one is.
    property Menu shownMenu: null
    // The bar's current title (`highlighted`), if one is.
    property MenuBarItem currentTitle: null
    // The item outside the bar and its menus that last had the keys.
    property Item contentFocus: null

    // Whether `item` is the bar, one of its titles or in an open popup.
    function holds(item: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === root || at === root.T.Overlay.overlay)
                return true;
        }
        return false;
    }

    // A menu closed by Escape through its title leaves the keys on the
    // title; once the pointer leaves the bar, Qt lets go of its current
    // title and the arrows would start over from the first, so the keys go
    // back to where they were before the menu opened.
    function returnKeys() {
        if (root.activeFocus && root.shownMenu === null && root.currentTitle === null
                && root.contentFocus)
            root.contentFocus.forceActiveFocus();
    }

    function entry(id: string): var {
        return root.table[id];
    }

    // The title with its access key underlined; the titles are the table's
    // own words, with no markup of their own.
    function marked(title: string, at: int): string {
        if (at < 0 || at >= title.length)
            return title;
        return title.slice(0, at) + "<u>" + title.charAt(at) + "</u>" + title.slice(at + 1);
    }

    // The bar's title of the menu, which runs the bar's own opening and
    // closing when triggered.
    function openMenuAt(index: int) {
        const title = root.itemAt(index) as MenuBarItem;
        if (title)
            title.triggered();
    }

    // Where the access key is in a menu's title.
    function menuAccessKeyAt(title: string): int {
        for (const spec of (root.commands ? root.commands.menus : [])) {
            if (spec.title === title)
                return spec.accessKeyAt;
        }
        return -1;
    }

    // Escape: under the pointer through its title, so that the bar knows it
    // closed; elsewhere the bar lets go of it on its own.
    function closeMenu(menu: Menu) {
        for (let i = 0; i < root.count; ++i) {
            const title = root.itemAt(i) as MenuBarItem;
            if (!title || title.menu !== menu || !menu.visible)
                continue;
            if (title.hovered)
                title.triggered();
            else
                menu.close();
        }
    }

    // F10: the open menu closes, else the first opens.
    function toggleFirstMenu() {
        for (let i = 0; i < root.count; ++i) {
            const menu = root.menuAt(i);
            if (menu && menu.visible) {
                root.openMenuAt(i);
                return;
            }
        }
        root.openMenuAt(0);
    }

    // The menus, each with its entries; their items are made when the menu
    // first opens (fill).
    function build() {
        while (root.count > 0)
            root.removeMenu(root.menuAt(0));
        if (!root.commands)
            return;
        for (const spec of root.commands.menus) {
            root.addMenu(menuComponent.createObject(root, {
                title: spec.title,
                accessKey: spec.accessKey,
                accessKeyAt: spec.accessKeyAt,
                entries: spec.entries
            }));
        }
    }

    // A menu's items and its card, before it shows for the first time: most
    // menus of a run are never opened, and each item is a control with its
    // shortcut and bindings to the table.
    function fill(menu: BarMenu) {
        if (menu.filled)
            return;
        menu.filled = true;
        // Card and items are made in the bar's scene, and the menu takes them
        // over: a menu is a popup, no item, and an item made with it as its
        // parent would have no scene to go to (Qt warns of one).
        menu.background = cardComponent.createObject(root);
        for (const id of menu.entries) {
            if (id.length === 0)
                menu.addItem(separatorComponent.createObject(root));
            else
                menu.addItem(itemComponent.createObject(root, {
                    commandID: id
                }));
        }
    }

    objectName: AccessibilityID.menuBar
    Accessible.role: Accessible.MenuBar
    Accessible.name: qsTr("Menu bar")
    onCommandsChanged: build()
    // Unless setting the table (as the shell does, while making the bar)
    // built the menus already.
    Component.onCompleted: {
        if (root.count === 0)
            build();
    }

    background: Rectangle {
        implicitHeight: root.barHeight
        color: Tok.side

        Hairline {
            edge: Qt.BottomEdge
            color: Tok.border
        }
    }

    delegate: MenuBarItem {
        id: barItem

        // Its menu open, or the pointer over it.
        readonly property bool lit: (barItem.menu !== null && barItem.menu.visible) || barItem.hovered
        // Where the bar's keys act while it has the focus and no menu is
        // open: the title the arrows or the pointer went to, else the
        // focused title, when no item outside the bar had the keys to take
        // them back (returnKeys).
        readonly property bool keyboardCurrent: root.activeFocus && root.shownMenu === null
                                                && (barItem.highlighted
                                                    || (barItem.activeFocus && root.currentTitle === null))

        objectName: AccessibilityID.menuTitle(text)
        implicitHeight: root.barHeight
        leftPadding: Metrics.space.group
        rightPadding: Metrics.space.group
        Accessible.role: Accessible.MenuItem
        Accessible.name: text
        Accessible.onPressAction: if (enabled) clicked()
        onHighlightedChanged: {
            if (barItem.highlighted) {
                root.currentTitle = barItem;
            } else if (root.currentTitle === barItem) {
                root.currentTitle = null;
                // Walking the bar lets go of one title before the next is
                // lit: only a title none follows gives the keys back.
                keysBack.restart();
            }
        }

        contentItem: Text {
            text: root.marked(barItem.text, root.menuAccessKeyAt(barItem.text))
            // The table's fixed menu titles and the underline alone.
            textFormat: Text.StyledText
            verticalAlignment: Text.AlignVCenter
            color: Tok.t1
            Styled.textStyle: Type.Control
        }
        // The bar keeps a title `highlighted` after Escape closed its menu
        // through it, until the pointer leaves the whole bar, so the fill
        // follows the open menu and the pointer instead; the keyboard's
        // place in the bar shows as the ring.
        background: Item {
            Rectangle {
                anchors.fill: parent
                color: barItem.lit ? Tok.sel : "transparent"
            }
            FocusRing {
                anchors.fill: parent
                inside: true
                visible: barItem.keyboardCurrent
            }
        }
    }

    Instantiator {
        id: shortcuts

        model: root.commands ? root.commands.bindings : []

        delegate: Shortcut {
            required property commandBindingFace modelData
            readonly property var entry: root.entry(modelData.id)

            sequences: modelData.sequences
            context: Qt.ApplicationShortcut
            enabled: entry !== undefined && entry.enabled
            onActivated: root.commands.trigger(modelData.id)
        }
    }

    // Alt and a menu's letter, in the main window.
    Instantiator {
        model: root.commands ? root.commands.menus : []

        delegate: Shortcut {
            required property commandMenuFace modelData
            required property int index

            sequence: "Alt+" + modelData.accessKey
            enabled: root.enabled && modelData.accessKey.length > 0
            onActivated: root.openMenuAt(index)
        }
    }

    // An open menu blocks the window's shortcuts outside it; its own F10
    // closes it.
    Shortcut {
        sequence: "F10"
        enabled: root.enabled && root.count > 0
        onActivated: root.toggleFirstMenu()
    }

    Timer {
        id: keysBack
        interval: 0
        onTriggered: root.returnKeys()
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem;
            if (item && !root.holds(item))
                root.contentFocus = item;
        }
    }

    UnclaimedKeys {
        window: root.Window.window
        commands: root.commands
        menuActive: root.activeFocus || root.shownMenu !== null
    }

    // A menu of the bar, with its title's access key.
    component BarMenu: Menu {
        id: menu

        property string accessKey: ""
        property int accessKeyAt: -1
        // The command ids of its items, "" a separator; made once `filled`.
        property var entries: []
        property bool filled: false

        topPadding: Metrics.inset.menu
        bottomPadding: Metrics.inset.menu
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnPressOutsideParent
        onAboutToShow: root.fill(menu)
        // Walking to the next menu may close this one after that one opened.
        onVisibleChanged: {
            if (menu.visible)
                root.shownMenu = menu;
            else if (root.shownMenu === menu)
                root.shownMenu = null;
        }

        Shortcut {
            sequence: "Escape"
            enabled: menu.visible
            onActivated: root.closeMenu(menu)
        }
        Shortcut {
            sequence: "F10"
            enabled: menu.visible
            onActivated: root.toggleFirstMenu()
        }

        // Until it first opens (fill).
        background: null
    }

    Component {
        id: cardComponent

        MenuCard {
            implicitWidth: 240
            implicitHeight: Metrics.inset.menu * 2
        }
    }

    Component {
        id: menuComponent

        BarMenu {}
    }

    Component {
        id: separatorComponent

        MenuSeparator {
            topPadding: Metrics.space.xs
            bottomPadding: Metrics.space.xs
            leftPadding: Metrics.space.group
            rightPadding: Metrics.space.group
            Accessible.role: Accessible.Separator

            contentItem: Rectangle {
                implicitHeight: Metrics.dim.hairline
                color: Tok.border
            }
        }
    }

    Component {
        id: itemComponent

        MenuItem {
            id: item

            required property string commandID
            readonly property var entry: root.entry(commandID)
            readonly property string accessKey: entry ? entry.accessKey : ""

            objectName: AccessibilityID.menuCommand(commandID)
            text: entry ? entry.title : ""
            enabled: entry !== undefined && entry.enabled
            implicitHeight: Metrics.dim.menuRow
            leftPadding: Metrics.space.m
            rightPadding: Metrics.space.m
            Accessible.role: Accessible.MenuItem
            Accessible.name: text
            Accessible.description: entry ? entry.keyText : ""
            Accessible.onPressAction: if (enabled) clicked()
            onTriggered: root.commands.trigger(commandID)

            contentItem: line
            background: ContinuousRect {
                x: Metrics.space.xs
                width: item.width - x * 2
                radius: Metrics.radius.menuEntry
                color: item.highlighted ? Tok.accentButton : "transparent"
            }

            // The item's letter while its menu is open. Triggered as a click
            // is, so that the menu closes as after one.
            Shortcut {
                sequence: item.accessKey
                enabled: item.accessKey.length > 0 && item.enabled && item.menu !== null
                         && item.menu.visible
                onActivated: item.triggered()
            }

            // The title and the keys, apart from `contentItem` so that they have ids.
            Item {
                id: line

                implicitWidth: title.implicitWidth + 28 + keys.implicitWidth
                implicitHeight: title.implicitHeight
                opacity: item.enabled ? 1 : 0.4

                Text {
                    id: title
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.marked(item.text, item.entry ? item.entry.accessKeyAt : -1)
                    // The table's fixed titles and the underline alone.
                    textFormat: Text.StyledText
                    color: item.highlighted ? "white" : Tok.t1
                    Styled.textStyle: Type.Control
                }
                Text {
                    id: keys
                    anchors.verticalCenter: parent.verticalCenter
                    x: parent.width - width
                    text: item.entry ? item.entry.keyText : ""
                    textFormat: Text.PlainText
                    color: item.highlighted ? "white" : Tok.t3
                    Styled.textStyle: Type.Control
                }
            }
        }
    }
}
