import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Surfaces

// "Back to Orvo": leaves the settings screen for the one before it.
T.AbstractButton {
    id: root

    required property SettingsViewModel viewModel
    property real sidePadding: 8

    objectName: AccessibilityID.settingsBack
    implicitHeight: Metrics.dim.sidebarRow * Environment.uiScale
    implicitWidth: contentItem.implicitWidth
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Back to Orvo")
    Accessible.onPressAction: root.viewModel.closeSettings()
    onClicked: root.viewModel.closeSettings()
    Keys.onReturnPressed: root.viewModel.closeSettings()
    Keys.onEnterPressed: root.viewModel.closeSettings()

    background: ContinuousRect {
        radius: Metrics.radius.control
        color: root.hovered ? Tok.hover : "transparent"
    }
    contentItem: Row {
        leftPadding: root.sidePadding
        rightPadding: root.sidePadding
        spacing: root.spacing

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "chevron_left"
            size: 13
            color: Tok.t1
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Back to Orvo")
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
