import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// One tab in the settings sidebar: its badge and title, a sidebar row high,
// the selected one on the selection colour. A click, Return or Space
// chooses it.
T.TabButton {
    id: root

    required property string raw
    required property string title
    required property string badgeIcon
    required property color tint
    property bool selected: false
    signal chosen()

    objectName: AccessibilityID.settingsPane(raw)
    implicitHeight: Metrics.dim.sidebarRow * Environment.uiScale
    focusPolicy: Qt.TabFocus
    autoExclusive: false
    hoverEnabled: true
    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selected: selected
    Accessible.onPressAction: root.chosen()
    onClicked: root.chosen()
    Keys.onReturnPressed: root.chosen()
    Keys.onEnterPressed: root.chosen()
    Keys.onSpacePressed: root.chosen()

    HeldCheck { control: root; value: root.selected }

    background: ContinuousRect {
        radius: Metrics.radius.control
        color: root.selected ? Tok.sel : (root.hovered ? Tok.hover : "transparent")
    }
    contentItem: Row {
        leftPadding: Metrics.space.s
        rightPadding: Metrics.space.s
        spacing: Metrics.space.s

        ContinuousRect {
            anchors.verticalCenter: parent.verticalCenter
            width: 20 * Environment.uiScale
            height: width
            radius: 5
            color: root.tint

            IconView {
                anchors.centerIn: parent
                icon: root.badgeIcon
                size: 14
                color: "white"
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font: Type.font(Type.Body, Environment.uiScale)
            color: Tok.t1
        }
    }
    FocusRing {
        anchors.fill: parent
        visible: root.visualFocus
    }
}
