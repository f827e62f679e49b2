import QtQuick
import Orvo.DesignSystem

// One item that a compared summary version lacks ("+", added) or that the
// current summary lacks ("−", removed, struck through), above its section.
//
//     SummaryChangeRow { width: parent.width; added: true; text: "Ship on Friday"; section: "Decisions" }
Item {
    id: root

    required property bool added
    required property string text
    required property string section
    readonly property Text textItem: changeText

    objectName: AccessibilityID.summaryCompareChange
    implicitHeight: Math.max(sign.implicitHeight, column.implicitHeight) + column.y * 2
    Accessible.role: Accessible.StaticText
    Accessible.name: (root.added ? qsTr("Added") : qsTr("Removed")) + ": " + root.text

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.control
        color: root.added ? Tok.localSoft : Tok.dangerSoft
    }
    Text {
        id: sign
        x: Metrics.space.s
        width: 12
        // On the first line's baseline.
        y: column.y + changeText.y + changeText.baselineOffset - baselineOffset
        text: root.added ? "+" : "\u2212"
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        font: Type.mono(Type.size(Type.Secondary), Font.Bold)
        color: root.added ? Tok.localText : Tok.danger
        Accessible.ignored: true
    }
    Column {
        id: column
        x: 28
        y: Metrics.space.xs
        width: Math.max(0, root.width - x - Metrics.space.s)
        spacing: 1

        Text {
            id: changeText
            width: column.width
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            // The control style field by field: a text style would set the
            // whole font and drop the strike.
            font.family: Fonts.sans
            font.pixelSize: Type.size(Type.Control) * Environment.uiScale
            font.strikeout: !root.added
            lineHeight: 1.4
            color: root.added ? Tok.t1 : Tok.t2
            Accessible.ignored: true
        }
        Text {
            width: column.width
            text: root.section
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Tok.t3
            Styled.textStyle: Type.Footnote
            Accessible.ignored: true
        }
    }
}
