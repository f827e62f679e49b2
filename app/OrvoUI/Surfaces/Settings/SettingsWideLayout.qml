pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Surfaces

// The wide settings layout: a 210-point sidebar of tab rows (its title
// strip with the window buttons, Back to Orvo), then the pane. Up and Down
// move between the rows, Return or Space opens one.
FocusScope {
    id: root

    required property SettingsViewModel viewModel
    // The title-bar strips over the sidebar and over the pane.
    readonly property real stripHeight: 46
    // How far the sidebar's rows stand in from its edges.
    readonly property real sideInset: 10

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.preferredWidth: 210
            Layout.fillHeight: true
            color: Tok.side

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                TitleBarArea {
                    Layout.fillWidth: true
                    Layout.preferredHeight: root.stripHeight
                }
                SettingsBackButton {
                    Layout.fillWidth: true
                    Layout.leftMargin: root.sideInset
                    Layout.rightMargin: root.sideInset
                    Layout.bottomMargin: Metrics.space.snug
                    visible: root.viewModel.showsBack
                    spacing: Metrics.space.snug
                    sidePadding: Metrics.space.s
                    viewModel: root.viewModel
                }
                ListView {
                    id: tabList
                    // The view's unseen highlight takes its row's width at once:
                    // grown at its resize speed, it drew frames long after showing.
                    highlightResizeDuration: 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    leftMargin: root.sideInset
                    rightMargin: root.sideInset
                    bottomMargin: root.sideInset
                    spacing: 1
                    clip: true
                    focus: true
                    keyNavigationEnabled: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: root.viewModel.tabs
                    currentIndex: -1
                    ScrollBar.vertical: ScrollBar {}
                    Accessible.role: Accessible.List
                    Accessible.name: qsTr("Settings tabs")
                    // Up and Down go on from the row the keyboard is on (Tab
                    // moves it too), and the row they reach shows the ring:
                    // the view's own move of the focus is not the keyboard's.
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
                    Keys.onUpPressed: event => event.accepted = tabList.step(-1)
                    Keys.onDownPressed: event => event.accepted = tabList.step(1)
                    delegate: SettingsSidebarRow {
                        id: row
                        required property settingsTabFace modelData
                        required property int index
                        width: tabList.width - tabList.leftMargin - tabList.rightMargin
                        raw: modelData.raw
                        title: modelData.title
                        badgeIcon: modelData.icon
                        tint: modelData.tint
                        selected: root.viewModel.tab === modelData.raw
                        focus: ListView.isCurrentItem
                        onChosen: root.viewModel.selectTab(raw)
                        onActiveFocusChanged: {
                            if (row.activeFocus)
                                tabList.currentIndex = row.index;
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
                    }
                }
            }
            Hairline {
                edge: Qt.RightEdge
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            TitleBarArea {
                Layout.fillWidth: true
                Layout.preferredHeight: root.stripHeight
                color: Tok.win

                Text {
                    objectName: AccessibilityID.settingsTitle
                    x: 22
                    width: parent.width - x * 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.viewModel.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Type.ui(14 * Environment.uiScale, Font.Bold)
                    color: Tok.t1
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            SettingsPane {
                Layout.fillWidth: true
                Layout.fillHeight: true
                viewModel: root.viewModel
                sidePadding: Metrics.inset.sheetSide
            }
        }
    }
}
