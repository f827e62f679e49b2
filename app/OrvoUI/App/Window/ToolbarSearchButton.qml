import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// The search-field-shaped button of a screen toolbar: the search icon
// alone in a 28-point square in narrow windows (XS, S); 210 wide from M,
// with "Search" after the icon and the shortcut's hint at the trailing
// end. It binds no key itself: the hint shows the menu command's.
//
//     ToolbarSearchButton { onActivated: AppBridge.navigation.openSearch() }
T.AbstractButton {
    id: root

    // The Search command's keys, from the command table that binds them.
    property var keys: CommandKeys.sequence("search")
    signal activated()

    readonly property bool wide: WindowLayout.context.atLeastM
    readonly property string keyText: ComponentRules.keyText(keys)
    readonly property alias label: label
    readonly property alias hint: hint

    function activate() {
        if (root.enabled) {
            root.activated();
        }
    }

    objectName: AccessibilityID.toolbarSearch
    implicitWidth: wide ? 210 : Metrics.dim.hitTarget
    implicitHeight: Metrics.dim.hitTarget
    padding: 0
    leftPadding: Metrics.space.snug
    rightPadding: leftPadding
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Search")
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    ToolTip.visible: hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: ComponentRules.shortcutHint(qsTr("Search"), keys)

    contentItem: content

    // The label row, apart from `contentItem` so that its parts have ids.
    Item {
        id: content

        IconView {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            x: root.wide ? 0 : (parent.width - width) / 2
            icon: "search"
            size: 16
            color: Tok.t3
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            x: icon.width + Metrics.space.snug
            width: Math.max(0, hint.x - x - (hint.visible ? Metrics.space.snug : 0))
            visible: root.wide
            text: qsTr("Search")
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            Styled.textStyle: Type.Control
            color: Tok.t3
            Accessible.ignored: true
        }
        Text {
            id: hint
            anchors.verticalCenter: parent.verticalCenter
            x: parent.width - width
            visible: root.wide && text.length > 0
            text: root.keyText
            textFormat: Text.PlainText
            // Fixed: the hint does not follow the interface scale.
            font: ComponentRules.font(true, 10.5, Font.Medium)
            color: Tok.t3
            Accessible.ignored: true
        }
    }

    background: FocusedFill {
        radius: Metrics.radius.button
        color: Tok.fill
        borderColor: Tok.controlEdge
        borderWidth: Metrics.dim.hairline
        focused: root.visualFocus
    }
}
