import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// The summary as a sheet of paper on a tinted desk: the desk fills the
// flickable's content, the paper (radius 3, a hairline of Tok.borderStrong,
// the kit's drop shadow) sits where `page` puts it, and the editor lies on
// it above this item. A click on the paper's padding puts the caret at the
// end of the text and focuses the editor; the desk takes no clicks.
Item {
    id: root

    required property summaryPageGeometry page
    // The text edit on the paper, for padding clicks.
    property TextEdit editor

    Rectangle {
        anchors.fill: parent
        color: Tok.bg2
    }

    Item {
        id: paper

        objectName: AccessibilityID.summaryDocumentPaper
        visible: root.page.valid
        x: root.page.paperX
        y: root.page.paperY
        width: root.page.paperWidth
        height: root.page.paperHeight

        ShadowImage {
            look: ShadowImages.drop(3, 0.14, 16, 3)
        }
        Rectangle {
            anchors.fill: parent
            radius: 3
            color: Tok.surface
            border.width: 0.5
            border.color: Tok.borderStrong
        }
        MouseArea {
            objectName: AccessibilityID.summaryDocumentPaperPadding
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onPressed: (mouse) => {
                const editor = root.editor;
                if (!editor)
                    return;
                editor.forceActiveFocus();
                editor.select(editor.length, editor.length);
            }
        }
    }
}
