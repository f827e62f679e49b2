pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// The summary editor's formatting shelf: the inline formats with the keys'
// hint, and a grid of every block style (2 columns below 420 points, 4 from
// there), the controller's style marked current. Choosing a style applies
// it to the paragraphs of the selection and asks to close; so does the
// close button. It keeps no state: the editor owns whether it shows and
// gives it its width.
Item {
    id: root

    required property SummaryEditorController controller
    property SummaryTextView view: null
    // The shelf asks its editor to close it (and to give the keys back to
    // the text).
    signal closeRequested()

    readonly property int columns: SummaryEditorRules.shelfColumns(root.width)

    // For the keys: the current style's cell takes them.
    function focusCurrentStyle() {
        for (let i = 0; i < cells.count; ++i) {
            const cell = cells.itemAt(i);
            if (cell && cell.objectName === AccessibilityID.summaryStyle(root.controller.style)) {
                cell.forceActiveFocus(Qt.TabFocusReason);
                return;
            }
        }
    }

    objectName: AccessibilityID.summaryFormatPanel
    implicitHeight: column.implicitHeight + Metrics.space.l * 2
    height: implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Document formatting")

    ShadowImage {
        look: ShadowImages.drop(14, 0.2, 18, 8)
    }
    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.sheet
        color: Tok.pop
        borderColor: Tok.borderStrong
        borderWidth: Metrics.dim.hairline
    }

    Column {
        id: column

        x: Metrics.space.l
        y: Metrics.space.l
        width: root.width - Metrics.space.l * 2
        spacing: Metrics.space.block

        Item {
            width: column.width
            height: Math.max(heading.implicitHeight, close.height)

            Text {
                id: heading
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Document formatting")
                textFormat: Text.PlainText
                color: Tok.t1
                font.family: Fonts.sans
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            IconButton {
                id: close
                objectName: AccessibilityID.summaryFormatPanelClose
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                size: 15
                frame: 25
                color: Tok.t2
                help: qsTr("Close formatting")
                onActivated: root.closeRequested()
            }
        }

        Item {
            width: column.width
            height: 30

            Row {
                spacing: Metrics.space.xs

                Repeater {
                    model: SummaryEditorRules.inlineFormats
                    delegate: SummaryFormatButton {
                        required property summaryInlineFormat modelData
                        format: modelData
                        on: root.controller[modelData.key]
                        view: root.view
                    }
                }
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: SummaryEditorRules.shelfHint
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Meta
            }
        }

        Grid {
            id: grid

            readonly property real cellWidth: (width - (columns - 1) * columnSpacing) / columns

            width: column.width
            columns: root.columns
            columnSpacing: Metrics.space.s
            rowSpacing: Metrics.space.s

            Repeater {
                id: cells

                model: SummaryEditorRules.blockStyles
                delegate: T.AbstractButton {
                    id: cell

                    required property summaryBlockStyle modelData
                    readonly property bool current: root.controller.style === modelData.style

                    objectName: AccessibilityID.summaryStyle(modelData.style)
                    width: grid.cellWidth
                    implicitHeight: 55
                    leftPadding: Metrics.space.group
                    rightPadding: Metrics.space.group
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    onClicked: choose()
                    Keys.onReturnPressed: choose()
                    Keys.onEnterPressed: choose()
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    Accessible.description: modelData.description
                    Accessible.selectable: true
                    Accessible.selected: cell.current
                    // Qt 6.4 runs no press action of a button: it takes a click's path.
                    Accessible.onPressAction: if (cell.enabled) cell.clicked()

                    function choose() {
                        if (root.view)
                            root.view.applyBlock(cell.modelData.style);
                        root.closeRequested();
                    }

                    // The two lines centred down the cell, at its leading edge.
                    contentItem: Item {
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            spacing: Metrics.space.tight

                            Text {
                                width: parent.width
                                height: cell.modelData.titleSize * 1.3
                                text: cell.modelData.title
                                textFormat: Text.PlainText
                                color: cell.current ? Tok.accentText : Tok.t1
                                font.family: Fonts.sans
                                font.pixelSize: cell.modelData.titleSize
                                font.weight: cell.modelData.semibold ? Font.DemiBold : Font.Normal
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: cell.modelData.titleSize * 0.8
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                            }
                            Row {
                                width: parent.width
                                spacing: Metrics.space.xs

                                IconView {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.current
                                    icon: "check"
                                    size: 11
                                    color: Tok.accentText
                                }
                                Text {
                                    width: parent.width - (cell.current ? 15 : 0)
                                    text: cell.modelData.description
                                    textFormat: Text.PlainText
                                    color: Tok.t3
                                    elide: Text.ElideRight
                                    Styled.textStyle: Type.Footnote
                                }
                            }
                        }
                    }
                    background: FocusedFill {
                        radius: Metrics.radius.frame
                        color: cell.current ? Tok.accentSoft : Tok.surface
                        borderColor: cell.current ? Tok.accent : Tok.border
                        borderWidth: Metrics.dim.hairline
                        focused: cell.visualFocus
                    }
                }
            }
        }
    }
}
