pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.DesignSystem

// The context menu of one line of a paragraph, made once from the menu the
// paragraph text item builds for that line when it is asked for: commands
// with their check marks, nested menus and separators, in the theme's
// colours. The choice goes back to the item, which runs it on the line as
// it was when the menu opened. A command shows the key the command table
// binds to it (`keys`, from the host: LineActionKeys.keys); one the table
// does not bind shows none. Made anew for every request and gone when it
// closes (ParagraphTextView does both).
OrvoMenu {
    id: root

    required property ParagraphTextItem paragraph
    required property int line
    property var keys: ({})

    // One level of entries into `menu`, which is as wide as its widest
    // entry; nested menus are made with their entries before they join.
    // Entries start in the menu's list, which they live and go with.
    function fill(menu: var, entries: list<lineMenuEntry>) {
        let widest = 0;
        for (let i = 0; i < entries.length; ++i) {
            const made = root.addEntry(menu, entries[i]);
            if (made !== null)
                widest = Math.max(widest, made.implicitWidth);
        }
        menu.contentWidth = widest;
    }

    // The entry made into `menu`, at its end.
    function addEntry(menu: var, entry: lineMenuEntry): var {
        if (entry.kind === "separator") {
            const separator = separatorComponent.createObject(menu.contentItem);
            menu.addItem(separator);
            return separator;
        }
        if (entry.kind === "submenu") {
            const nested = submenuComponent.createObject(menu, { menuEntry: entry }) as Menu;
            root.fill(nested, entry.items);
            menu.addMenu(nested);
            return menu.itemAt(menu.count - 1);
        }
        const command = commandComponent.createObject(menu.contentItem, { menuEntry: entry });
        menu.addItem(command);
        return command;
    }

    cardWidth: 200
    delegate: SubmenuEntry {}
    Component.onCompleted: root.fill(root, root.paragraph.menuEntries(root.line))

    // The look every entry shares: room for a check, the title and, at the
    // far edge, the key hint or a nested menu's arrow.
    component Entry: MenuItem {
        id: entry

        property bool marked: false
        property string hint: ""
        property string trailingIcon: ""

        implicitWidth: Math.max(180, leftPadding + rightPadding + implicitContentWidth)
        implicitHeight: Metrics.dim.menuRow
        leftPadding: Metrics.space.s
        rightPadding: Metrics.space.group
        checked: entry.marked
        Accessible.role: Accessible.MenuItem
        Accessible.name: entry.text
        Accessible.checkable: entry.checkable
        Accessible.checked: entry.marked
        // Qt 6.4 runs no press action of a menu item: it takes a click's path.
        Accessible.onPressAction: if (entry.enabled) entry.clicked()
        indicator: null
        arrow: null

        // The title takes what room is left, so hints and arrows line up at
        // the far edge.
        contentItem: RowLayout {
            spacing: Metrics.space.snug
            opacity: entry.enabled ? 1 : 0.45

            Item {
                implicitWidth: 14
                implicitHeight: implicitWidth

                IconView {
                    anchors.centerIn: parent
                    visible: entry.marked
                    icon: "check"
                    size: Metrics.icon.menuEntry
                    color: entry.highlighted ? Tok.onAccent : Tok.t1
                }
            }
            Text {
                Layout.fillWidth: true
                text: entry.text
                textFormat: Text.PlainText
                color: entry.highlighted ? Tok.onAccent : Tok.t1
                Styled.textStyle: Type.Control
            }
            Text {
                Layout.leftMargin: 18
                visible: entry.hint.length > 0
                text: entry.hint
                textFormat: Text.PlainText
                color: entry.highlighted ? Tok.onAccent : Tok.t3
                Styled.textStyle: Type.Control
            }
            IconView {
                Layout.leftMargin: 18
                visible: entry.trailingIcon.length > 0
                icon: entry.trailingIcon
                size: Metrics.icon.menuEntry
                color: entry.highlighted ? Tok.onAccent : Tok.t2
            }
        }
        background: ContinuousRect {
            radius: Metrics.radius.menuEntry
            color: entry.highlighted && entry.enabled ? Tok.accent : "transparent"
        }
    }

    component SubmenuEntry: Entry {
        trailingIcon: "chevron_right"
    }

    Component {
        id: commandComponent

        Entry {
            id: commandEntry

            required property lineMenuEntry menuEntry

            text: menuEntry.title
            marked: menuEntry.checked
            checkable: menuEntry.checkable
            enabled: menuEntry.enabled
            hint: root.keys[menuEntry.name] ?? ""
            onTriggered: root.paragraph.choose(commandEntry.menuEntry.command)
        }
    }
    Component {
        id: submenuComponent

        OrvoMenu {
            required property lineMenuEntry menuEntry

            title: menuEntry.title
            cardWidth: 200
            delegate: SubmenuEntry {}
        }
    }
    Component {
        id: separatorComponent

        MenuDivider {}
    }
}
