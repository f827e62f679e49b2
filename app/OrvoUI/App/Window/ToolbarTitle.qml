import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// A screen's title in its toolbar, with the count beside it when there is
// one (formatted by the caller; an empty text still stands, 10 points on).
// Each stays on one line; a title too long for the bar is cut short.
//
//     ToolbarTitle { title: qsTr("People"); count: "24" }
Item {
    id: root

    required property string title
    // A string, or null for none.
    property var count: null

    readonly property bool hasCount: count !== null && count !== undefined
    readonly property alias titleText: titleText
    readonly property alias countText: countText
    // The room between the title and its count.
    readonly property real countGap: Metrics.space.group

    // In a toolbar's row: never wider than it needs, narrower when the row
    // has no more room.
    Layout.fillWidth: true
    Layout.minimumWidth: 0
    Layout.maximumWidth: implicitWidth
    implicitWidth: titleText.implicitWidth + (hasCount ? countGap + countText.implicitWidth : 0)
    implicitHeight: Math.max(titleText.implicitHeight, hasCount ? countText.implicitHeight : 0)

    Text {
        id: titleText
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth,
                        root.width - (root.hasCount ? root.countGap + countText.implicitWidth : 0))
        text: root.title
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        Styled.textStyle: Type.Headline
        color: Tok.t1
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }
    Text {
        id: countText
        anchors.verticalCenter: parent.verticalCenter
        x: titleText.width + root.countGap
        visible: root.hasCount
        text: root.hasCount ? String(root.count) : ""
        textFormat: Text.PlainText
        maximumLineCount: 1
        Styled.textStyle: Type.Body
        color: Tok.t3
    }
}
