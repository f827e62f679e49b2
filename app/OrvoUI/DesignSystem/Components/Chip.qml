import QtQuick
import Orvo.DesignSystem

// A filter chip: a capsule that is filled when selected and outlined when
// not. The capsule is the hit area; Space and Return press it too, and the
// keyboard's focus rings it.
Item {
    id: root

    required property string label
    required property bool selected
    signal action()
    readonly property bool hovering: hover.hovered
    readonly property color fillColor: selected ? Tok.accentSoft : hovering ? Tok.hover : "transparent"
    readonly property color borderColor: selected ? "transparent" : Tok.border

    function press() {
        root.action();
    }

    // How far the label stands in from the chip's ends.
    readonly property real labelInsetX: Metrics.space.group
    implicitWidth: text.implicitWidth + labelInsetX * 2
    implicitHeight: Metrics.dim.smallControl
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: press()
    Keys.onSpacePressed: press()
    Keys.onReturnPressed: press()
    Keys.onEnterPressed: press()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.fillColor
        border.width: Metrics.dim.hairline
        border.color: root.borderColor
    }
    Text {
        id: text
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - root.labelInsetX * 2)
        text: root.label
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font: ComponentRules.font(false, Type.size(Type.Secondary), root.selected ? Font.DemiBold : Font.Normal)
        color: root.selected ? Tok.accentText : root.hovering ? Tok.t1 : Tok.t2
        Accessible.ignored: true
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: root.press() }
    FocusRing {
        anchors.fill: parent
        radius: height / 2
        visible: root.activeFocus
    }
}
