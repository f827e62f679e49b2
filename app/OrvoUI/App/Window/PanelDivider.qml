import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem
import Orvo.App

// The inner edge of a resizable side panel, the edge that faces the main
// content: an accent line under the pointer, dragged to resize the panel in
// the window's width class (stored at once, saved when the drag ends),
// double-clicked or "Collapse" from its menu to collapse the panel. From
// the keyboard: Tab to it, Left and Right resize by 20 points, the Menu key
// or Shift+F10 opens the menu.
//
//     PanelDivider { panel: AppEnums.Panel.Sidebar; edge: Qt.RightEdge; x: sidebar.width - 3.5 }
Item {
    id: root

    required property int panel
    // Qt.RightEdge for a panel on the left (the sidebar), Qt.LeftEdge for
    // one on the right; dragging towards the content widens the panel.
    property int edge: Qt.RightEdge
    // The panel's width when the drag began; NaN between drags, so a drag
    // always measures from where it started.
    property real dragStart: NaN
    readonly property bool dragging: !isNaN(root.dragStart)
    // The width shown and spoken, read within the panel's range.
    readonly property real panelWidth: {
        AppBridge.layout.panelWidths;
        AppBridge.layout.sizeClass;
        return AppBridge.layout.panelWidth(root.panel);
    }
    // Pointer presses take no focus here, so focus is the keyboard's.
    readonly property bool lit: hover.hovered || root.dragging || root.activeFocus
    readonly property alias line: line
    readonly property alias menu: menu

    function resize(width: real, persist: bool) {
        AppBridge.layout.setPanelWidth(root.panel, width, persist);
    }
    function adjust(step: real) {
        root.resize(root.panelWidth + step, true);
    }
    function collapse() {
        AppBridge.layout.collapsePanel(root.panel);
    }
    function openMenu(x: real, y: real) {
        menu.popup(root, x, y);
    }

    objectName: AccessibilityID.divider(AppBridge.layout.panelName(root.panel))
    width: 7
    height: parent ? parent.height : 0
    activeFocusOnTab: true

    Accessible.role: Accessible.Slider
    Accessible.name: AppBridge.layout.dividerLabel(root.panel)
    Accessible.description: qsTr("%1 points").arg(Math.round(root.panelWidth))
    Accessible.onIncreaseAction: root.adjust(20)
    Accessible.onDecreaseAction: root.adjust(-20)
    Keys.onPressed: (event) => {
        if (MenuKeys.opensMenu(event)) {
            root.openMenu(root.width, 0);
            event.accepted = true;
        } else if (event.key === Qt.Key_Right || event.key === Qt.Key_Left) {
            const towardsContent = (event.key === Qt.Key_Right) === (root.edge === Qt.RightEdge);
            root.adjust(towardsContent ? 20 : -20);
            event.accepted = true;
        }
    }

    // Two points wide in the middle of the seven-point strip that catches
    // the pointer.
    Rectangle {
        id: line
        anchors.horizontalCenter: parent.horizontalCenter
        width: 2
        height: parent.height
        color: Tok.alpha("accent", root.lit ? 0.5 : 0)
    }

    // The keyboard's ring, on the strip's half over the panel: the content
    // beside the panel may be drawn over the other half.
    FocusRing {
        objectName: AccessibilityID.dividerFocusRing
        x: root.edge === Qt.RightEdge ? 0 : root.width / 2
        width: root.width / 2
        height: root.height
        inside: true
        visible: root.activeFocus
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.SplitHCursor
    }
    DragHandler {
        id: drag
        target: null
        dragThreshold: 1
        yAxis.enabled: false
        onActiveChanged: {
            if (drag.active) {
                root.dragStart = root.panelWidth;
            } else if (root.dragging) {
                // Saved once, with what the last move stored.
                root.resize(root.panelWidth, true);
                root.dragStart = NaN;
            }
        }
        onCentroidChanged: {
            if (!drag.active || !root.dragging)
                return;
            // In the window's coordinates: the divider moves with the edge
            // it resizes.
            const dx = drag.centroid.scenePosition.x - drag.centroid.scenePressPosition.x;
            root.resize(root.edge === Qt.RightEdge ? root.dragStart + dx : root.dragStart - dx, false);
        }
    }
    TapHandler {
        onDoubleTapped: root.collapse()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint) => root.openMenu(eventPoint.position.x, eventPoint.position.y)
    }

    ToolTip.visible: hover.hovered && !root.dragging
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Drag to resize · double-click to collapse")

    Menu {
        id: menu
        MenuItem {
            // Qt 6.4 runs no press action of a button: it takes a click’s path.
            Accessible.onPressAction: if (enabled) clicked()
            objectName: AccessibilityID.dividerCollapse
            text: qsTr("Collapse")
            onTriggered: root.collapse()
        }
    }
}
