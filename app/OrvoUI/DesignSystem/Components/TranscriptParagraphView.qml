pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem

// One paragraph of a transcript: its text item, the translation below it,
// beside it (from a content column of 760 on) or in its place, the selection
// card under it, and over it the selection toolbar and the hovered line's
// toolbar. What shows where comes from the presenter; every press reaches
// the paragraph's callbacks. Hosts set `contentWidth` from the window's
// layout; `actionKeys` are the command table's keys the toolbars and the
// line menu name.
Item {
    id: root

    required property transcriptParagraph paragraph
    property real contentWidth: width
    property var actionKeys: ({})
    // Who spoke it, for the text's accessible name; hosts give the name their
    // turn heading shows.
    property string speaker
    readonly property TranscriptParagraphPresenter presenter: presenter
    readonly property ParagraphTextItem textItem: text

    readonly property real columnGap: Metrics.space.l
    readonly property real textWidth: presenter.blockBeside ? (width - columnGap) / 2 : width

    objectName: AccessibilityID.transcriptParagraph(presenter.firstLineID)
    implicitWidth: 600
    implicitHeight: column.height
    opacity: presenter.dimmed ? 0.3 : 1
    Accessible.role: Accessible.Grouping
    Accessible.name: presenter.accessibleLabel

    TranscriptParagraphPresenter {
        id: presenter
        paragraph: root.paragraph
        textItem: text
        contentWidth: root.contentWidth
        dark: Environment.colorScheme === "dark"
        reduceMotion: !Environment.motionAllowed
        glossaryTips: Environment.glossaryTips
    }

    Column {
        id: column
        width: root.width
        spacing: Metrics.space.xs

        Item {
            id: body
            readonly property bool blockShown: presenter.blockBelow || presenter.blockBeside
            // The translation block while it is made.
            property Item block: null

            width: column.width
            height: block === null ? text.height
                                   : presenter.blockBeside ? Math.max(text.height, block.y + block.height)
                                                           : block.y + block.height

            ParagraphTextView {
                id: text
                width: root.textWidth
                actionKeys: root.actionKeys
                speaker: root.speaker
            }
            // Most paragraphs show no translation: the block is made only
            // while it shows, and fades in as it comes.
            MadeWhile {
                when: body.blockShown
                onItemAdded: (index, item) => body.block = item
                onItemRemoved: body.block = null

                TranslationBlock {
                    x: presenter.blockBeside ? root.textWidth + root.columnGap : 0
                    y: presenter.blockBeside ? 3 : text.height
                    width: presenter.blockBeside ? root.textWidth : Math.min(body.width, implicitWidth)
                    firstLineID: presenter.firstLineID
                    translation: presenter.translation
                    beside: presenter.blockBeside
                    leadingInset: presenter.blockBeside ? 0 : presenter.gutter
                    onRetry: presenter.retry()
                    onRetranslate: presenter.retranslate()
                    onHide: presenter.hideTranslation()
                    NumberAnimation on opacity {
                        running: Environment.motionAllowed
                        from: 0
                        to: 1
                        duration: Metrics.motion.fastDuration
                        easing.type: Easing.OutQuad
                    }
                }
            }
        }

        // The rarely shown parts are made only while they show: a long
        // transcript makes and drops many paragraphs as it scrolls.
        Item {
            id: cardHolder
            property Item card: null

            visible: card !== null
            width: column.width
            height: card === null ? 0 : card.height

            MadeWhile {
                when: presenter.selectionCardShown
                onItemAdded: (index, item) => cardHolder.card = item
                onItemRemoved: cardHolder.card = null

                ParagraphSelectionTranslationCard {
                    id: card
                    x: presenter.gutter
                    width: Math.min(column.width - presenter.gutter, maxWidth)
                    original: presenter.selectionOriginal
                    translated: presenter.selectionTranslated
                    firstLineID: presenter.firstLineID
                    onCopy: presenter.copySelectionTranslation()
                    onRemove: presenter.clearSelectionTranslation()
                    // Slides down from the text as it appears.
                    transform: Translate {
                        y: card.opacity === 1 ? 0 : -8 * (1 - card.opacity)
                    }
                    NumberAnimation on opacity {
                        running: Environment.motionAllowed
                        from: 0
                        to: 1
                        duration: Metrics.motion.fastDuration
                        easing.type: Easing.OutQuad
                    }
                }
            }
        }
    }

    MadeWhile {
        when: presenter.selectionToolbarShown

        ParagraphSelectionToolbar {
            x: presenter.gutter
            y: -34
            z: 3
            text: presenter.selectedText
            onTranslate: presenter.translateSelection()
        }
    }

    Item {
        id: lineToolbar
        visible: presenter.toolbarShown
        x: presenter.toolbarX
        y: presenter.toolbarY
        z: 2
        width: childrenRect.width
        height: childrenRect.height

        HoverHandler {
            onHoveredChanged: presenter.setToolbarHovered(hovered)
        }
        MadeWhile {
            when: lineToolbar.visible

            LineActions {
                lineState: presenter.toolbarLineState
                copyable: true
                hasMore: true
                keys: root.actionKeys
                onBookmark: presenter.bookmark()
                onHighlight: presenter.highlight()
                onAsk: presenter.ask()
                onCopy: presenter.copyLine()
                onMore: presenter.more()
            }
        }
    }

    MadeWhile {
        when: presenter.editing

        ContinuousRect {
            anchors.fill: parent
            radius: Metrics.radius.button
            color: "transparent"
            borderColor: Tok.borderStrong
            borderWidth: Metrics.dim.hairline
        }
    }
}
