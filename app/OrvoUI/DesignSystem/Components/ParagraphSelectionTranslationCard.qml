import QtQuick
import Orvo.DesignSystem

// The translation of a passage selected in a paragraph, under its text: the
// quoted source, then the translation (a placeholder bar until it comes),
// with copy and close. The card stays until the host stops passing the
// selection; close only asks for that. The buttons fade while the pointer
// is elsewhere and can still be pressed.
Item {
    id: root

    required property string original
    required property string translated
    required property string firstLineID
    signal copy()
    signal remove()

    readonly property real maxWidth: 700
    readonly property bool hovering: hover.hovered
    // How far the bar, the texts and the buttons stand in from the top and bottom.
    readonly property real insetY: 2

    objectName: AccessibilityID.transcriptParagraphSelectionTranslation(firstLineID)
    implicitWidth: maxWidth
    implicitHeight: Math.max(column.height, buttons.height) + insetY * 2
    width: parent ? Math.min(parent.width, maxWidth) : implicitWidth
    height: implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Selection translation")

    HoverHandler { id: hover }

    Rectangle {
        y: root.insetY
        width: 2
        height: root.height - root.insetY * 2
        radius: width / 2
        color: Tok.translation
    }
    Column {
        id: column
        x: 10
        y: root.insetY
        width: root.width - x - 8 - buttons.width
        spacing: Metrics.space.xs

        Text {
            width: column.width
            text: "\u201C" + root.original + "\u201D"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: Type.font(Type.Secondary, Environment.uiScale)
            color: Tok.t3
        }
        TextEdit {
            visible: root.translated !== ""
            width: column.width
            readOnly: true
            selectByMouse: true
            ReadOnlyText.passesShortcuts: true
            PlainTextCopy.enabled: true
            selectByKeyboard: true
            activeFocusOnPress: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font: Type.font(Type.TranscriptTranslation, Environment.uiScale)
            color: Tok.translationText
            selectionColor: Tok.translationSoft
            selectedTextColor: Tok.translationText
            text: root.translated
            Accessible.role: Accessible.StaticText
            Accessible.name: root.translated
        }
        Item {
            visible: root.translated === ""
            width: Math.min(column.width, 360)
            height: skeleton.height + Metrics.space.xs * 2
            SkeletonText {
                id: skeleton
                y: Metrics.space.xs
                width: parent.width
                lines: 1
                lastWidth: 0.6
            }
        }
    }
    Row {
        id: buttons
        x: root.width - width
        y: root.insetY
        opacity: root.hovering ? 1 : 0.35
        Behavior on opacity {
            enabled: Environment.motionAllowed
            NumberAnimation { duration: Metrics.motion.fastDuration; easing.type: Easing.OutQuad }
        }

        IconButton {
            id: copyButton
            iconName: "content_copy"
            size: 13
            color: Tok.t3
            frame: 22
            help: qsTr("Copy translation")
            enabled: root.translated !== ""
            onActivated: root.copy()
        }
        IconButton {
            objectName: AccessibilityID.transcriptParagraphSelectionTranslationDelete(root.firstLineID)
            iconName: "close"
            size: 13
            color: Tok.t3
            frame: 22
            help: qsTr("Close")
            Accessible.name: qsTr("Delete selection translation")
            onActivated: root.remove()
        }
    }
}
