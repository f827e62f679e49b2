import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.App

// The header bar every screen opens with, in the place of the window's
// title bar: its children in one row, vertically centred, `leading` and
// `trailing` in from its ends and `spacing` apart (by default the look of
// the library screens: 20 and 16 in, 10 apart; an
// `Item { Layout.fillWidth: true }` among them pushes the rest to the
// trailing end). The row starts a further `Chrome.toolbarLeadingInset` in,
// room for the window's controls while the sidebar is hidden; the hairline
// (`showsDivider`) runs under that room too. 40 high in a short window,
// else 52. Dragging its empty space moves the window and a double click
// there does what the desktop's setting names; its controls keep their own
// clicks.
//
//     ScreenToolbar {
//         showsDivider: true
//         ToolbarTitle { title: qsTr("Meetings"); count: "12" }
//         Item { Layout.fillWidth: true }
//         ToolbarSearchButton { onActivated: AppBridge.navigation.openSearch() }
//     }
Item {
    id: root

    property real leading: 20
    property real trailing: Metrics.inset.toolbar.trailing
    property real spacing: Metrics.space.group
    property bool showsDivider: false
    default property alias content: row.data

    readonly property real leadingInset: Chrome.toolbarLeadingInset
    readonly property alias row: row
    readonly property alias divider: divider

    implicitWidth: leadingInset + leading + row.implicitWidth + trailing
    implicitHeight: WindowLayout.context.isShort ? Metrics.dim.toolbarShort : Metrics.dim.toolbar

    TitleBarGestures {
        anchors.fill: parent
    }
    RowLayout {
        id: row
        x: root.leadingInset + root.leading
        width: Math.max(0, root.width - x - root.trailing)
        anchors.verticalCenter: parent.verticalCenter
        spacing: root.spacing
    }
    HSeparator {
        id: divider
        anchors.bottom: parent.bottom
        width: parent.width
        visible: root.showsDivider
    }
}
