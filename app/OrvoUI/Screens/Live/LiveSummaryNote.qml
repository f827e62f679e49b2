import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// One note of the live summary panel above the outline (the offline
// banner, the paused note, the failure note): an icon, a text with a bold
// lead the panel's model builds as StyledText with the outside part
// escaped, and optionally one small button.
ContinuousRect {
    id: root

    required property string icon
    required property color iconColor
    required property color fill
    // The accessible name: the note's lead word.
    required property string leadName
    required property string styledText
    property string textName: ""
    property string buttonName: ""
    property string buttonTitle: ""
    property bool buttonEnabled: true
    signal pressed()

    radius: Metrics.radius.frame
    color: fill
    implicitHeight: row.implicitHeight + row.y * 2
    Accessible.role: Accessible.Grouping
    Accessible.name: leadName

    RowLayout {
        id: row
        x: 10
        y: 9
        width: parent.width - x * 2
        spacing: Metrics.space.s

        IconView {
            Layout.alignment: Qt.AlignTop
            icon: root.icon
            size: 16
            color: root.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.snug
            Text {
                objectName: root.textName
                Layout.fillWidth: true
                text: root.styledText
                textFormat: Text.StyledText
                wrapMode: Text.Wrap
                Styled.textStyle: Type.Secondary
                color: Tok.t2
                Accessible.role: Accessible.StaticText
                Accessible.name: root.leadName
            }
            OrvoButton {
                objectName: root.buttonName
                visible: root.buttonTitle.length > 0
                text: root.buttonTitle
                enabled: root.buttonEnabled
                kind: "secondary"
                styleHeight: 22
                paddingX: 8
                fontSize: Type.size(Type.Label)
                fontWeight: Font.Normal
                radius: Metrics.radius.chip
                onActivated: root.pressed()
            }
        }
    }
}
