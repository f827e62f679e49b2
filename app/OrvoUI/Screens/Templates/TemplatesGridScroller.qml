pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The templates screen's scrolling grid: one card per template in equal
// columns, rows as tall as their tallest card, padded 18 on top, 20 at the
// sides and 28 at the bottom. A card opens its template.
Flickable {
    id: root

    required property TemplateLibrary library
    property int columns: 3
    readonly property alias grid: grid

    clip: true
    contentWidth: width
    contentHeight: grid.height + 18 + 28
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }

    StretchGrid {
        id: grid
        x: 20
        y: 18
        width: root.width - x * 2
        columns: root.columns
        spacing: Metrics.space.m
        items: Array.from(root.library.templates)
        cell: Component {
            TemplateCard {
                library: root.library
            }
        }
    }

    // A card reached by the keys scrolls into view.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const card = root.Window.activeFocusItem;
            if (!card || card.parent !== grid)
                return;
            const top = card.mapToItem(root.contentItem, 0, 0).y;
            if (top < root.contentY)
                root.contentY = Math.max(0, top - 18);
            else if (top + card.height > root.contentY + root.height)
                root.contentY = Math.min(root.contentHeight - root.height,
                                         top + card.height + 28 - root.height);
        }
    }
}
