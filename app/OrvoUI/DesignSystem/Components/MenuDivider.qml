import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem

// The rule between groups of a menu's entries; hidden, it takes no room.
MenuSeparator {
    height: visible ? implicitHeight : 0
    topPadding: 3
    bottomPadding: 3
    contentItem: Rectangle {
        implicitHeight: Metrics.dim.hairline
        color: Tok.border
    }
}
