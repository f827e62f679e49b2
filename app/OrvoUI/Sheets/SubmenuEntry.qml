import QtQuick
import Orvo.DesignSystem

// The entry that opens a nested menu, a menu's `delegate`: a `MenuEntry`
// with the nested menu's arrow at its trailing edge.
MenuEntry {
    id: entry

    arrow: Item {
        x: entry.width - width - 6
        y: (entry.height - height) / 2
        implicitWidth: 14
        implicitHeight: implicitWidth

        IconView {
            anchors.centerIn: parent
            icon: "chevron_right"
            size: Metrics.icon.menuEntry
            color: entry.highlighted ? Tok.onAccent : Tok.t2
        }
    }
}
