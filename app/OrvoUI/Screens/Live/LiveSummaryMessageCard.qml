import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The live summary panel's full-size message card: signed out, AI off, out
// of tokens, update failed or waiting for the first summary. Its content
// and its button's action are the panel model's.
Item {
    id: root

    required property LiveSummaryPanelModel panel

    implicitHeight: Math.max(360, column.implicitHeight + Metrics.space.xl * 2)
    Accessible.role: Accessible.Grouping
    Accessible.name: root.panel.messageTitle

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: parent.width - 36
        spacing: Metrics.space.group

        ContinuousRect {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 44
            implicitHeight: implicitWidth
            radius: Metrics.radius.card
            color: Tok[root.panel.messageBg]
            IconView {
                anchors.centerIn: parent
                icon: root.panel.messageIcon
                size: 24
                color: Tok[root.panel.messageFg]
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.panel.messageTitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Type.ui(14, Font.Bold)
            color: Tok.t1
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: AccessibilityID.liveSummaryMessageBody
            Layout.fillWidth: true
            text: root.panel.messageBody
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            lineHeightMode: Text.FixedHeight
            lineHeight: fontInfo.pixelSize * 1.2 + 2.5
            Styled.textStyle: Type.Control
            color: Tok.t2
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        OrvoButton {
            objectName: root.panel.messageIsSignIn ? AccessibilityID.aiSignIn : AccessibilityID.liveSummaryMessageAction
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Metrics.space.xs
            visible: root.panel.messageCta.length > 0
            text: root.panel.messageCta
            enabled: root.panel.messageCtaEnabled
            kind: "primary"
            fontSize: Type.size(Type.Body)
            onActivated: root.panel.cardAction()
        }
        Text {
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.panel.messageSub
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Styled.textStyle: Type.Meta
            color: Tok.t3
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
