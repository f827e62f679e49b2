import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The start page: the toolbar ("Home", search) over either the invitation
// to record a first meeting or the page: the start card (beside the
// upcoming meetings from M on, when the device has any), the bar that opens
// Ask, the first four meetings as cards and the user's first five action
// items (side by side from L on). Paddings, row widths and grid columns
// follow the width class. The upcoming switches are the screen's own,
// keyed by title, and start afresh with each screen.
Rectangle {
    id: root

    // The upcoming switches the user flipped, by title.
    property var autoRecord: ({})
    // 0 for XS up to 4 for XL.
    readonly property int sizeClass: !WindowLayout.context.atLeastS ? 0
        : !WindowLayout.context.atLeastM ? 1 : !WindowLayout.context.atLeastL ? 2
        : WindowLayout.context.sizeClassLabel === "XL" ? 4 : 3
    readonly property var padding: home.padding(sizeClass)
    readonly property bool showsUpcoming: home.showsUpcomingAt(sizeClass, home.upcoming.length)
    readonly property bool sideBySide: home.sideBySide(sizeClass)
    readonly property var topWidths: home.topRowWidths(width, sizeClass)
    readonly property var bottomWidths: home.bottomRowWidths(width, sizeClass)
    readonly property alias home: home
    readonly property alias toolbar: toolbar
    // The page while it shows, else null.
    readonly property Item scroller: pageLoader.item
    readonly property Item startCard: scroller ? scroller.startCard : null
    readonly property Item grid: scroller ? scroller.grid : null

    function autoRecordOf(entry: var): bool {
        const chosen = root.autoRecord[entry.title];
        return chosen === undefined ? entry.autoRecord : chosen;
    }
    function setAutoRecord(title: string, on: bool) {
        const next = Object.assign({}, root.autoRecord);
        next[title] = on;
        root.autoRecord = next;
    }
    // The hint as styled text: fixed words and key names, the calendar
    // words in the accent colour.
    function hintMarkup(hint: string): string {
        const escaped = hint.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
        const words = "Connect a calendar";
        if (!home.sample || escaped.indexOf(words) < 0)
            return escaped;
        return escaped.replace(words, "<font color=\"" + Tok.accentText + "\">" + words + "</font>");
    }

    color: Tok.win

    HomeScreenModel {
        id: home
        bridge: AppBridge
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenToolbar {
            id: toolbar
            Layout.fillWidth: true
            leading: 20
            trailing: 16
            spacing: 10
            showsDivider: true

            ToolbarTitle {
                title: "Home"
                Layout.minimumWidth: implicitWidth
            }
            Item {
                Layout.fillWidth: true
            }
            ToolbarSearchButton {
                onActivated: AppBridge.navigation.go(AppEnums.Screen.Search)
            }
        }

        // The invitation: not scrolled, centred below the toolbar. Each of
        // the two is made only while shown.
        Loader {
            id: emptyLoader
            active: home.showsEmpty
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: emptyState
        }
        Loader {
            id: pageLoader
            active: !home.showsEmpty
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: pageView
        }
    }

    Component {
        id: emptyState

        Item {
            id: empty

            ColumnLayout {
                id: emptyColumn
                objectName: AccessibilityID.homeEmpty
                anchors.centerIn: parent
                width: Math.min(460, Math.max(0, empty.width - 80))
                spacing: 14
                Accessible.role: Accessible.Grouping
                Accessible.name: title.text

                ContinuousRect {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 64
                    implicitHeight: 64
                    radius: 16
                    color: Tok.accentSoft
                    Accessible.ignored: true

                    IconView {
                        anchors.centerIn: parent
                        icon: "mic"
                        size: 28
                        color: Tok.accentText
                    }
                }
                Text {
                    id: title
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Record your first meeting")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Type.font(Type.Body, 1).family
                    font.pixelSize: 22 * Environment.uiScale
                    font.weight: Font.Bold
                    font.letterSpacing: -0.2
                    color: Tok.t1
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Orvo listens to your mic and the call audio from Zoom, Meet or Teams. No bot joins the call. Transcripts are made on this computer, in English, Vietnamese, or both at once.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: ComponentRules.font(false, 13.5 * Environment.uiScale, Font.Normal)
                    lineHeightMode: Text.FixedHeight
                    lineHeight: (13.5 * 1.2 + 3) * Environment.uiScale
                    color: Tok.t2
                }
                StartRecordingButton {
                    objectName: AccessibilityID.homeEmptyStartRecording
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 4
                    title: qsTr("Start recording")
                }
                ModelReadinessLabel {
                    Layout.alignment: Qt.AlignHCenter
                    visible: home.emptyReadinessShown
                    home: root.home
                }
                SourcePicker {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: emptyColumn.width
                    home: root.home
                }
                RecordingFolderPicker {
                    Layout.alignment: Qt.AlignHCenter
                    visible: home.hasFolders
                    home: root.home
                }
                Text {
                    Layout.fillWidth: true
                    visible: home.emptyHint !== ""
                    horizontalAlignment: Text.AlignHCenter
                    // Fixed words and the command table's key names only.
                    text: root.hintMarkup(home.emptyHint)
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    color: Tok.t3
                    Styled.textStyle: Type.Secondary
                }
                OrvoButton {
                    id: sampleButton
                    objectName: AccessibilityID.homeLoadSampleMeetings
                    Layout.alignment: Qt.AlignHCenter
                    visible: home.showsSampleButton
                    kind: "borderless"
                    styleHeight: 26
                    paddingX: 8
                    fontSize: 12
                    fontWeight: Font.DemiBold
                    radius: 7
                    text: qsTr("Load sample meetings")
                    leadingSpacing: 4
                    leading: IconView {
                        icon: "download"
                        size: 14
                        color: sampleButton.look.text
                    }
                    Accessible.name: text
                    ToolTip.visible: hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: qsTr("Adds the six demo meetings to this computer\u2019s library. You can delete them later.")
                    onActivated: AppBridge.settings.importSampleMeetings()
                }
            }
        }
    }

    Component {
        id: pageView

        Flickable {
            id: scroller

            readonly property alias startCard: startCard
            readonly property alias grid: grid

            clip: true
            contentWidth: width
            contentHeight: page.implicitHeight + root.padding.top + root.padding.bottom
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
                visible: scroller.contentHeight > scroller.height
            }

            ColumnLayout {
                id: page
                x: root.padding.horizontal
                y: root.padding.top
                width: Math.max(0, scroller.width - 2 * root.padding.horizontal)
                spacing: 18

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16

                    HomeStartCard {
                        id: startCard
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: !root.showsUpcoming
                        Layout.preferredWidth: root.showsUpcoming ? root.topWidths[0] : -1
                        Layout.preferredHeight: implicitHeight
                        home: root.home
                    }
                    Loader {
                        active: root.showsUpcoming
                        visible: active
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: root.topWidths[1]
                        Layout.preferredHeight: Math.max(startCard.implicitHeight,
                                                         item ? item.implicitHeight : 0)
                        sourceComponent: upcomingCard
                    }
                }

                T.AbstractButton {
                    id: askBar
                    objectName: AccessibilityID.homeAskBar
                    Layout.fillWidth: true
                    implicitHeight: 42
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Ask anything about your meetings")
                    onClicked: AppBridge.navigation.go(AppEnums.Screen.Ask)
                    Keys.onReturnPressed: AppBridge.navigation.go(AppEnums.Screen.Ask)
                    Keys.onEnterPressed: AppBridge.navigation.go(AppEnums.Screen.Ask)

                    background: ContinuousRect {
                        radius: 10
                        color: Tok.surface
                        borderColor: Tok.border
                        borderWidth: 1
                    }
                    contentItem: Item {
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 14
                            spacing: 10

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
                        radius: 10
                        visible: askBar.activeFocus
                    }
                }

                GridLayout {
                    Layout.fillWidth: true
                    columns: root.sideBySide ? 2 : 1
                    columnSpacing: 22
                    rowSpacing: 18

                    ColumnLayout {
                        id: recents
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: !root.sideBySide
                        Layout.preferredWidth: root.sideBySide ? root.bottomWidths[0] : -1
                        spacing: 10

                        RowLayout {
                            Layout.fillWidth: true

                            Text {
                                text: qsTr("Recent meetings")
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
                                title: qsTr("See all")
                                size: 12
                                onActivated: AppBridge.navigation.go(AppEnums.Screen.Meetings)
                            }
                        }
                        StretchGrid {
                            id: grid
                            Layout.fillWidth: true
                            Layout.preferredHeight: implicitHeight
                            columns: home.columns(root.sizeClass)
                            spacing: 10
                            items: home.recents
                            cell: Component {
                                MeetingCard {
                                    required property var item
                                    meeting: item
                                    objectName: AccessibilityID.homeMeeting(item.id)
                                    onClicked: AppBridge.navigation.openMeeting(item.id,
                                                                              AppEnums.DetailTab.Summary)
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        id: myActions
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: !root.sideBySide
                        Layout.preferredWidth: root.sideBySide ? root.bottomWidths[1] : -1
                        spacing: 4

                        RowLayout {
                            Layout.fillWidth: true
                            Layout.bottomMargin: 6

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
                                title: home.actionsLinkTitle
                                size: 12
                                onActivated: AppBridge.navigation.go(AppEnums.Screen.Actions)
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: home.myItemsEmptyText !== ""
                            topPadding: 8
                            bottomPadding: 8
                            text: home.myItemsEmptyText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Tok.t2
                            Styled.textStyle: Type.Control

                            Hairline {
                                edge: Qt.TopEdge
                                color: Tok.border
                            }
                        }
                        Repeater {
                            model: home.myItems
                            delegate: Item {
                                id: itemRow
                                required property var modelData
                                Layout.fillWidth: true
                                implicitHeight: itemLayout.implicitHeight + 16

                                Hairline {
                                    edge: Qt.TopEdge
                                    color: Tok.border
                                }
                                RowLayout {
                                    id: itemLayout
                                    x: 2
                                    y: 8
                                    width: itemRow.width - 4
                                    spacing: 10

                                    OrvoCheckbox {
                                        Layout.alignment: Qt.AlignTop
                                        Layout.topMargin: 1
                                        size: 16
                                        checked: itemRow.modelData.done
                                        label: itemRow.modelData.label
                                        onActivated: home.setDone(itemRow.modelData.id,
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
                                            font.pixelSize: 13 * Environment.uiScale
                                            font.strikeout: itemRow.modelData.done
                                            lineHeightMode: Text.FixedHeight
                                            lineHeight: 13 * 1.4 * Environment.uiScale
                                            color: itemRow.modelData.done ? Tok.t3 : Tok.t1
                                        }
                                        RowLayout {
                                            spacing: 6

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
    }

    Component {
        id: upcomingCard

        ContinuousRect {
            id: card
            objectName: AccessibilityID.homeUpcoming
            radius: 12
            color: Tok.surface
            borderColor: Tok.border
            borderWidth: 1
            implicitHeight: upcomingColumn.implicitHeight + 32
            Accessible.role: Accessible.Grouping
            Accessible.name: qsTr("Upcoming")

            ColumnLayout {
                id: upcomingColumn
                x: 18
                y: 16
                width: card.width - 36
                spacing: 4

                RowLayout {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 6
                    spacing: 6

                    Text {
                        text: qsTr("Upcoming")
                        textFormat: Text.PlainText
                        color: Tok.t1
                        Styled.textStyle: Type.BodyEmphasis
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Row {
                        spacing: 4

                        IconView {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "calendar_today"
                            size: 13
                            color: Tok.t3
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Google Calendar"
                            textFormat: Text.PlainText
                            color: Tok.t3
                            Styled.textStyle: Type.Meta
                        }
                    }
                }
                Repeater {
                    model: home.upcoming
                    delegate: Item {
                        id: entryRow
                        required property var modelData
                        Layout.fillWidth: true
                        implicitHeight: entryLayout.implicitHeight + 18

                        Hairline {
                            edge: Qt.TopEdge
                            color: Tok.border
                        }
                        RowLayout {
                            id: entryLayout
                            y: 9
                            width: entryRow.width
                            spacing: 12

                            Text {
                                Layout.preferredWidth: 44
                                Layout.alignment: Qt.AlignVCenter
                                text: entryRow.modelData.time
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: ComponentRules.font(true, 12 * Environment.uiScale, Font.DemiBold)
                                color: Tok.t2
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 1

                                Text {
                                    Layout.fillWidth: true
                                    text: entryRow.modelData.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: Tok.t1
                                    Styled.textStyle: Type.BodyEmphasis
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: entryRow.modelData.subtitle
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: Tok.t2
                                    Styled.textStyle: Type.Meta
                                }
                            }
                            ColumnLayout {
                                spacing: 3

                                Text {
                                    Layout.alignment: Qt.AlignRight
                                    text: qsTr("Record when it starts")
                                    textFormat: Text.PlainText
                                    color: Tok.t3
                                    Styled.textStyle: Type.Footnote
                                }
                                OrvoToggle {
                                    Layout.alignment: Qt.AlignRight
                                    isOn: root.autoRecordOf(entryRow.modelData)
                                    label: "Record " + entryRow.modelData.title + " when it starts"
                                    onToggled: (on) => root.setAutoRecord(entryRow.modelData.title, on)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
