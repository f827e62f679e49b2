pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets
import Orvo.Screens

// The screen of one stored meeting: the toolbar with its more menu, the
// header (the title renamed in place, the star, the facts, the workspace,
// AI access and tags), the five tabs, and by width class the meeting list
// by workspace on the leading side (xl) and the transcript inspector on the
// trailing side. Everything comes from `MeetingDetailModel`; switching tabs
// records no history, opening a meeting from the list and Back do.
//
// The tabs' views belong to their own screens: each is a slot loaded while
// its tab is open; until one is given the tab stays empty. `summaryTab`,
// `transcriptTab`, `actionsTab`, `chatTab` and `infoTab` take the file of a
// view made with this screen's model as its `detail`, which owns the tab's
// presenter, so the tab shows its meeting from its first frame. A tab's
// root may declare `meetingID` and `inspectorVisible`; the screen sets them.
//
//     MeetingDetailScreen { meetingID: screen.meetingID; tab: screen.tab
//                           summaryTab: Qt.resolvedUrl("../SummaryTab/DetailSummaryTab.qml")
//                           infoTab: Qt.resolvedUrl("DetailInfoTab.qml") }
Item {
    id: root

    property string meetingID
    // An AppEnums.DetailTab.
    property int tab: AppEnums.DetailTab.Summary
    property url summaryTab
    property url transcriptTab
    property url actionsTab
    property url chatTab
    property url infoTab

    // The window's width class, a LayoutClass.Width.
    readonly property int sizeClass: WindowLayout.context.sizeClass
    // Below a tall window the title joins the toolbar's row and the tabs
    // share theirs with the facts, so the transcript and summary keep the
    // height; the narrowest class has no room beside the buttons for it.
    readonly property bool oneRowHeader: !WindowLayout.context.isTall && WindowLayout.context.atLeastS
    readonly property alias detail: detail
    readonly property alias titleEditor: titleRow.titleEditor
    readonly property alias moreMenu: moreMenu
    readonly property real inspectorReveal: inspectorSlot.reveal
    readonly property var tabFiles: [root.summaryTab, root.transcriptTab, root.actionsTab,
                                     root.chatTab, root.infoTab]

    MeetingDetailModel {
        id: detail
        bridge: AppBridge
        meetingID: root.meetingID
        tab: root.tab
        sizeClass: root.sizeClass
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Made in xl only.
        MadeWhile {
            when: detail.showsList
            delegate: DetailMeetingList {
                Layout.preferredWidth: 260
                Layout.fillHeight: true
                detail: root.detail
                meetingID: root.meetingID
            }
        }

        ColumnLayout {
            id: main
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            DetailToolbar {
                id: toolbar
                Layout.fillWidth: true
                detail: root.detail
                oneRowHeader: root.oneRowHeader
                moreMenu: root.moreMenu
                titleHeight: titleRow.implicitHeight
            }
            DetailHeader {
                id: header
                Layout.fillWidth: true
                detail: root.detail
                meetingID: root.meetingID
                tab: root.tab
                oneRowHeader: root.oneRowHeader
                titleHeight: titleRow.implicitHeight
            }

            Item {
                id: tabView
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                Repeater {
                    model: detail.tabNames

                    Loader {
                        id: tabLoader
                        required property string modelData
                        required property int index
                        objectName: AccessibilityID.detailTabContent(modelData)
                        anchors.fill: parent
                        active: root.tab === index
                        visible: active
                        readonly property url file: root.tabFiles[index]

                        // By file, so that the tab is made with the model
                        // that owns its presenter.
                        function loadFile() {
                            if (String(tabLoader.file) !== "")
                                tabLoader.setSource(tabLoader.file, {detail: root.detail});
                        }
                        onFileChanged: tabLoader.loadFile()
                        Component.onCompleted: tabLoader.loadFile()
                        onLoaded: {
                            if ("meetingID" in tabLoader.item)
                                tabLoader.item.meetingID = Qt.binding(() => root.meetingID);
                            if ("inspectorVisible" in tabLoader.item)
                                tabLoader.item.inspectorVisible = Qt.binding(() => detail.inspectorVisible);
                        }
                    }
                }
            }
        }

        // Moves in from the trailing edge, fades under reduce motion, and
        // simply appears under static motion.
        Item {
            id: inspectorSlot
            property real reveal: detail.inspectorVisible ? 1 : 0
            Behavior on reveal {
                enabled: !Environment.staticMotion
                NumberAnimation {
                    duration: Environment.reduceMotion ? 150 : 180
                    easing.type: Easing.OutQuad
                }
            }
            Layout.fillHeight: true
            Layout.preferredWidth: Environment.reduceMotion ? (detail.inspectorVisible ? detail.inspectorWidth : 0)
                                                            : detail.inspectorWidth * reveal
            clip: true

            // Made only while it shows, or moves in or out.
            MadeWhile {
                when: inspectorSlot.reveal > 0

                Item {
                    width: detail.inspectorWidth
                    height: inspectorSlot.height

                    TranscriptInspector {
                        objectName: AccessibilityID.detailInspector
                        anchors.fill: parent
                        opacity: Environment.reduceMotion ? inspectorSlot.reveal : 1
                        detail: root.detail
                        panelWidth: detail.inspectorWidth
                    }
                    PanelDivider {
                        panel: AppEnums.Panel.TranscriptInspector
                        edge: Qt.LeftEdge
                        x: 0
                        z: 2
                    }
                }
            }
        }
    }

    // The title and the star, in the header's first row of a tall window,
    // else in the toolbar.
    DetailTitleRow {
        id: titleRow
        parent: root.oneRowHeader ? toolbar.titleSlot : header.titleSlot
        anchors.fill: parent
        detail: root.detail
        oneRowHeader: root.oneRowHeader
    }

    DetailMoreMenu {
        id: moreMenu
        detail: root.detail
    }
}
