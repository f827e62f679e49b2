import QtQuick
import Orvo.DesignSystem

// Floats over a paragraph while text is selected in it and offers to
// translate the selection; the paragraph view hides it once pressed. `text`
// rides along with it and is not shown.
Item {
    id: root

    property string text
    signal translate()

    objectName: AccessibilityID.transcriptSelectionToolbar
    implicitWidth: row.implicitWidth + Metrics.space.xs * 2
    implicitHeight: row.implicitHeight + Metrics.space.xs * 2
    Accessible.role: Accessible.ToolBar
    Accessible.name: qsTr("Selected text")

    PopShadow {
        anchors.fill: parent
        radius: Metrics.radius.frame
        ContinuousRect {
            anchors.fill: parent
            radius: Metrics.radius.frame
            color: Tok.pop
            borderColor: Tok.border
            borderWidth: Metrics.dim.hairline
        }
    }
    Row {
        id: row
        x: Metrics.space.xs
        y: Metrics.space.xs
        spacing: Metrics.space.snug

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Selected text")
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.pixelSize: Type.size(Type.Label) * Environment.uiScale
            font.weight: Font.Medium
            color: Tok.t2
            Accessible.ignored: true
        }
        OrvoButton {
            id: translateButton
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Translate selection")
            kind: "borderless"
            styleHeight: Metrics.dim.smallControl
            paddingX: 8
            fontSize: Type.size(Type.Label)
            fontWeight: Font.DemiBold
            radius: Metrics.radius.control
            onActivated: root.translate()
        }
    }
}
