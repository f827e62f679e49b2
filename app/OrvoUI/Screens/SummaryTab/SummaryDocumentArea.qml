pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The Summary tab's document: the editor bound to the tab's draft (made
// afresh for each document key), with the translation beside it, inside it
// or in its place, and below it a strip of one diagram per Mermaid block
// of the draft, in document order, at most 280 high.
ColumnLayout {
    id: root

    required property DetailSummaryTabState tabState
    property MermaidRenderers diagramRenderers: null
    property bool still: false
    property int springMs: 380
    // The editor of the current document key.
    readonly property SummaryMarkdownEditor editor: editors.count > 0
                                                    ? editors.itemAt(0) as SummaryMarkdownEditor
                                                    : null

    // The line over a translated document (its language, or "Original"
    // beside it) and the room under it; the least height of a document.
    readonly property real headerHeight: 22
    readonly property real headerGap: 6
    readonly property real documentMinimumHeight: 180
    spacing: Metrics.space.group

    // What the translation's header names and removes.
    SummaryTranslationModel {
        id: translated
        tabState: root.tabState
    }

    // Over the translated document: its language and "Remove translation".
    component TranslationHeader: RowLayout {
        implicitHeight: root.headerHeight
        spacing: Metrics.space.s

        Text {
            Layout.alignment: Qt.AlignVCenter
            text: translated.languageLabel
            textFormat: Text.PlainText
            color: Tok.translation
            Styled.textStyle: Type.Secondary
        }
        Item {
            Layout.fillWidth: true
        }
        SummaryTextButton {
            id: remove
            objectName: AccessibilityID.summaryTranslationRemove
            Layout.alignment: Qt.AlignVCenter
            text: qsTr("Remove translation")
            textColor: Tok.t2
            textStyle: Type.Secondary
            onClicked: translated.removeTranslation(false)
        }
    }

    Item {
        id: pages

        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: root.documentMinimumHeight

        TranslationHeader {
            objectName: AccessibilityID.summaryTranslation
            width: parent.width
            visible: root.tabState.translationAlone
            Accessible.role: Accessible.Grouping
            Accessible.name: qsTr("Translation")
        }

        // Translation only: the original shows while the pointer rests on it.
        SummaryMarkdownEditor {
            id: alone

            anchors.fill: parent
            anchors.topMargin: root.headerHeight + root.headerGap
            visible: root.tabState.translationAlone
            editable: false
            identifier: AccessibilityID.summaryTranslationCanvas
            // Bound once the editor is complete: a text set while it is
            // being made is not drawn.
            Component.onCompleted: alone.markdown = Qt.binding(() => root.tabState.translation)
            translationInProgress: root.tabState.translationInProgress
            animateTextUpdates: !root.still

            HoverHandler {
                onHoveredChanged: root.tabState.showingOriginal = hovered
            }
        }

        RowLayout {
            anchors.fill: parent
            visible: !root.tabState.translationAlone
            spacing: root.tabState.sideBySide ? Metrics.space.m : 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                // Side by side, the two halves share the width evenly
                // whatever their texts ask for.
                Layout.preferredWidth: 1
                spacing: root.headerGap

                Text {
                    Layout.preferredHeight: root.headerHeight
                    visible: root.tabState.sideBySide
                    text: qsTr("Original")
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }

                // The editor in a plain item, not in the column's layout: a
                // new document key replaces it, and a layout arranged (by the
                // tab around it) before catching up with that change still
                // held the destroyed editor and crashed.
                Item {
                    id: editorSlot

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: root.documentMinimumHeight

                    Repeater {
                        id: editors

                        // Whether the editor that a new document key
                        // replaced held the focus, and the paragraph of its
                        // caret: its successor takes the focus with the
                        // caret at the end of that paragraph, so that typing
                        // goes on in the document on screen.
                        property bool refocus: false
                        property int paragraph: 0

                        model: [root.tabState.documentKey]
                        onItemRemoved: (index, item) => {
                            const gone = item as SummaryMarkdownEditor;
                            editors.refocus = gone !== null && gone.area.textEdit.activeFocus;
                            if (!editors.refocus)
                                return;
                            const text = gone.area.textEdit;
                            editors.paragraph = text.getText(0, text.cursorPosition).split("\n").length - 1;
                        }

                        SummaryMarkdownEditor {
                            id: editor

                            required property string modelData

                            width: editorSlot.width
                            height: editorSlot.height
                            clip: true
                            editable: true
                            Component.onCompleted: {
                                editor.markdown = Qt.binding(() => root.tabState.draft);
                                if (editors.refocus) {
                                    editors.refocus = false;
                                    const paragraph = editors.paragraph;
                                    Qt.callLater(() => editor.takeFocus(paragraph));
                                }
                            }
                            function takeFocus(paragraph: int) {
                                const text = editor.area.textEdit;
                                const all = text.getText(0, text.length);
                                let end = -1;
                                for (let at = 0; at <= paragraph && end < all.length; ++at) {
                                    end = all.indexOf("\n", end + 1);
                                    if (end < 0)
                                        end = all.length;
                                }
                                text.forceActiveFocus();
                                text.cursorPosition = Math.max(0, end);
                            }
                            scrollSynchronization: root.tabState.sideBySide
                                                   ? root.tabState.translationScroll : null
                            inlineTranslation: root.tabState.inlineTranslation
                            translationInProgress: root.tabState.translationInProgress
                            animateTextUpdates: false
                            hasAssistance: true
                            onAssistance: root.tabState.assistantExpanded = true
                            onSelectionReported: (location, length, text) => root.tabState.select(
                                                     location, length, text)

                            Connections {
                                target: editor.area.surface
                                function onEdited(markdown: string) {
                                    root.tabState.draft = markdown;
                                }
                            }

                            HoverHandler {
                                onHoveredChanged: {
                                    if (root.tabState.showingOriginal)
                                        root.tabState.showingOriginal = hovered;
                                }
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: AccessibilityID.summaryTranslation
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                visible: root.tabState.sideBySide
                spacing: root.headerGap
                Accessible.role: Accessible.Grouping
                Accessible.name: qsTr("Translation")

                TranslationHeader {
                    Layout.fillWidth: true
                    Layout.preferredHeight: root.headerHeight
                }

                SummaryMarkdownEditor {
                    id: beside

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    editable: false
                    identifier: AccessibilityID.summaryTranslationCanvas
                    Component.onCompleted: beside.markdown = Qt.binding(() => root.tabState.translation)
                    scrollSynchronization: root.tabState.translationScroll
                    translationInProgress: root.tabState.translationInProgress
                    animateTextUpdates: !root.still
                }
            }
        }
    }

    Flickable {
        id: strip

        objectName: AccessibilityID.summaryDiagrams
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(280, diagrams.implicitHeight + diagrams.y * 2)
        visible: opacity > 0
        opacity: root.tabState.diagramSources.length > 0 ? 1 : 0
        clip: true
        contentWidth: width
        contentHeight: diagrams.implicitHeight + diagrams.y * 2
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.Grouping
        Accessible.name: qsTr("Diagrams")
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOn
            visible: strip.contentHeight > strip.height
        }
        Behavior on opacity {
            enabled: !root.still
            NumberAnimation { duration: root.springMs; easing.type: Easing.OutCubic }
        }

        Column {
            id: diagrams

            y: Metrics.space.xxs
            width: strip.width
            spacing: Metrics.space.s

            Repeater {
                model: root.tabState.diagramSources

                MermaidDiagramView {
                    required property string modelData

                    width: diagrams.width
                    source: modelData
                    renderers: root.diagramRenderers
                }
            }
        }
    }
}
