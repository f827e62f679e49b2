pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// A meeting summary shown and edited as rich text: the editor area and,
// when `editable`, three floating controls over it: the Editing/Viewing
// capsule in the top-right corner, the selection toolbar just above the
// selected text ("Aa", the inline formats, "Refine") and the formatting
// shelf under the capsule. Viewing locks the text but keeps it selectable;
// its toolbar holds only "Refine", and shows only with `hasAssistance`.
// Read-only uses (a translation, a proposal) show the area alone.
//
// The toolbar's centre comes from the rules' fixed half widths, never from
// its measured size. Markdown is the only currency: `markdown` in and out,
// the selection reported in Markdown source terms.
Item {
    id: root

    property alias markdown: area.markdown
    property bool editable: true
    // The text's identifier, and the editor's own in a read-only use.
    property string identifier
    property SummaryScrollSynchronization scrollSynchronization: null
    property string inlineTranslation
    property bool translationInProgress: false
    property bool animateTextUpdates: false
    // Whether "Refine" is offered; pressing it emits `assistance`.
    property bool hasAssistance: false
    signal assistance()
    // Every selection change, in Markdown source terms.
    signal selectionReported(int location, int length, string text)

    property bool formattingOpen: false
    property bool editingLocked: false

    readonly property SummaryEditorArea area: area
    readonly property SummaryEditorController controller: area.controller
    readonly property SummaryTextView textView: area.textView
    readonly property bool reduceMotion: Environment.reduceMotion
    readonly property bool showsToolbar: root.editable
                                         && SummaryEditorRules.showsToolbar(root.controller.selectionLength,
                                                                            root.controller.selectionVisible,
                                                                            root.formattingOpen,
                                                                            root.editingLocked,
                                                                            root.hasAssistance)
    readonly property point toolbarCentre: SummaryEditorRules.toolbarCentre(root.controller.selectionAnchor,
                                                                            root.width, root.height,
                                                                            root.editingLocked)

    function closeFormatting() {
        root.formattingOpen = false;
        area.textEdit.forceActiveFocus();
    }

    objectName: root.editable ? AccessibilityID.summaryDocumentCanvas
                              : root.identifier.length > 0 ? root.identifier
                                                           : AccessibilityID.summaryTranslationCanvas
    Accessible.role: Accessible.Grouping
    Accessible.name: root.editable ? qsTr("Summary document") : qsTr("Summary text")

    onEditingLockedChanged: {
        root.formattingOpen = false;
        SummaryEditorRules.refocusLater(root.textView, root.controller);
    }

    Connections {
        target: root.controller
        // Moving the caret or selecting elsewhere closes the shelf;
        // extending a selection forwards keeps its location.
        function onSelectionLocationChanged() {
            root.formattingOpen = false;
        }
    }

    // The toolbar follows its selection while the text scrolls: the
    // controller reads the anchor afresh for every new viewport.
    Connections {
        target: area
        function onContentYChanged() {
            root.controller.refresh();
        }
        function onHeightChanged() {
            root.controller.refresh();
        }
    }

    Connections {
        target: area.surface
        function onSelectionReported(location: int, length: int, text: string) {
            root.selectionReported(location, length, text);
        }
    }

    SummaryEditorArea {
        id: area

        anchors.fill: parent
        editable: root.editable && !root.editingLocked
        primaryDocument: root.editable
        documentCanvas: root.editable || root.scrollSynchronization !== null
        identifier: root.identifier
        synchronization: root.scrollSynchronization
        inlineTranslation: root.inlineTranslation
        inlineTranslationInProgress: root.translationInProgress
        animateTextUpdates: root.animateTextUpdates
        tabMovesFocus: root.editable
    }

    T.AbstractButton {
        id: editMode

        readonly property bool locked: root.editingLocked

        objectName: AccessibilityID.summaryEditMode
        visible: root.editable
        x: root.width - Metrics.space.m - width
        y: Metrics.space.m
        width: 96
        height: 30
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        onClicked: root.editingLocked = !root.editingLocked
        Keys.onReturnPressed: root.editingLocked = !root.editingLocked
        Keys.onEnterPressed: root.editingLocked = !root.editingLocked
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Document mode")
        Accessible.description: (editMode.locked ? qsTr("Viewing") : qsTr("Editing")) + ". "
                                + (editMode.locked ? qsTr("Switch to editing")
                                                   : qsTr("Switch to viewing without changing text selection"))
        // Qt 6.4 runs no press action of a button: it takes a click's path.
        Accessible.onPressAction: if (editMode.enabled) editMode.clicked()
        ToolTip.visible: hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: editMode.locked ? qsTr("Unlock to edit this document")
                                      : qsTr("Lock editing; text selection and assistance stay available")

        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: Metrics.space.snug

                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: editMode.locked ? "lock" : "edit"
                    size: 14
                    color: editMode.locked ? Tok.t2 : Tok.accentText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: editMode.locked ? qsTr("Viewing") : qsTr("Editing")
                    textFormat: Text.PlainText
                    color: editMode.locked ? Tok.t2 : Tok.accentText
                    Styled.textStyle: Type.Secondary
                }
            }
        }
        background: Item {
            ContinuousRect {
                anchors.fill: parent
                radius: height / 2
                color: editMode.locked ? Tok.elev : Tok.accentSoft
                borderColor: editMode.locked ? Tok.border : Tok.alpha("accent", 0.35)
                borderWidth: Metrics.dim.hairline

                Behavior on color {
                    enabled: !root.reduceMotion
                    ColorAnimation { duration: 280; easing.type: Easing.OutCubic }
                }
            }
            FocusRing {
                anchors.fill: parent
                radius: height / 2
                visible: editMode.visualFocus
            }
        }
    }

    // The rule between the selection toolbar's groups of tools, as tall as
    // the tools beside it.
    component ToolDivider: Item {
        width: 7
        height: 30

        VSeparator {
            anchors.centerIn: parent
            length: 17
            color: Tok.borderStrong
        }
    }

    Item {
        id: toolbar

        objectName: AccessibilityID.summarySelectionToolbar
        visible: root.showsToolbar
        width: tools.implicitWidth + Metrics.inset.menu * 2
        height: tools.implicitHeight + Metrics.inset.menu * 2
        x: root.toolbarCentre.x - width / 2
        y: root.toolbarCentre.y - height / 2
        Accessible.role: Accessible.ToolBar
        Accessible.name: qsTr("Selection tools")

        ShadowImage {
            look: ShadowImages.drop(11, 0.18, 12, 5)
        }
        ContinuousRect {
            anchors.fill: parent
            radius: 11
            color: Tok.pop
            borderColor: Tok.borderStrong
            borderWidth: Metrics.dim.hairline
        }

        Row {
            id: tools

            x: Metrics.inset.menu
            y: Metrics.inset.menu
            spacing: 3

            T.AbstractButton {
                id: stylePicker

                objectName: AccessibilityID.summaryStylePicker
                visible: !root.editingLocked
                width: 32
                height: 30
                padding: 0
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                // From the keys, they move on into the shelf with it.
                function activate() {
                    const fromKeys = stylePicker.activeFocus;
                    root.formattingOpen = true;
                    if (fromKeys)
                        shelf.focusCurrentStyle();
                }

                onClicked: activate()
                Keys.onReturnPressed: activate()
                Keys.onEnterPressed: activate()
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Text styles")
                Accessible.description: SummaryEditorRules.styleTitle(root.controller.style)
                Accessible.onPressAction: if (stylePicker.enabled) stylePicker.clicked()

                contentItem: Text {
                    text: "Aa"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Tok.t1
                    font.family: Fonts.sans
                    font.pixelSize: Type.size(Type.Body)
                    font.weight: Font.DemiBold
                }
                background: FocusRing {
                    radius: Metrics.radius.control
                    visible: stylePicker.visualFocus
                }
            }
            ToolDivider {
                visible: !root.editingLocked
            }
            Repeater {
                model: root.editingLocked ? [] : SummaryEditorRules.inlineFormats
                delegate: SummaryFormatButton {
                    required property summaryInlineFormat modelData
                    format: modelData
                    on: root.controller[modelData.key]
                    view: root.textView
                }
            }
            ToolDivider {
                visible: root.hasAssistance && !root.editingLocked
            }
            T.AbstractButton {
                id: refine

                objectName: AccessibilityID.summarySelectionRefine
                visible: root.hasAssistance
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                height: 30
                leftPadding: 7
                rightPadding: 7
                topPadding: 0
                bottomPadding: 0
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                onClicked: root.assistance()
                Keys.onReturnPressed: root.assistance()
                Keys.onEnterPressed: root.assistance()
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Refine")
                Accessible.onPressAction: if (refine.enabled) refine.clicked()

                contentItem: Row {
                    spacing: Metrics.space.xs

                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "auto_awesome"
                        size: 13
                        color: Tok.accentText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Refine")
                        textFormat: Text.PlainText
                        color: Tok.accentText
                        Styled.textStyle: Type.Secondary
                    }
                }
                background: FocusRing {
                    radius: Metrics.radius.control
                    visible: refine.visualFocus
                }
            }
        }
    }

    FormattingShelf {
        id: shelf

        readonly property bool shown: root.editable && root.formattingOpen && !root.editingLocked

        visible: shelf.shown || opacity > 0
        opacity: shelf.shown ? 1 : 0
        enabled: shelf.shown
        width: SummaryEditorRules.shelfWidth(root.width)
        x: root.width - Metrics.space.m - width
        y: 50
        controller: root.controller
        view: root.textView
        onCloseRequested: root.closeFormatting()

        Behavior on opacity {
            enabled: !root.reduceMotion
            NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
        }
    }
}
