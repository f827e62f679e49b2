import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The optional translation model on the speech model page: the offer
// ("Download", or "Try again" after a failure) or the running download
// with its progress and Cancel; nothing in the other engine states. The
// failure's message is not shown.
Item {
    id: root

    required property OnboardingPresenter presenter
    readonly property onboardingTranslationPrompt prompt: root.presenter.translationPrompt

    visible: root.prompt.card !== "none"
    implicitHeight: root.visible ? (root.prompt.card === "offer" ? offer.height : download.height)
                                   + Metrics.space.group * 2
                                 : 0
    objectName: AccessibilityID.onboardingTranslationPrompt
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Translate meetings on this computer")

    Rectangle {
        anchors.fill: parent
        radius: Metrics.radius.popover
        color: Tok.translationSoft
    }
    Item {
        id: offer
        x: 12
        y: 10
        width: root.width - x * 2
        height: Math.max(offerText.height, offerButton.implicitHeight)
        visible: root.prompt.card === "offer"

        IconView {
            id: offerIcon
            anchors.verticalCenter: parent.verticalCenter
            icon: "translate"
            size: 17
            color: Tok.translation
        }
        Column {
            id: offerText
            anchors.left: offerIcon.right
            anchors.leftMargin: Metrics.space.group
            anchors.right: offerButton.left
            anchors.rightMargin: Metrics.space.group
            anchors.verticalCenter: parent.verticalCenter
            spacing: Metrics.space.xxs

            Text {
                width: parent.width
                text: qsTr("Translate meetings on this computer")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t1
                Styled.textStyle: Type.BodyEmphasis
            }
            Text {
                width: parent.width
                text: qsTr("Optional. Download now, or do it later from Settings.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t2
                Styled.textStyle: Type.Secondary
            }
        }
        OrvoButton {
            id: offerButton
            objectName: AccessibilityID.onboardingTranslationDownload
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.prompt.button
            kind: "secondary"
            styleHeight: 26
            paddingX: 10
            fontSize: Type.size(Type.Secondary)
            fontWeight: Font.Normal
            radius: Metrics.radius.button
            onActivated: root.presenter.downloadTranslationModel()
        }
    }
    Column {
        id: download
        x: 12
        y: 10
        width: root.width - x * 2
        spacing: Metrics.space.snug
        visible: root.prompt.card === "download"

        Item {
            width: download.width
            height: cancel.implicitHeight

            IconView {
                id: downloadIcon
                anchors.verticalCenter: parent.verticalCenter
                icon: "downloading"
                size: 17
                color: Tok.translation
            }
            Text {
                anchors.left: downloadIcon.right
                anchors.leftMargin: Metrics.space.s
                anchors.right: progressText.left
                anchors.rightMargin: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Downloading optional translation")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.BodyEmphasis
            }
            Text {
                id: progressText
                objectName: AccessibilityID.onboardingTranslationProgress
                anchors.right: cancel.left
                anchors.rightMargin: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                text: root.prompt.progress
                textFormat: Text.PlainText
                color: Tok.t2
                font.family: Fonts.mono
                font.pixelSize: Type.size(Type.Label) * Environment.uiScale
                font.weight: Font.Medium
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            OrvoButton {
                id: cancel
                objectName: AccessibilityID.onboardingTranslationDownloadCancel
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Cancel")
                kind: "secondary"
                styleHeight: Metrics.dim.smallControl
                paddingX: 8
                fontSize: Type.size(Type.Label)
                fontWeight: Font.Normal
                radius: Metrics.radius.button
                onActivated: root.presenter.cancelTranslationDownload()
            }
        }
        DownloadProgress {
            width: download.width
            height: 4
            determinate: root.prompt.determinate
            fraction: root.prompt.fraction
            label: qsTr("Translation download")
        }
        Text {
            width: download.width
            text: qsTr("You can continue setup while this finishes.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Meta
        }
    }
}
