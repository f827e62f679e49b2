pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// One summary text in its scroll viewport: the TextEdit with the summary
// text view's commands in front of its own key handling, the surface that
// binds it to `markdown`, and the controller the toolbars read. In the
// document mode the text lies on a page (SummaryDocumentCanvas) with the
// inline translation rows under its paragraphs; `synchronization` pairs it
// with a translation scrolled beside it. Outside
// text comes in only through the safe paste: middle-click paste and drops
// are refused, and links are styled but never opened.
Flickable {
    id: root

    property alias markdown: surface.markdown
    property bool editable: true
    property bool primaryDocument: true
    property bool documentCanvas: primaryDocument
    // An accessibility identifier from AccessibilityID for the text itself.
    property string identifier
    readonly property SummaryEditorSurface surface: surface
    readonly property SummaryTextView textView: textView
    readonly property SummaryEditorController controller: controller
    readonly property TextEdit textEdit: edit
    // The pair of views scrolled side by side; none scrolls alone.
    property SummaryScrollSynchronization synchronization: null
    readonly property SummaryScrollSide scrollSide: side
    // The translation shown under each paragraph in the document mode;
    // empty for none. While it is in progress, paragraphs still pending get
    // no row.
    property string inlineTranslation
    property bool inlineTranslationInProgress: false
    // Whether text replaced from outside fades in (while motion is allowed).
    property bool animateTextUpdates: true
    // Tab and Shift+Tab move the keys on to the controls around the text
    // instead of typing a tab, and the text is itself a stop on that path.
    property bool tabMovesFocus: false
    readonly property SummaryInlineTranslationLayout inlineRows: inlineRows
    readonly property summaryPageGeometry page: SummaryDocumentPage.fit(width, height,
                                                                        edit.contentHeight,
                                                                        inlineRows.bottom)

    // Where and how wide the text is laid out; set only by fitText(), so
    // that the reader's paragraph is noted before the text moves or wraps
    // anew, and kept where it was on the screen.
    property real laidTextWidth: 0
    property point laidTextPosition: Qt.point(0, 0)

    function fitText() {
        const onPaper = root.documentCanvas && root.page.valid;
        const width = onPaper ? SummaryDocumentPage.textWidth(root.laidTextWidth, root.page.textWidth)
                              : root.width;
        const position = onPaper ? Qt.point(root.page.textX, root.page.textY) : Qt.point(0, 0);
        if (width === root.laidTextWidth && position.x === root.laidTextPosition.x
                && position.y === root.laidTextPosition.y)
            return;
        surface.holdPlace();
        root.laidTextPosition = position;
        root.laidTextWidth = width;
    }

    // Later, not inside the page's binding: the text's new width changes its
    // height, which the page depends on.
    onPageChanged: textFit.restart()
    onWidthChanged: textFit.restart()
    onDocumentCanvasChanged: textFit.restart()
    Component.onCompleted: fitText()

    objectName: root.primaryDocument ? AccessibilityID.summaryDocumentViewport
                                     : AccessibilityID.summaryTranslationViewport
    clip: true
    contentWidth: width
    contentHeight: root.documentCanvas && root.page.valid ? root.page.pageHeight : edit.height
    boundsBehavior: Flickable.StopAtBounds

    SummaryDocumentCanvas {
        visible: root.documentCanvas
        width: root.width
        height: Math.max(root.contentHeight, root.height)
        page: root.page
        editor: edit
    }

    TextEdit {
        id: edit

        activeFocusOnTab: root.tabMovesFocus
        objectName: root.identifier.length > 0 ? root.identifier
                                               : root.primaryDocument ? AccessibilityID.summaryMarkdownEditor
                                                                      : AccessibilityID.summaryTranslationText
        // Placed by fitText(): on the paper the width changes only beyond
        // half a point, so that rounding does not wrap the text anew on
        // every layout.
        x: root.laidTextPosition.x
        y: root.laidTextPosition.y
        width: root.laidTextWidth
        height: root.documentCanvas && root.page.valid ? root.page.textHeight : implicitHeight
        leftPadding: root.documentCanvas ? 0 : 22
        rightPadding: leftPadding
        topPadding: leftPadding
        bottomPadding: leftPadding
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        // Locked or read-only, the keys still move the caret and select for
        // copying; a read-only TextEdit would otherwise ignore them.
        selectByKeyboard: true
        persistentSelection: true
        color: Tok.t1
        selectionColor: Tok.accentSoft
        selectedTextColor: Tok.t1
        font.family: Fonts.sans
        Accessible.role: Accessible.EditableText
        Accessible.name: root.identifier === AccessibilityID.summaryProposalText
                         ? qsTr("AI proposal")
                         : root.primaryDocument ? qsTr("Summary document") : qsTr("Translated summary")

        Keys.priority: Keys.BeforeItem
        Keys.onPressed: (event) => {
            if (root.tabMovesFocus && (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)) {
                const next = edit.nextItemInFocusChain(event.key === Qt.Key_Tab
                                                       && !(event.modifiers & Qt.ShiftModifier));
                if (next && next !== edit)
                    next.forceActiveFocus(event.key === Qt.Key_Tab ? Qt.TabFocusReason
                                                                   : Qt.BacktabFocusReason);
                event.accepted = true;
                return;
            }
            event.accepted = textView.handleKey(event.key, event.modifiers);
        }
        Keys.onShortcutOverride: (event) => {
            event.accepted = textView.claimsKey(event.key, event.modifiers);
        }
        onLinkActivated: (link) => {}
        // The caret stays in view while the user types or moves it.
        onCursorRectangleChanged: {
            if (!activeFocus)
                return;
            // In the flickable's content, where the text lies on its paper.
            const top = cursorRectangle.y + y;
            const bottom = top + cursorRectangle.height;
            if (top < root.contentY)
                root.contentY = top;
            else if (bottom > root.contentY + root.height)
                root.contentY = bottom - root.height;
        }

        // The selection clipboard would paste past the safety check.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.MiddleButton
            onPressed: (mouse) => { mouse.accepted = true; }
        }
    }

    Repeater {
        model: inlineRows.rows
        delegate: SummaryInlineTranslationRow {
            required property inlineTranslationRow modelData
            layout: root.inlineRows
            row: modelData.row
            index: modelData.index
            x: root.textEdit.x
            y: root.textEdit.y + modelData.y
            width: root.textEdit.width
            height: modelData.height
        }
    }

    Timer {
        id: textFit
        interval: 0
        onTriggered: root.fitText()
    }

    // Rows only on the paper; elsewhere a translation shows beside.
    SummaryInlineTranslationLayout {
        id: inlineRows
        view: textView
        translation: root.documentCanvas ? root.inlineTranslation : ""
        inProgress: root.inlineTranslationInProgress
        width: edit.width
    }

    Connections {
        target: surface
        function onMarkdownChanged() {
            inlineRows.markDirty();
        }
    }

    SummaryTextView {
        id: textView
        textEdit: edit
        viewport: root
        editable: root.editable
        typingUndo: root.documentCanvas
        dark: Environment.colorScheme === "dark"
    }

    SummaryEditorController {
        id: controller
    }

    SummaryEditorSurface {
        id: surface
        primaryDocument: root.primaryDocument
        controller: controller
        view: textView
        revealChanges: Environment.motionAllowed && root.animateTextUpdates
    }

    SummaryScrollSide {
        id: side
        flickable: root
        view: textView
        original: root.primaryDocument
        synchronization: root.synchronization
    }
}
