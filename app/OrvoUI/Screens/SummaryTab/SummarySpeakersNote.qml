import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The note that the meeting's speakers were edited after its summary was
// written; with AI on it offers a new summary through the composer.
//
//     SummarySpeakersNote { width: column.width; maker: maker }
Item {
    id: root

    required property SummaryMakingModel maker

    objectName: AccessibilityID.summarySpeakersChanged
    implicitHeight: row.implicitHeight + Metrics.space.s * 2
    Accessible.role: Accessible.Grouping
    Accessible.name: note.text

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.banner
        color: Tok.warnSoft
    }
    RowLayout {
        id: row
        x: Metrics.space.m
        y: Metrics.space.s
        width: Math.max(0, root.width - Metrics.space.m * 2)
        spacing: Metrics.space.s

        IconView {
            icon: "merge"
            size: 16
            color: Tok.warnText
        }
        Text {
            id: note
            Layout.fillWidth: true
            text: qsTr("Speakers changed since this summary was written")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t1
            Styled.textStyle: Type.Control
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        SmallButton {
            objectName: AccessibilityID.summarySpeakersChangedRegenerate
            visible: root.maker.aiAllowed
            text: qsTr("Regenerate?")
            onActivated: root.maker.openComposer()
        }
    }
}
