pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem

// A paragraph's translation under or beside it: a coloured bar, the shown
// text (a skeleton while nothing is translated yet), a retry row after a
// failure and, while hovered or focused, copy, retranslate and hide. The
// screen reader hears invisible elements instead of the drawn content.
Item {
    id: root

    required property string firstLineID
    required property paragraphTranslation translation
    property bool beside: false
    property real leadingInset: 0
    signal retry()
    signal retranslate()
    signal hide()

    readonly property string shownText: translation.shownText
    readonly property bool failed: translation.failed
    readonly property bool pending: translation.pending
    readonly property real maxWidth: TranslationBlockRules.maxWidth(beside, leadingInset)
    readonly property bool actionsShown: hover.hovered || copyButton.activeFocus
                                         || retranslateButton.activeFocus || hideButton.activeFocus
    // How far the bar and the texts stand in from the top and bottom.
    readonly property real insetY: 2

    implicitWidth: maxWidth > 0 ? maxWidth : row.implicitWidth + leadingInset
    implicitHeight: Math.max(column.height, actions.height) + insetY * 2
    width: parent ? (maxWidth > 0 ? Math.min(parent.width, maxWidth) : parent.width)
                  : implicitWidth
    height: implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Translation")

    HoverHandler { id: hover }

    Column {
        x: root.leadingInset
        y: root.insetY
        Repeater {
            model: root.translation.elements(root.firstLineID)
            delegate: Item {
                required property translationElement modelData
                width: 1
                height: 1
                objectName: modelData.identifier
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label
                Accessible.description: modelData.statusWord
            }
        }
    }

    Row {
        id: row
        x: root.leadingInset
        y: root.insetY
        width: root.width - root.leadingInset
        spacing: Metrics.space.s

        Rectangle {
            id: bar
            width: 2
            height: column.height
            radius: width / 2
            color: root.failed ? Tok.warn : Tok.translation
        }

        Column {
            id: column
            width: row.width - bar.width - actions.width - row.spacing * 2
            spacing: Metrics.space.xs

            Item {
                id: shownBox
                // An empty text takes no room; the skeleton stands in while
                // something is pending.
                visible: root.shownText !== ""
                width: column.width
                height: Math.max(shown.height, ellipsis.visible ? ellipsis.y + ellipsis.height : 0)

                TextEdit {
                    id: shown
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    ReadOnlyText.passesShortcuts: true
                    PlainTextCopy.enabled: true
                    selectByKeyboard: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: Type.font(Type.TranscriptTranslation, Environment.uiScale)
                    color: Tok.translationText
                    selectionColor: Tok.translationSoft
                    selectedTextColor: Tok.translationText
                    text: root.shownText
                    Accessible.ignored: true
                }

                // While more is coming, a quieter ellipsis follows the text
                // where it ends, or starts the next line when it does not fit.
                Text {
                    id: ellipsis
                    readonly property rect end: shown.text.length >= 0 && shown.width > 0
                                                ? shown.positionToRectangle(shown.length)
                                                : Qt.rect(0, 0, 0, 0)
                    // Measured apart from this text, which follows the answer.
                    readonly property bool fits: end.x + spaced.advanceWidth <= shown.width
                    visible: root.pending
                    x: fits ? end.x : 0
                    y: fits ? end.y : end.y + end.height
                    text: root.shownText !== "" && fits ? " \u2026" : "\u2026"

                    TextMetrics {
                        id: spaced
                        font: shown.font
                        text: " \u2026"
                    }
                    textFormat: Text.PlainText
                    font: shown.font
                    color: Tok.t3
                    Accessible.ignored: true
                }
            }

            SkeletonText {
                visible: root.pending && root.shownText === ""
                topPadding: Metrics.space.tight
                bottomPadding: Metrics.space.tight
                width: Math.min(column.width, 420)
                lines: 1
                lastWidth: 0.7
                Accessible.ignored: true
            }

            Row {
                visible: root.failed
                spacing: Metrics.space.snug
                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "error"
                    size: 13
                    color: Tok.warnText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Couldn’t translate")
                    textFormat: Text.PlainText
                    font: Type.font(Type.Label, Environment.uiScale)
                    color: Tok.warnText
                }
                OrvoButton {
                    objectName: AccessibilityID.transcriptParagraphTranslationRetry(root.firstLineID)
                    text: qsTr("Retry")
                    kind: "borderless"
                    styleHeight: 22
                    paddingX: 7
                    fontSize: Type.size(Type.Label)
                    fontWeight: Font.DemiBold
                    radius: Metrics.radius.chip
                    onActivated: root.retry()
                }
            }
        }

        Row {
            id: actions
            opacity: root.actionsShown ? 1 : 0
            Behavior on opacity {
                enabled: Environment.motionAllowed
                NumberAnimation { duration: Metrics.motion.fastDuration; easing.type: Easing.OutQuad }
            }

            Text {
                visible: root.translation.refined
                anchors.verticalCenter: parent.verticalCenter
                rightPadding: Metrics.space.xs
                text: qsTr("Refined")
                textFormat: Text.PlainText
                font: Type.font(Type.Caption, Environment.uiScale)
                color: Tok.t3
            }
            LangTag {
                anchors.verticalCenter: parent.verticalCenter
                text: root.translation.tag
            }
            IconButton {
                id: copyButton
                iconName: "content_copy"
                size: 13
                color: Tok.t3
                help: qsTr("Copy translation")
                frame: 22
                enabled: root.shownText !== ""
                onActivated: TranslationBlockRules.copy(root.shownText)
            }
            IconButton {
                id: retranslateButton
                objectName: AccessibilityID.transcriptParagraphTranslationRetranslate(root.firstLineID)
                iconName: "refresh"
                size: 13
                color: Tok.t3
                help: qsTr("Retranslate")
                frame: 22
                onActivated: root.retranslate()
            }
            IconButton {
                id: hideButton
                objectName: AccessibilityID.transcriptParagraphTranslationDelete(root.firstLineID)
                iconName: "close"
                size: 13
                color: Tok.t3
                help: qsTr("Hide translation")
                frame: 22
                Accessible.name: qsTr("Hide translation")
                onActivated: root.hide()
            }
        }
    }
}
