import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// One translated paragraph under its source paragraph: a tinted box with an
// accent bar at its left edge and the read-only text the layout fills in.
Item {
    id: root

    required property SummaryInlineTranslationLayout layout
    required property int row
    required property int index
    property int revision: 0

    objectName: AccessibilityID.summaryInlineTranslation(root.index)
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: Metrics.radius.button
        color: Tok.alpha("translation", 0.055)
    }
    Rectangle {
        x: 0
        y: Metrics.space.s
        width: 2
        height: Math.max(root.height - Metrics.space.s * 2, 0)
        radius: width / 2
        color: Tok.alpha("translation", 0.4)
    }
    TextEdit {
        id: text

        x: Metrics.space.m
        y: Metrics.space.s
        width: Math.max(root.width - Metrics.space.m * 2, 48)
        readOnly: true
        selectByMouse: true
        ReadOnlyText.passesShortcuts: true
        PlainTextCopy.enabled: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        color: Tok.translation
        selectionColor: Tok.accentSoft
        selectedTextColor: Tok.t1
        font.family: Fonts.sans
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("Translated paragraph %1").arg(root.index + 1)
    }

    function fill() {
        root.layout.fillRow(root.row, text);
    }
    Component.onCompleted: root.fill()
    onRevisionChanged: root.fill()
}
