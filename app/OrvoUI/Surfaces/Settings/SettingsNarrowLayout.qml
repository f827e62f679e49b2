pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Surfaces

// The narrow settings layout: a header (window buttons and Back to Orvo, a
// strip of tab chips, the tab's title) above the pane. Left and Right move
// between the chips, Return or Space opens one.
FocusScope {
    id: root

    required property SettingsViewModel viewModel
    // The header's title-bar strip with Back, and each row under it: the
    // tab chips, then the tab's title.
    readonly property real stripHeight: 44
    readonly property real rowHeight: 36

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: root.stripHeight + root.rowHeight * 2
            color: Tok.side

            TitleBarArea {
                width: parent.width
                height: root.stripHeight

                SettingsBackButton {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.viewModel.showsBack
                    spacing: Metrics.space.xs
                    sidePadding: Metrics.space.snug
                    viewModel: root.viewModel
                }
            }
            ListView {
                id: chips
                // The view's unseen highlight takes its row's width at once:
                // grown at its resize speed, it drew frames long after showing.
                highlightResizeDuration: 0
                y: root.stripHeight
                width: parent.width
                height: root.rowHeight
                orientation: ListView.Horizontal
                leftMargin: Metrics.space.m
                rightMargin: Metrics.space.m
                spacing: Metrics.space.xs
                clip: true
                focus: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.viewModel.tabs
                currentIndex: -1
                Accessible.role: Accessible.PageTabList
                Accessible.name: qsTr("Settings tabs")
                // Left and Right go on from the chip the keyboard is on (Tab
                // moves it too), and the chip they reach shows the ring: the
                // view's own move of the focus is not the keyboard's.
                function step(by: int): bool {
                    const next = currentIndex + by;
                    if (next < 0 || next >= count)
                        return false;
                    // Made if it was out of the view's cache, then focused for a
                    // reason that rings it; the current index follows the focus.
                    positionViewAtIndex(next, ListView.Contain);
                    itemAtIndex(next).forceActiveFocus(Qt.TabFocusReason);
                    return true;
                }
                // Scrolls the least that shows the chip whole, with the
                // strip's margin beside it, which holds the ring.
                function reveal(chip: Item) {
                    const left = chip.x - leftMargin;
                    const right = chip.x + chip.width + rightMargin;
                    if (left < contentX)
                        contentX = left;
                    else if (right > contentX + width)
                        contentX = right - width;
                }
                Keys.onLeftPressed: event => event.accepted = chips.step(-1)
                Keys.onRightPressed: event => event.accepted = chips.step(1)
                delegate: SettingsTabChip {
                    id: chip
                    required property settingsTabFace modelData
                    required property int index
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    raw: modelData.raw
                    title: modelData.title
                    badgeIcon: modelData.icon
                    tint: modelData.tint
                    selected: root.viewModel.tab === modelData.raw
                    focus: ListView.isCurrentItem
                    onChosen: root.viewModel.selectTab(raw)
                    onActiveFocusChanged: {
                        if (chip.activeFocus) {
                            chips.currentIndex = chip.index;
                            chips.reveal(chip);
                        }
                    }
                }
                Component.onCompleted: {
                    for (let i = 0; i < root.viewModel.tabs.length; ++i) {
                        if (root.viewModel.tabs[i].raw === root.viewModel.tab) {
                            currentIndex = i;
                        }
                    }
                    if (currentIndex < 0) {
                        currentIndex = 0;
                    }
                    positionViewAtIndex(currentIndex, ListView.Contain);
                }
            }
            Text {
                objectName: AccessibilityID.settingsTitle
                x: 16
                y: root.stripHeight + root.rowHeight
                width: parent.width - x * 2
                height: root.rowHeight
                verticalAlignment: Text.AlignVCenter
                text: root.viewModel.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Type.ui(14 * Environment.uiScale, Font.Bold)
                color: Tok.t1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Hairline {
                edge: Qt.BottomEdge
            }
        }
        SettingsPane {
            Layout.fillWidth: true
            Layout.fillHeight: true
            viewModel: root.viewModel
            sidePadding: Metrics.space.l
        }
    }
}
