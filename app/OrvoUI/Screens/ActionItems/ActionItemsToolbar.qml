import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The action items' toolbar: the title, the List/Board switch (which is the
// navigation's action view) and search.
ScreenToolbar {
    id: toolbar

    required property ActionItemsScreenModel screenModel
    required property bool boardMode
    readonly property alias switcher: switcher

    leading: 20
    trailing: 16
    spacing: Metrics.space.group
    showsDivider: true

    ToolbarTitle {
        title: qsTr("Action Items")
        // Whole points, so a fractional width never cuts the title.
        Layout.minimumWidth: Math.ceil(implicitWidth)
        Layout.maximumWidth: Math.ceil(implicitWidth)
    }
    SegmentedControl {
        id: switcher
        options: [{label: qsTr("List"), icon: "view_list"},
            {label: qsTr("Board"), icon: "view_kanban"}]
        segmentIDs: [AccessibilityID.actionItemsView("list"),
            AccessibilityID.actionItemsView("board")]
        selection: toolbar.boardMode ? 1 : 0
        segmentHeight: 22
        fontSize: Type.size(Type.Secondary)
        paddingX: 9
        radius: Metrics.radius.button
        onSelected: index => {
            const view = index === 0 ? AppEnums.ActionView.List : AppEnums.ActionView.Board;
            if (AppBridge.navigation.actionView !== view)
                AppBridge.navigation.actionView = view;
        }
    }
    Item {
        Layout.fillWidth: true
    }
    ToolbarSearchButton {
        onActivated: toolbar.screenModel.search()
    }
}
