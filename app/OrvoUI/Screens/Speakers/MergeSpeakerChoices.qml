pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// The list the rename popover's "Choose speaker" opens: under "MERGE WITH",
// one row per speaker the edited one can merge into, in the order given,
// with avatar, name and line count. It only reports the row chosen
// (`chose`); the popover merges. The row under the pointer is washed; a
// row that the pointer leaves clears the wash only while it is still its
// own, so moving from row to row lights the new row whatever the order of
// the two events.
//
//     MergeSpeakerChoices { choices: offered; speakers: root.speakers
//                           onChose: (choice) => merge(choice.id) }
Item {
    id: root

    property list<speakerChoiceFace> choices: []
    // The popover's speaker editing.
    required property SpeakersPresenter speakers
    property string hoveredID: ""
    signal chose(speakerChoiceFace choice)

    readonly property alias card: card

    implicitWidth: 246
    implicitHeight: Math.max(52, card.implicitHeight)

    PopoverCard {
        id: card
        width: parent.width
        height: parent.height
        cardWidth: 246
        padding: Metrics.space.s

        Text {
            leftPadding: Metrics.space.s
            rightPadding: Metrics.space.s
            topPadding: Metrics.space.xxs
            text: qsTr("MERGE WITH")
            textFormat: Text.PlainText
            font: ComponentRules.font(false, 10.5, Font.DemiBold)
            color: Tok.t3
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Column {
            width: parent.width
            spacing: Metrics.space.xxs

            Repeater {
                model: root.choices

                T.AbstractButton {
                    id: row

                    required property speakerChoiceFace modelData
                    readonly property string choiceID: modelData.id
                    readonly property string countText: root.speakers.lineCountText(
                        modelData.lineCount)
                    readonly property speakerPersonFace person: root.speakers.person(choiceID)

                    objectName: AccessibilityID.renameSpeakerMergeChoice(choiceID)
                    width: parent.width
                    implicitHeight: 32
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    onHoveredChanged: {
                        if (hovered) {
                            root.hoveredID = choiceID;
                        } else if (root.hoveredID === choiceID) {
                            root.hoveredID = "";
                        }
                    }
                    onClicked: root.chose(modelData)
                    Keys.onReturnPressed: root.chose(modelData)
                    Keys.onEnterPressed: root.chose(modelData)
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Merge into %1").arg(modelData.name)
                    Accessible.description: countText
                    // Qt 6.4 runs no press action of a button: it takes a click's path.
                    Accessible.onPressAction: if (row.enabled) row.clicked()

                    Row {
                        id: choiceLine
                        x: Metrics.space.s
                        width: row.width - x * 2
                        height: row.height
                        spacing: Metrics.space.s

                        SpeakerAvatar {
                            anchors.verticalCenter: parent.verticalCenter
                            initials: row.person.initials
                            slot: row.person.slot
                            size: 22
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 22 - choiceLine.spacing * 2 - countLabel.implicitWidth
                            text: row.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: ComponentRules.font(false, Type.size(Type.Control), Font.Medium)
                            color: Tok.t1
                        }
                        Text {
                            id: countLabel
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.countText
                            textFormat: Text.PlainText
                            Styled.textStyle: Type.Footnote
                            color: Tok.t3
                        }
                    }
                    background: ContinuousRect {
                        radius: Metrics.radius.control
                        color: root.hoveredID === row.choiceID ? Tok.sel : "transparent"
                    }
                    FocusRing {
                        anchors.fill: parent
                        radius: Metrics.radius.control
                        visible: row.visualFocus
                    }
                }
            }
        }
    }
}
