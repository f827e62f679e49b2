import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem

// A selectable row: icon, title taking the free width, an optional small
// trailing text. `focused` is the list's keyboard focus, drawn as a 2-point
// accent ring; a click anywhere in the row reports `activated()`.
T.AbstractButton {
    id: root

    required property string iconName
    required property string title
    property string trailing
    property bool selected: false
    property bool focused: false
    property real rowHeight: 32
    signal activated()

    readonly property real uiScale: Environment.uiScale
    readonly property bool marked: selected || focused
    // Black in the light appearance, white in the dark, no contrast variant.
    readonly property real washOpacity: {
        const dark = Environment.colorScheme === "dark";
        if (marked)
            return dark ? 0.1 : 0.075;
        if (hovered)
            return dark ? 0.05 : 0.04;
        return 0;
    }

    function activate() {
        if (root.enabled)
            root.activated();
    }

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitHeight: rowHeight
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    padding: 0
    leftPadding: Metrics.space.s
    rightPadding: Metrics.space.s
    onClicked: activate()
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selectable: true
    Accessible.selected: selected
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()

    contentItem: RowLayout {
        spacing: Metrics.space.s

        IconView {
            icon: root.iconName
            size: 17
            color: root.marked ? Tok.accent : Tok.t2
        }
        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: ComponentRules.font(false, Type.size(Type.Body) * root.uiScale, Font.Normal)
            color: Tok.t1
        }
        Text {
            visible: root.trailing.length > 0
            text: root.trailing
            textFormat: Text.PlainText
            font: ComponentRules.font(false, Type.size(Type.Footnote) * root.uiScale, Font.Normal)
            color: Tok.t3
        }
    }
    background: Item {
        ContinuousRect {
            anchors.fill: parent
            radius: Metrics.radius.control
            color: Environment.colorScheme === "dark" ? Qt.rgba(1, 1, 1, root.washOpacity)
                                                      : Qt.rgba(0, 0, 0, root.washOpacity)
            borderColor: Tok.accent
            borderWidth: root.focused ? 2 : 0
        }
    }
}
