import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// One line of the transcript inspector: its time in a column of
// `timeColumn` points and its words, tinted and marked while it plays; a
// click plays from it.
Item {
    id: root

    required property string time
    required property string text
    property real timeColumn: 52
    property bool playing: false
    signal action()
    // How far the wash and the text stand in from the row's top and bottom.
    readonly property real insetY: Metrics.space.xxs

    implicitHeight: body.implicitHeight + 8
    activeFocusOnTab: false
    Accessible.role: Accessible.Button
    Accessible.name: time + " " + text
    Accessible.description: qsTr("Play from here")
    Accessible.onPressAction: action()

    ContinuousRect {
        anchors.fill: parent
        anchors.topMargin: root.insetY
        anchors.bottomMargin: root.insetY
        radius: Metrics.radius.control
        color: root.playing ? Tok.accentSoft : (pointer.containsMouse ? Tok.hover : "transparent")
    }
    ContinuousRect {
        visible: root.playing
        x: 1
        y: 7
        width: 3
        height: parent.height - y * 2
        radius: 2
        color: Tok.accent
    }
    RowLayout {
        anchors.fill: parent
        anchors.topMargin: root.insetY
        anchors.bottomMargin: root.insetY
        spacing: 0

        Text {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: root.timeColumn
            Layout.preferredHeight: 22
            leftPadding: Metrics.space.group
            verticalAlignment: Text.AlignVCenter
            text: root.time
            textFormat: Text.PlainText
            font: Type.mono(10.5, Font.Medium)
            color: root.playing ? Tok.accentText : Tok.t3
        }
        Text {
            id: body
            objectName: AccessibilityID.inspectorLineText
            Layout.fillWidth: true
            topPadding: Metrics.space.xxs
            bottomPadding: Metrics.space.xxs
            rightPadding: Metrics.space.s
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Type.ui(13.5, Font.Normal)
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(fontMetrics.height + 2.5)
            color: Tok.t1

            FontMetrics {
                id: fontMetrics
                font: body.font
            }
        }
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.action()
    }
}
