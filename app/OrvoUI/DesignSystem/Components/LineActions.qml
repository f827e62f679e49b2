import QtQuick
import Orvo.DesignSystem

// The floating toolbar of one transcript line: bookmark, highlight, copy
// (with `copyable`), ask and more (with `hasMore`). It binds no key itself:
// `keys` holds the command table's sequences by action ("bookmark",
// "highlight", "ask", "more"), which the tooltips name after two spaces; an
// action the table does not bind shows its label alone.
Item {
    id: root

    property var lineState: ({})
    property bool copyable: false
    property bool hasMore: false
    property var keys: ({})
    signal bookmark()
    signal highlight()
    signal ask()
    signal copy()
    signal more()

    readonly property real buttonSide: 25

    implicitWidth: row.implicitWidth + row.x * 2
    implicitHeight: row.implicitHeight + row.y * 2

    MenuCard {
        anchors.fill: parent
    }
    Row {
        id: row
        x: 2
        y: 2
        spacing: 1

        IconButton {
            iconName: "bookmark"
            size: 16
            frame: root.buttonSide
            color: root.lineState.bookmarked === true ? Tok.accentText : Tok.t2
            help: ComponentRules.shortcutHint(qsTr("Bookmark"), root.keys.bookmark ?? "")
            Accessible.name: qsTr("Bookmark")
            onActivated: root.bookmark()
        }
        IconButton {
            iconName: "ink_highlighter"
            size: 16
            frame: root.buttonSide
            color: root.lineState.highlighted === true ? Tok.warnText : Tok.t2
            help: ComponentRules.shortcutHint(qsTr("Highlight"), root.keys.highlight ?? "")
            Accessible.name: qsTr("Highlight")
            onActivated: root.highlight()
        }
        IconButton {
            visible: root.copyable
            iconName: "content_copy"
            size: 16
            frame: root.buttonSide
            help: qsTr("Copy line")
            onActivated: root.copy()
        }
        IconButton {
            iconName: "auto_awesome"
            size: 16
            frame: root.buttonSide
            color: Tok.accentText
            help: ComponentRules.shortcutHint(qsTr("Ask about this"), root.keys.ask ?? "")
            Accessible.name: qsTr("Ask about this")
            onActivated: root.ask()
        }
        IconButton {
            objectName: AccessibilityID.transcriptLineMore
            visible: root.hasMore
            iconName: "more_horiz"
            size: 16
            frame: root.buttonSide
            help: ComponentRules.shortcutHint(qsTr("More"), root.keys.more ?? "")
            Accessible.name: qsTr("More")
            onActivated: root.more()
        }
    }
}
