import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem

// One row of the tray panel: icon, label and the shortcut hint, on the
// accent fill while hovered or focused from the keyboard. The whole row is
// the click target; Return or Space runs it.
T.AbstractButton {
    id: root

    required property string iconName
    required property string label
    property string keys: ""
    property bool keysMono: true
    signal activated()
    readonly property bool lit: hovered || activeFocus

    function activate() {
        root.activated();
    }

    implicitHeight: Metrics.dim.menuRow
    implicitWidth: 288
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    leftPadding: Metrics.space.s
    rightPadding: Metrics.space.s
    Accessible.role: Accessible.MenuItem
    Accessible.name: label
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()

    background: ContinuousRect {
        radius: Metrics.radius.menuEntry
        color: root.lit ? Tok.accentButton : "transparent"
    }
    contentItem: RowLayout {
        spacing: Metrics.space.s
        IconView {
            icon: root.iconName
            size: 16
            color: root.lit ? "white" : Tok.t1
        }
        Text {
            Layout.fillWidth: true
            color: root.lit ? "white" : Tok.t1
            Styled.textStyle: Type.Body
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            text: root.label
        }
        Text {
            visible: root.keys.length > 0
            color: root.lit ? "white" : Tok.t1
            opacity: root.lit ? 1 : 0.7
            font: ComponentRules.font(root.keysMono, Type.size(Type.Mono), root.keysMono ? Font.Medium : Font.Normal)
            textFormat: Text.PlainText
            text: root.keys
        }
    }
}
