import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// One destination of the export sheet: an icon and a title in a rounded
// tile, filled and outlined in the accent while it is the chosen one.
// Space, Return, Enter and a click run `activated`.
T.RadioButton {
    id: root

    property string iconName
    property bool on: false
    signal activated()

    focusPolicy: Qt.TabFocus
    autoExclusive: false
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Metrics.dim.hitTarget
    leftPadding: Metrics.space.group
    rightPadding: Metrics.space.group
    onClicked: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onEnterPressed: root.activated()
    Accessible.role: Accessible.RadioButton
    Accessible.name: root.text
    // Qt 6.4 runs no press or toggle action of a button: both take a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Accessible.onToggleAction: if (root.enabled) root.clicked()

    HeldCheck { control: root; value: root.on }

    background: ContinuousRect {
        radius: Metrics.radius.button
        color: root.on ? Tok.accentSoft : Tok.elev
        borderColor: root.on ? Tok.accent : Tok.border
        borderWidth: Metrics.dim.hairline

        FocusRing {
            anchors.fill: parent
            radius: Metrics.radius.button
            visible: root.visualFocus
        }
    }
    contentItem: Row {
        spacing: Metrics.space.tight

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: root.iconName
            size: 15
            color: Tok.t1
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            color: Tok.t1
            Styled.textStyle: Type.Secondary
            Accessible.ignored: true
        }
    }
}
