pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// The folder proposal under review: the scan's files, each a tick the whole
// row toggles, a note of what was left out, the estimate of the ticked text
// and the buttons that end the proposal. Everything goes through the model.
ContextSectionFrame {
    id: review

    required property ContextPanelPresenter presenter

    objectName: AccessibilityID.contextProposal
    Accessible.name: review.presenter.proposalTitle

    Text {
        width: review.innerWidth
        text: review.presenter.proposalTitle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        Styled.textStyle: Type.BodyEmphasis
        color: Tok.t1
    }
    Text {
        width: review.innerWidth
        text: qsTr("Documents first, subfolders included. Untick what you don’t want, then add.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Styled.textStyle: Type.Footnote
        color: Tok.t3
    }
    Flickable {
        id: files
        width: review.innerWidth
        height: Math.min(fileColumn.implicitHeight, 170)
        contentHeight: fileColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Shown whenever the rows do not fit.
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOn
            visible: files.contentHeight > files.height
        }

        Column {
            id: fileColumn
            width: files.width

            Repeater {
                model: review.presenter.proposalFiles

                T.AbstractButton {
                    id: fileRow

                    required property string path
                    required property string name
                    required property string meta
                    required property bool chosen

                    objectName: AccessibilityID.contextProposalFile(name)
                    width: fileColumn.width
                    implicitHeight: fileLine.implicitHeight + Metrics.space.xs * 2
                    focusPolicy: Qt.TabFocus
                    onClicked: review.presenter.setProposalChosen(fileRow.path, !fileRow.chosen)
                    onActiveFocusChanged: {
                        if (activeFocus) {
                            files.contentY = Math.max(0, Math.min(fileRow.y,
                                files.contentHeight - files.height));
                        }
                    }
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: name
                    // Qt 6.4 runs no press or toggle action of a button: both take a
                    // click's path.
                    Accessible.onPressAction: if (fileRow.enabled) fileRow.clicked()
                    Accessible.onToggleAction: if (fileRow.enabled) fileRow.clicked()

                    HeldCheck { control: fileRow; value: fileRow.chosen }

                    background: FocusRing {
                        radius: Metrics.radius.control
                        visible: fileRow.visualFocus
                    }
                    Row {
                            id: fileLine
                            y: Metrics.space.xs
                            width: parent.width
                            spacing: Metrics.space.s

                            IconView {
                                icon: fileRow.chosen ? "check_circle" : "radio_button_unchecked"
                                size: 15
                                color: fileRow.chosen ? Tok.accentText : Tok.t3
                            }
                            Column {
                                width: fileLine.width - 23
                                spacing: 1

                                Text {
                                    width: parent.width
                                    text: fileRow.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    Styled.textStyle: Type.Body
                                    color: Tok.t1
                                }
                                Text {
                                    width: parent.width
                                    text: fileRow.meta
                                    textFormat: Text.PlainText
                                    elide: Text.ElideMiddle
                                    maximumLineCount: 1
                                    Styled.textStyle: Type.Footnote
                                    color: Tok.t3
                                }
                            }
                        }
                }
            }
        }
    }
    Text {
        width: review.innerWidth
        visible: text.length > 0
        text: review.presenter.proposalNote
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Styled.textStyle: Type.Footnote
        color: Tok.warnText
    }
    Item {
        width: review.innerWidth
        implicitHeight: Math.max(estimate.implicitHeight, addButton.implicitHeight)

        Text {
            id: estimate
            anchors.left: parent.left
            anchors.right: buttons.left
            anchors.rightMargin: Metrics.space.s
            anchors.verticalCenter: parent.verticalCenter
            text: review.presenter.proposalEstimate
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Type.mono(10.5, Font.Medium)
            color: Tok.t3
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: Metrics.space.snug

            ContextButton {
                objectName: AccessibilityID.contextProposalCancel
                text: qsTr("Cancel")
                onActivated: review.presenter.cancelProposal()
            }
            ContextButton {
                id: addButton
                objectName: AccessibilityID.contextProposalAdd
                text: review.presenter.proposalAddLabel
                primary: true
                enabled: review.presenter.proposalChosenCount > 0
                onActivated: review.presenter.confirmProposal()
            }
        }
    }
}
