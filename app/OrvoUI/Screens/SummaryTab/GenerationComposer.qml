import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// The card in which the user may type an instruction before a new summary
// is written: the field, its counter, Cancel and Generate. It sends
// nothing itself: `generate` hands the instruction exactly as typed ("" for
// none) to the owner, which closes the card once the model does. Each
// opening starts empty. Escape cancels.
//
//     GenerationComposer { allowed: maker.aiAllowed; onCancel: maker.cancelComposer()
//         onGenerate: (instruction) => maker.generate(instruction) }
FocusScope {
    id: root

    property bool allowed: false
    signal cancel()
    signal generate(string instruction)

    readonly property alias field: field
    readonly property bool canGenerate: GenerationComposerRules.canGenerate(field.text, root.allowed)

    function submit() {
        if (root.canGenerate)
            root.generate(field.text);
    }

    objectName: AccessibilityID.summaryGenerationComposer
    implicitWidth: 560
    // How far the content stands in from the card's edges.
    readonly property real contentInset: Metrics.space.block
    implicitHeight: column.implicitHeight + root.contentInset * 2
    Accessible.role: Accessible.Grouping
    Accessible.name: title.text
    Component.onCompleted: field.forceActiveFocus()
    Keys.onEscapePressed: root.cancel()

    // Opaque over the summary it floats on.
    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.card
        color: Tok.win
    }
    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.card
        color: Tok.surface
        borderColor: Tok.controlEdge
        borderWidth: Metrics.dim.hairline
    }

    Column {
        id: column
        x: root.contentInset
        y: root.contentInset
        width: Math.max(0, root.width - root.contentInset * 2)
        spacing: 9

        Text {
            id: title
            width: column.width
            text: qsTr("Generate a new summary")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Tok.t1
            Styled.textStyle: Type.Headline
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        // Two to four lines; longer instructions scroll.
        Rectangle {
            id: fieldFrame
            width: column.width
            height: Math.max(lineHeight * 2, Math.min(field.contentHeight, lineHeight * 4)) + field.padding * 2
            color: Tok.surface
            readonly property real lineHeight: Math.ceil(field.font.pixelSize * 1.3)

            Flickable {
                anchors.fill: parent
                clip: true
                contentHeight: field.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                TextArea.flickable: TextArea {
                    id: field
                    objectName: AccessibilityID.summaryGenerationInstruction
                    placeholderText: qsTr("For example: focus on decisions, owners and unresolved risks")
                    placeholderTextColor: Tok.t3
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    padding: Metrics.space.group
                    color: Tok.t1
                    font: Type.font(Type.Body, 1)
                    background: null
                    // Tab leaves the field, as in every other control.
                    Keys.onTabPressed: field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    Keys.onEscapePressed: root.cancel()
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Instruction")
                }
            }
        }

        Item {
            width: column.width
            height: Metrics.dim.compactControl

            Text {
                id: counter
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: GenerationComposerRules.counter(field.text)
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Meta
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: Metrics.space.s

                CompactButton {
                    objectName: AccessibilityID.summaryGenerateCancel
                    text: qsTr("Cancel")
                    onActivated: root.cancel()
                }
                CompactPrimaryButton {
                    objectName: AccessibilityID.summaryGenerateConfirm
                    text: qsTr("Generate")
                    enabled: root.canGenerate
                    onActivated: root.submit()
                }
            }
        }
    }
}
