pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The home screen's recent meetings: the header with "See all" over the
// first four meetings as cards in 1, 2 or 4 equal columns by width class, a
// short row padded with empty cells. A card opens its meeting's summary; a
// swipe deletes it behind the undo toast.
ColumnLayout {
    id: root

    required property HomeScreenModel home
    // 0 for XS up to 4 for XL.
    required property int sizeClass
    readonly property alias grid: grid

    spacing: Metrics.space.group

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
            onActivated: AppBridge.navigation.goToSection(AppEnums.NavSection.Meetings)
        }
    }
    // The cells are bound to this file, where the grid makes them, so each
    // card asks the screen's entries.
    StretchGrid {
        id: grid
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        columns: root.home.columns(root.sizeClass)
        spacing: Metrics.space.group
        // The grid takes any list as plain values.
        items: Array.from(root.home.recents)
        cell: Component {
            MeetingCard {
                required property meetingEntry item
                meeting: item
                entries: root.home.entries
                objectName: AccessibilityID.homeMeeting(item.id)
                onClicked: AppBridge.navigation.openMeeting(item.id, AppEnums.DetailTab.Summary)
            }
        }
    }
}
