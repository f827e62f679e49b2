pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem

// One planned row of the glossary import: the term, its languages and line,
// its kind; a duplicate's note; a conflict's differing fields side by side
// with the choice of what to keep, bound to the draft by the item's id. A
// skipped line shows its number and the parser's reason instead.
Item {
    id: root

    required property real itemID
    required property string term
    required property string languages
    required property int line
    required property string kind
    required property string kindLabel
    required property string kindToken
    required property string note
    // A conflict's glossaryImportComparison values.
    required property var comparison
    required property string reason
    required property GlossaryImportDraft draft
    property bool keyboardCurrent: false
    readonly property bool conflict: root.kind === "conflict"
    readonly property bool skipped: root.kind === "skipped"
    readonly property alias choice: choice
    // The draft goes with the sheet, before the rows it planned.
    readonly property var resolutionLabels: root.draft ? root.draft.resolutionLabels : []
    // The width of a conflict's line label (Term, Definition, ...).
    readonly property real comparisonLabelWidth: 62

    implicitHeight: root.skipped ? skippedRow.implicitHeight + Metrics.space.tight * 2 : column.implicitHeight + 14
    Accessible.role: Accessible.ListItem
    Accessible.name: root.skipped ? "Line " + root.line + ", " + root.reason
                                  : root.term + ", " + root.kindLabel

    Row {
        id: skippedRow
        visible: root.skipped
        x: 10
        y: Metrics.space.tight
        spacing: Metrics.space.s

        Text {
            text: "Line " + root.line
            textFormat: Text.PlainText
            color: Tok.t3
            font: ComponentRules.font(true, Type.size(Type.Mono) * Environment.uiScale, Font.Medium)
        }
        Text {
            text: root.skipped ? root.reason : ""
            textFormat: Text.PlainText
            color: Tok.danger
            Styled.textStyle: Type.Secondary
        }
    }
    Column {
        id: column
        visible: !root.skipped
        x: 10
        y: 7
        width: root.width - x * 2
        spacing: Metrics.space.xs

        RowLayout {
            width: parent.width
            spacing: Metrics.space.s

            Text {
                Layout.alignment: Qt.AlignBaseline
                Layout.maximumWidth: column.width * 0.45
                text: root.term
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.BodyStrong
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                visible: root.languages !== ""
                text: root.languages
                textFormat: Text.PlainText
                color: Tok.t3
                font: ComponentRules.font(true, 10 * Environment.uiScale, Font.DemiBold)
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                text: "line " + root.line
                textFormat: Text.PlainText
                color: Tok.t3
                font: ComponentRules.font(true, 10.5 * Environment.uiScale, Font.Medium)
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                text: root.kindLabel
                textFormat: Text.PlainText
                color: Tok[root.kindToken]
                Styled.textStyle: Type.Footnote
            }
        }
        Text {
            width: parent.width
            visible: root.note !== ""
            text: root.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t3
            Styled.textStyle: Type.Secondary
        }
        ColumnLayout {
            width: parent.width
            visible: root.conflict
            spacing: Metrics.space.xxs

            Repeater {
                model: root.comparison

                RowLayout {
                    id: line
                    required property glossaryImportComparison modelData
                    Layout.fillWidth: true
                    spacing: Metrics.space.snug

                    Text {
                        Layout.alignment: Qt.AlignBaseline
                        Layout.preferredWidth: root.comparisonLabelWidth
                        text: line.modelData.label
                        textFormat: Text.PlainText
                        color: Tok.t3
                        Styled.textStyle: Type.Footnote
                    }
                    Text {
                        Layout.alignment: Qt.AlignBaseline
                        Layout.preferredWidth: Math.max(0, (root.width - 20 - root.comparisonLabelWidth
                                                            - line.spacing * 2) / 2)
                        text: "Yours: " + line.modelData.yours
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Tok.t2
                        Styled.textStyle: Type.Secondary
                    }
                    Text {
                        Layout.alignment: Qt.AlignBaseline
                        Layout.preferredWidth: Math.max(0, (root.width - 20 - root.comparisonLabelWidth
                                                            - line.spacing * 2) / 2)
                        text: "File: " + line.modelData.file
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Tok.accentText
                        Styled.textStyle: Type.Secondary
                    }
                }
            }
        }
        // Only a conflict has one, so each identifier names one control.
        MadeWhile {
            id: choice
            when: root.conflict

            SegmentedControl {
                id: picker
                objectName: AccessibilityID.glossaryImportChoice(root.term)
                width: 300
                fullWidth: true
                segmentHeight: 22
                fontSize: Type.size(Type.Label)
                paddingX: Metrics.space.s
                options: root.resolutionLabels.map(label => ({label: label}))
                // The revision is read and used: a compiled binding drops a
                // read whose value goes unused.
                selection: root.draft && root.draft.choiceRevision >= 0 ? root.draft.choiceOf(root.itemID) : -1
                Accessible.role: Accessible.PageTabList
                Accessible.name: "Choice for " + root.term
                onSelected: index => {
                    root.draft.setChoice(root.itemID, index);
                    picker.selection = Qt.binding(() => root.draft && root.draft.choiceRevision >= 0
                                                  ? root.draft.choiceOf(root.itemID) : -1);
                }
            }
        }
    }
    Hairline {
        edge: Qt.BottomEdge
        color: Tok.border
    }
    FocusRing {
        anchors.fill: parent
        visible: root.keyboardCurrent
    }
}
