import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// A control of the tray panel's recording section: icon and text on a
// rounded fill, 26 high.
T.AbstractButton {
    id: root

    required property string iconName
    required property string label
    required property color fill
    required property color foreground
    property bool emphasis: false
    signal activated()

    implicitHeight: Metrics.dim.compactControl
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    onClicked: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onEnterPressed: root.activated()

    background: FocusedFill {
        radius: Metrics.radius.control
        color: root.fill
        focused: root.visualFocus
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: Metrics.space.xs
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: root.iconName
                size: 16
                color: root.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                Styled.textStyle: root.emphasis ? Type.BodyEmphasis : Type.Body
                color: root.foreground
                textFormat: Text.PlainText
                text: root.label
            }
        }
    }
}
