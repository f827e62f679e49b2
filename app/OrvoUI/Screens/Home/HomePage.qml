pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The home screen's scrolling page, padded by width class: the start card
// (beside the upcoming meetings from M on, when the device has any), the
// bar that opens Ask, the recent meetings and the user's first five action
// items, which sit side by side from L on with widths shared 1.45 to 1.
Flickable {
    id: root

    required property HomeScreenModel home
    // 0 for XS up to 4 for XL.
    required property int sizeClass
    property var autoRecord: ({})
    signal autoRecordSet(string title, bool on)

    readonly property edgeInsets padding: root.home.padding(sizeClass)
    readonly property bool showsUpcoming: root.home.showsUpcomingAt(sizeClass, root.home.upcoming.length)
    readonly property bool sideBySide: root.home.sideBySide(sizeClass)
    readonly property var topWidths: root.home.topRowWidths(width, sizeClass)
    readonly property var bottomWidths: root.home.bottomRowWidths(width, sizeClass)
    readonly property alias startCard: startCard
    readonly property alias grid: recents.grid

    clip: true
    contentWidth: width
    contentHeight: page.implicitHeight + root.padding.top + root.padding.bottom
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AlwaysOn
        visible: root.contentHeight > root.height
    }

    FocusFollower {
        flickable: root
        before: root.padding.top
        after: root.padding.bottom
    }
    // Page Up and Page Down that the focused item leaves move the page by
    // its height less a line, so the reader keeps their place.
    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_PageUp && event.key !== Qt.Key_PageDown)
            return;
        const step = Math.max(0, root.height - 40) * (event.key === Qt.Key_PageDown ? 1 : -1);
        root.contentY = Math.max(0, Math.min(root.contentHeight - root.height, root.contentY + step));
        event.accepted = true;
    }

    ColumnLayout {
        id: page
        x: root.padding.leading
        y: root.padding.top
        width: Math.max(0, root.width - (root.padding.leading + root.padding.trailing))
        spacing: 18

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.l

            HomeStartCard {
                id: startCard
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: !root.showsUpcoming
                Layout.preferredWidth: root.showsUpcoming ? root.topWidths[0] : -1
                Layout.preferredHeight: implicitHeight
                home: root.home
            }
            MadeWhile {
                when: root.showsUpcoming

                HomeUpcomingCard {
                    required property int index
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: root.topWidths[1]
                    Layout.preferredHeight: Math.max(startCard.implicitHeight, implicitHeight)
                    home: root.home
                    autoRecord: root.autoRecord
                    onAutoRecordSet: (title, on) => root.autoRecordSet(title, on)
                }
            }
        }

        T.AbstractButton {
            id: askBar
            objectName: AccessibilityID.homeAskBar
            Layout.fillWidth: true
            implicitHeight: 42
            focusPolicy: Qt.TabFocus
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Ask anything about your meetings")
            // Qt 6.4 runs no press action of a button: it takes a click's path.
            Accessible.onPressAction: if (askBar.enabled) askBar.clicked()
            onClicked: AppBridge.navigation.goToSection(AppEnums.NavSection.Ask)
            Keys.onReturnPressed: AppBridge.navigation.goToSection(AppEnums.NavSection.Ask)
            Keys.onEnterPressed: AppBridge.navigation.goToSection(AppEnums.NavSection.Ask)

            background: ContinuousRect {
                radius: Metrics.radius.popover
                color: Tok.surface
                borderColor: Tok.border
                borderWidth: Metrics.dim.hairline
            }
            contentItem: Item {
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: Metrics.space.block
                    anchors.rightMargin: Metrics.space.block
                    spacing: Metrics.space.group

                    IconView {
                        icon: "auto_awesome"
                        size: 18
                        color: Tok.accentText
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Ask anything about your meetings\u2026")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: ComponentRules.font(false, 13.5 * Environment.uiScale, Font.Normal)
                        color: Tok.t3
                    }
                }
            }
            FocusRing {
                anchors.fill: parent
                radius: Metrics.radius.popover
                visible: askBar.activeFocus
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: root.sideBySide ? 2 : 1
            columnSpacing: 22
            rowSpacing: 18

            HomeRecents {
                id: recents
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: !root.sideBySide
                Layout.preferredWidth: root.sideBySide ? root.bottomWidths[0] : -1
                home: root.home
                sizeClass: root.sizeClass
            }

            ColumnLayout {
                id: myActions
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: !root.sideBySide
                Layout.preferredWidth: root.sideBySide ? root.bottomWidths[1] : -1
                spacing: Metrics.space.xs

                RowLayout {
                    Layout.fillWidth: true
                    Layout.bottomMargin: Metrics.space.snug

                    Text {
                        text: qsTr("My action items")
                        textFormat: Text.PlainText
                        font: ComponentRules.font(false, 14 * Environment.uiScale, Font.Bold)
                        color: Tok.t1
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    LinkButton {
                        title: root.home.actionsLinkTitle
                        size: 12
                        onActivated: AppBridge.navigation.goToSection(AppEnums.NavSection.Actions)
                    }
                }
                Text {
                    Layout.fillWidth: true
                    visible: root.home.myItemsEmptyText !== ""
                    topPadding: Metrics.space.s
                    bottomPadding: Metrics.space.s
                    text: root.home.myItemsEmptyText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t2
                    Styled.textStyle: Type.Control

                    Hairline {
                        edge: Qt.TopEdge
                        color: Tok.border
                    }
                }
                // Below the fold at the window's first size, so a launch
                // makes them after its first frame rather than hold it up.
                Repeater {
                    model: AppBridge.launching ? [] : root.home.myItems
                    delegate: Item {
                        id: itemRow
                        required property homeItemFace modelData
                        Layout.fillWidth: true
                        implicitHeight: itemLayout.implicitHeight + itemLayout.y * 2

                        Hairline {
                            edge: Qt.TopEdge
                            color: Tok.border
                        }
                        RowLayout {
                            id: itemLayout
                            x: 2
                            y: Metrics.space.s
                            width: itemRow.width - x * 2
                            spacing: Metrics.space.group

                            OrvoCheckbox {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 1
                                size: 16
                                checked: itemRow.modelData.done
                                label: itemRow.modelData.label
                                onActivated: root.home.setDone(itemRow.modelData.id,
                                                          !itemRow.modelData.done)
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 3

                                Text {
                                    Layout.fillWidth: true
                                    text: itemRow.modelData.task
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.family: Type.font(Type.Body, 1).family
                                    font.pixelSize: Type.size(Type.Body) * Environment.uiScale
                                    font.strikeout: itemRow.modelData.done
                                    lineHeightMode: Text.FixedHeight
                                    lineHeight: 13 * 1.4 * Environment.uiScale
                                    color: itemRow.modelData.done ? Tok.t3 : Tok.t1
                                }
                                RowLayout {
                                    spacing: Metrics.space.snug

                                    Text {
                                        text: itemRow.modelData.due
                                        textFormat: Text.PlainText
                                        visible: text !== ""
                                        color: itemRow.modelData.overdue ? Tok.danger : Tok.t2
                                        Styled.textStyle: Type.Meta
                                    }
                                    CitationChip {
                                        visible: itemRow.modelData.sourceTime !== ""
                                        time: itemRow.modelData.sourceTime
                                        prefix: itemRow.modelData.prefix !== ""
                                            ? itemRow.modelData.prefix : null
                                        size: 10.5
                                        filled: false
                                        showsPlay: true
                                        onAction: AppBridge.navigation.openMeeting(
                                            itemRow.modelData.meetingID,
                                            AppEnums.DetailTab.Transcript)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
