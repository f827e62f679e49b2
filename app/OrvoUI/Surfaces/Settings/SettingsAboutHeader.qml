import QtQuick
import Orvo.DesignSystem

// The About tab's header: the brand mark, the product's name and what it
// does.
Row {
    id: root

    spacing: Metrics.space.block

    BrandMark {
        id: mark
        anchors.verticalCenter: parent.verticalCenter
        size: 56
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - mark.width - root.spacing
        spacing: Metrics.space.xxs

        Text {
            text: "Orvo"
            textFormat: Text.PlainText
            font: Type.ui(Type.size(Type.Title3) * Environment.uiScale, Font.Bold)
            color: Tok.t1
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            width: parent.width
            text: qsTr("Live transcripts, summaries and action items for every meeting, made on your computer.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Type.font(Type.Secondary, Environment.uiScale)
            color: Tok.t2
        }
    }
}
