pragma ComponentBehavior: Bound

import QtQuick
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

    FocusFollower {
        flickable: root
        before: grid.y
        after: 28
    }
}
