import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// The demo library's suggestions as one banner over the rows, where the
// window is too narrow for the side panel: a button that opens the term
// sheet for a new term.
Item {
    id: banner

    required property GlossaryScreenModel screenModel

    implicitHeight: bannerButton.height + Metrics.space.group

    AbstractButton {
        id: bannerButton
        x: WindowLayout.context.padX
        y: Metrics.space.group
        implicitWidth: contentItem.implicitWidth + Metrics.space.group * 2
        implicitHeight: Metrics.dim.hitTarget
        focusPolicy: Qt.TabFocus
        text: qsTr("3 suggested terms from recent meetings")
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: if (enabled) clicked()
        onClicked: banner.screenModel.openTerm("")
        Keys.onReturnPressed: banner.screenModel.openTerm("")

        background: ContinuousRect {
            radius: Metrics.radius.button
            color: Tok.accentSoft
            borderColor: Tok.border
            borderWidth: Metrics.dim.hairline
        }
        leftPadding: Metrics.space.group
        contentItem: Row {
            spacing: Metrics.space.tight

            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "auto_awesome"
                size: 15
                color: Tok.accentText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: bannerButton.text
                textFormat: Text.PlainText
                color: Tok.accentText
                font: ComponentRules.font(false, Type.size(Type.Secondary) * Environment.uiScale, Font.DemiBold)
            }
        }
        FocusRing {
            anchors.fill: parent
            radius: Metrics.radius.button
            visible: bannerButton.visualFocus
        }
    }
}
