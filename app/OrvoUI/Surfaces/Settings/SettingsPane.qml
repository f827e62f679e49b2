pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem
import Orvo.Surfaces

// The selected tab's content: the About header on the About tab, then its
// row groups, in a column that scrolls. The groups are kept by position,
// so a rebuild leaves the rows that stay (and what is typed in them).
Item {
    id: root

    required property SettingsViewModel viewModel
    property real sidePadding: Metrics.inset.sheetSide

    // Another tab opens at its top, not where the last one was left.
    Connections {
        target: root.viewModel
        function onTabChanged() {
            const flick = scroller.contentItem as Flickable;
            flick.contentY = flick.originY;
        }
    }

    // Tab and a key list's arrows keep what they reach in view.
    FocusFollower {
        flickable: scroller.contentItem as Flickable
        before: Metrics.space.l
        after: Metrics.space.l
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        // The page keys the focused control leaves scroll the pane, as the
        // arrows do.
        Keys.onPressed: event => {
            if (PageKeys.move(scroller.contentItem as Flickable, event))
                event.accepted = true;
        }

        Column {
            x: root.sidePadding
            width: scroller.availableWidth - root.sidePadding * 2
            topPadding: Metrics.space.l
            bottomPadding: 28
            spacing: 18

            SettingsAboutHeader {
                width: parent.width
                visible: root.viewModel.tab === "about"
                topPadding: Metrics.space.xs
            }
            Repeater {
                model: root.viewModel.groups
                delegate: SettingsGroupView {
                    required property int index
                    required property string title
                    required property bool hasTitle
                    required property QtObject rows
                    required property bool keyList
                    width: parent ? parent.width : 0
                    viewModel: root.viewModel
                    groupIndex: index
                    caption: title
                    showsCaption: hasTitle
                    rowsModel: rows
                    keyed: keyList
                }
            }
        }
    }
}
