pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// The pictures without text that the AI may describe: one row per offer
// with its skip button, "Leave them" for every offer listed, and "Describe
// with AI" while a reader and AI are there and nothing is being described.
ContextSectionFrame {
    id: offers

    required property ContextPanelPresenter presenter

    objectName: AccessibilityID.contextPictures
    Accessible.name: offers.presenter.picturesTitle

    Text {
        width: offers.innerWidth
        text: offers.presenter.picturesTitle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        Styled.textStyle: Type.BodyEmphasis
        color: Tok.t1
    }
    Text {
        width: offers.innerWidth
        text: offers.presenter.picturesExplanation
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Styled.textStyle: Type.Footnote
        color: Tok.t3
    }
    Repeater {
        model: offers.presenter.pictureOffers

        Item {
            id: offerRow

            required property string id
            required property string name
            required property string size

            width: offers.innerWidth
            implicitHeight: 20

            IconView {
                id: offerIcon
                anchors.verticalCenter: parent.verticalCenter
                icon: "description"
                size: 14
                color: Tok.t2
            }
            Text {
                id: offerName
                anchors.left: offerIcon.right
                anchors.leftMargin: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, offerRow.width - offerIcon.width - offerSize.implicitWidth - 56)
                text: offerRow.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                Styled.textStyle: Type.Body
                color: Tok.t1
            }
            Text {
                id: offerSize
                anchors.left: offerName.right
                anchors.leftMargin: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                text: offerRow.size
                textFormat: Text.PlainText
                Styled.textStyle: Type.Footnote
                color: Tok.t3
            }
            IconButton {
                objectName: AccessibilityID.contextPictureSkip(offerRow.name)
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                size: 12
                frame: 20
                color: Tok.t2
                help: qsTr("Don’t describe")
                onActivated: offers.presenter.skipPictureOffer(offerRow.id)
            }
        }
    }
    Item {
        width: offers.innerWidth
        implicitHeight: describeButton.implicitHeight

        Row {
            anchors.verticalCenter: parent.verticalCenter
            visible: offers.presenter.describing
            spacing: Metrics.space.snug

            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                size: 13
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Describing…")
                textFormat: Text.PlainText
                Styled.textStyle: Type.Secondary
                color: Tok.t2
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Metrics.space.snug

            ContextButton {
                objectName: AccessibilityID.contextPictureLeave
                text: qsTr("Leave them")
                // The offers the section lists now, in their order.
                onActivated: offers.presenter.leavePictures(offers.presenter.pictureOfferIDs)
            }
            ContextButton {
                id: describeButton
                objectName: AccessibilityID.contextPictureDescribe
                text: qsTr("Describe with AI")
                primary: true
                enabled: offers.presenter.canDescribePictures && !offers.presenter.describing
                onActivated: offers.presenter.describePictures()
            }
        }
    }
}
