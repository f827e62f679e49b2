pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The start page: the toolbar ("Home", search) and the notice of missing
// speech models over either the invitation to record a first meeting (with no meetings shown, or while `homeEmpty`
// holds) or the page. Each is made only while shown. The upcoming switches
// are the screen's own, keyed by title, and start afresh with each screen.
Rectangle {
    id: root

    // The upcoming switches the user flipped, by title.
    property var autoRecord: ({})
    // 0 for XS up to 4 for XL.
    readonly property int sizeClass: WindowLayout.context.sizeClass
    readonly property alias home: home
    readonly property alias toolbar: toolbar
    // The page while it shows, else null.
    readonly property HomePage scroller: pages.count > 0 ? pages.itemAt(0) as HomePage : null
    readonly property Item startCard: scroller ? scroller.startCard : null
    readonly property Item grid: scroller ? scroller.grid : null

    function setAutoRecord(title: string, on: bool) {
        const next = Object.assign({}, root.autoRecord);
        next[title] = on;
        root.autoRecord = next;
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
            showsDivider: true

            ToolbarTitle {
                title: "Home"
                Layout.minimumWidth: implicitWidth
            }
            Item {
                Layout.fillWidth: true
            }
            ToolbarSearchButton {
                onActivated: AppBridge.navigation.goToSection(AppEnums.NavSection.Search)
            }
        }
        TemporaryLibraryBanner {
            Layout.fillWidth: true
            Layout.leftMargin: Metrics.space.l
            Layout.rightMargin: Metrics.space.l
            Layout.topMargin: shown ? Metrics.space.m : 0
        }
        MissingModelsBanner {
            Layout.fillWidth: true
            Layout.leftMargin: Metrics.space.l
            Layout.rightMargin: Metrics.space.l
            Layout.topMargin: shown ? Metrics.space.m : 0
        }
        MadeWhile {
            when: home.showsEmpty

            HomeEmptyState {
                required property int index
                Layout.fillWidth: true
                Layout.fillHeight: true
                home: root.home
            }
        }
        MadeWhile {
            id: pages
            when: !home.showsEmpty

            HomePage {
                required property int index
                Layout.fillWidth: true
                Layout.fillHeight: true
                home: root.home
                sizeClass: root.sizeClass
                autoRecord: root.autoRecord
                onAutoRecordSet: (title, on) => root.setAutoRecord(title, on)
            }
        }
    }
}
