pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// What the AI gets to read for the recording under way or the next one:
// notes, files and a folder's useful files, each switched in or out or
// removed, with the progress of reading and scanning, the folder review,
// the picture offers, the last problem and the footer's token estimate.
// While AI is off only the note that asks for it shows. Hosts give it a
// width (at most 520 on the start card, 336 in the live popover); the note
// editor's texts live as long as the panel. The sections seldom shown (AI
// off, the note editor, the notice) are made only while they show.
Column {
    id: panel

    // The presenter of the screen showing the panel.
    required property ContextPanelPresenter presenter

    property string noteTitle: ""
    property string noteText: ""
    property bool writing: false
    // Where files and a folder are chosen; tests hand a scripted one.
    property ContextChooser chooser: platformChooser

    readonly property bool aiOn: panel.presenter.aiOn
    readonly property bool scanning: panel.presenter.discoveringFolder.length > 0
    readonly property bool showsList: panel.presenter.itemCount > 0 || scanning
        || panel.presenter.reading > 0 || writing

    // `fromKeys`: the save button had the keys' focus.
    function saveNote(fromKeys: bool) {
        if (!panel.presenter.noteSavable(panel.noteText)) {
            return;
        }
        if (panel.presenter.addNote(panel.noteTitle, panel.noteText)) {
            // Keys go back to the toggle rather than to the closed editor.
            panel.noteTitle = "";
            panel.noteText = "";
            panel.writing = false;
            if (fromKeys) {
                noteToggle.forceActiveFocus(Qt.TabFocusReason);
            }
        }
    }

    objectName: AccessibilityID.contextPanel
    spacing: Metrics.space.group
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Context")

    ContextChooser {
        id: platformChooser
        presenter: panel.presenter
    }
    Connections {
        target: panel.chooser
        function onFilesChosen(files: var) {
            panel.presenter.addFiles(files);
        }
        function onFolderChosen(folder: url) {
            panel.presenter.addFolder(folder);
        }
    }

    // Header
    Row {
        width: panel.width
        visible: panel.aiOn
        spacing: Metrics.space.snug

        CountBadge {
            anchors.verticalCenter: parent.verticalCenter
            visible: panel.presenter.itemCount > 0
            text: String(panel.presenter.itemCount)
            size: 15
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: panel.width - (panel.presenter.itemCount > 0 ? 21 : 0)
            text: panel.presenter.headline
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Styled.textStyle: Type.Secondary
            color: Tok.t2
        }
    }

    // AI off
    MadeWhile {
        when: !panel.aiOn
        delegate: ContextSectionFrame {
            objectName: AccessibilityID.contextAIOff
            width: panel.width
            Accessible.name: offText.text

            Row {
                id: offRow
                width: parent.width
                spacing: Metrics.space.s

                IconView {
                    y: 1
                    icon: "auto_awesome"
                    size: 15
                    color: Tok.t3
                }
                Column {
                    width: offRow.width - 23
                    spacing: Metrics.space.s

                    Text {
                        id: offText
                        width: parent.width
                        text: qsTr("Context is for the AI. Turn on Use AI to add files, folders or notes; turning it off removes them.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        Styled.textStyle: Type.Secondary
                        color: Tok.t2
                    }
                    ContextButton {
                        objectName: AccessibilityID.contextTurnOnAI
                        text: qsTr("Turn on AI")
                        paddingX: Metrics.space.group
                        onActivated: panel.presenter.turnOnAI()
                    }
                }
            }
        }
    }

    // Actions
    FlowRow {
        width: panel.width
        visible: panel.aiOn
        spacing: Metrics.space.snug
        lineSpacing: Metrics.space.snug

        ContextActionButton {
            objectName: AccessibilityID.contextAddFiles
            text: qsTr("Add files…")
            iconName: "upload_file"
            enabled: !panel.scanning
            onActivated: panel.chooser.chooseFiles()
        }
        ContextActionButton {
            objectName: AccessibilityID.contextAddFolder
            text: qsTr("Add folder…")
            iconName: "folder_open"
            enabled: !panel.scanning
            onActivated: panel.chooser.chooseFolder()
        }
        ContextActionButton {
            id: noteToggle
            objectName: AccessibilityID.contextAddNote
            text: panel.writing ? qsTr("Close note") : qsTr("Write a note")
            iconName: "edit"
            enabled: !panel.scanning
            onActivated: panel.writing = !panel.writing
        }
    }

    // Note editor
    MadeWhile {
        when: panel.aiOn && panel.writing
        delegate: Column {
            width: panel.width
            spacing: Metrics.space.snug

            Item {
                width: parent.width
                height: 24

                ContinuousRect {
                    anchors.fill: parent
                    radius: Metrics.radius.control
                    color: Tok.win
                    borderColor: titleField.activeFocus ? Tok.accent : Tok.border
                    borderWidth: Metrics.dim.hairline
                }
                TextInput {
                    id: titleField
                    objectName: AccessibilityID.contextNoteTitle
                    x: 7
                    width: parent.width - 14
                    anchors.verticalCenter: parent.verticalCenter
                    activeFocusOnTab: true
                    clip: true
                    selectByMouse: true
                    text: panel.noteTitle
                    font: Type.font(Type.Control, Environment.uiScale)
                    color: Tok.t1
                    selectionColor: Tok.accentSoft
                    selectedTextColor: Tok.t1
                    onTextEdited: panel.noteTitle = text
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Title (optional)")

                    FieldPlaceholder {
                        target: titleField
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Title (optional)")
                        font: titleField.font
                    }
                }
            }
            Item {
                width: parent.width
                height: 84

                ContinuousRect {
                    anchors.fill: parent
                    radius: Metrics.radius.button
                    color: Tok.win
                    borderColor: noteField.activeFocus ? Tok.accent : Tok.border
                    borderWidth: Metrics.dim.hairline
                }
                Flickable {
                    id: noteScroll
                    anchors.fill: parent
                    anchors.margins: Metrics.space.tight
                    contentWidth: width
                    contentHeight: noteField.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    TextEdit {
                        id: noteField
                        objectName: AccessibilityID.contextNoteText
                        width: noteScroll.width
                        // The whole box takes a click, not only its lines.
                        height: Math.max(implicitHeight, noteScroll.height)
                        activeFocusOnTab: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        selectByMouse: true
                        text: panel.noteText
                        // A fixed size: the editor does not follow the UI scale.
                        font: Type.font(Type.Control, 1)
                        color: Tok.t1
                        selectionColor: Tok.accentSoft
                        selectedTextColor: Tok.t1
                        onTextChanged: {
                            if (text !== panel.noteText) {
                                panel.noteText = text;
                            }
                        }
                        onCursorRectangleChanged: {
                            if (cursorRectangle.y < noteScroll.contentY) {
                                noteScroll.contentY = cursorRectangle.y;
                            } else if (cursorRectangle.y + cursorRectangle.height
                                       > noteScroll.contentY + noteScroll.height) {
                                noteScroll.contentY = cursorRectangle.y + cursorRectangle.height
                                    - noteScroll.height;
                            }
                        }
                        // Tab leaves the editor instead of typing a tab.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        Accessible.role: Accessible.EditableText
                        Accessible.name: qsTr("Note")
                    }
                }
            }
            Item {
                width: parent.width
                implicitHeight: saveButton.implicitHeight

                Text {
                    objectName: AccessibilityID.contextNoteCounter
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.presenter.noteCounter(panel.noteText)
                    textFormat: Text.PlainText
                    font: Type.mono(10.5, Font.Medium)
                    color: panel.presenter.noteCharacters(panel.noteText) > panel.presenter.noteLimit()
                        ? Tok.danger : Tok.t3
                }
                ContextButton {
                    id: saveButton
                    objectName: AccessibilityID.contextNoteSave
                    anchors.right: parent.right
                    text: qsTr("Add note")
                    primary: true
                    enabled: panel.presenter.noteSavable(panel.noteText)
                    onActivated: panel.saveNote(saveButton.activeFocus)
                }
            }
        }
    }

    // A spinner beside what is under way.
    component ProgressLine: Row {
        id: line

        required property string text
        // The width the text may take, elided in the middle beyond it;
        // unset, the text's own.
        property real textWidth: -1

        spacing: Metrics.space.snug
        Accessible.role: Accessible.StaticText
        Accessible.name: line.text

        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            size: 13
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: line.textWidth >= 0 ? line.textWidth : implicitWidth
            text: line.text
            textFormat: Text.PlainText
            elide: line.textWidth >= 0 ? Text.ElideMiddle : Text.ElideNone
            maximumLineCount: 1
            Styled.textStyle: Type.Secondary
            color: Tok.t2
        }
    }

    // Progress, made only while under way.
    MadeWhile {
        when: panel.aiOn && panel.scanning

        delegate: ProgressLine {
            objectName: AccessibilityID.contextDiscovering
            width: panel.width
            text: panel.presenter.discoveringText
            textWidth: panel.width - 19
        }
    }
    MadeWhile {
        when: panel.aiOn && panel.presenter.reading > 0

        delegate: ProgressLine {
            objectName: AccessibilityID.contextReading
            width: panel.width
            text: panel.presenter.readingText
        }
    }

    // Made while shown: a panel seldom has a proposal or pictures to offer.
    // By file, as this file's components are bound to its context.
    Loader {
        width: panel.width
        active: panel.aiOn && panel.presenter.proposalShown
        visible: active
        Component.onCompleted: setSource("ContextProposalReview.qml", {
            presenter: panel.presenter
        })
    }
    Loader {
        width: panel.width
        active: panel.aiOn && panel.presenter.pictureOfferCount > 0
        visible: active
        Component.onCompleted: setSource("ContextPictureOffers.qml", {
            presenter: panel.presenter
        })
    }

    // Notice
    MadeWhile {
        when: panel.aiOn && panel.presenter.problem.length > 0
        delegate: Item {
            objectName: AccessibilityID.contextProblem
            width: panel.width
            implicitHeight: Math.max(problemText.implicitHeight, 20) + Metrics.space.s * 2
            Accessible.role: Accessible.Grouping
            Accessible.name: problemText.text

            ContinuousRect {
                anchors.fill: parent
                radius: Metrics.radius.frame
                color: Tok.warnSoft
            }
            IconView {
                id: problemIcon
                x: Metrics.space.group
                y: 9
                icon: "info"
                size: 14
                color: Tok.warnText
            }
            Text {
                id: problemText
                anchors.left: problemIcon.right
                anchors.leftMargin: Metrics.space.s
                anchors.right: dismiss.left
                anchors.rightMargin: Metrics.space.s
                y: Metrics.space.s
                text: panel.presenter.problem
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Styled.textStyle: Type.Secondary
                color: Tok.t1
            }
            IconButton {
                id: dismiss
                objectName: AccessibilityID.contextProblemDismiss
                anchors.right: parent.right
                anchors.rightMargin: Metrics.space.group
                y: Metrics.space.s
                iconName: "close"
                size: 12
                frame: 20
                color: Tok.t2
                help: qsTr("Dismiss")
                onActivated: panel.presenter.dismissProblem()
            }
        }
    }

    // Empty state
    Column {
        width: panel.width
        visible: panel.aiOn && !panel.showsList
        spacing: 3

        Text {
            width: parent.width
            text: qsTr("An agenda, a brief, notes or a folder of documents helps the AI name things right and keep the summary on topic.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Styled.textStyle: Type.Footnote
            color: Tok.t3
        }
        Text {
            width: parent.width
            text: qsTr("Reads text, CSV, PDF, Word, RTF and pictures.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Styled.textStyle: Type.Footnote
            color: Tok.t3
        }
    }

    // List, made only while it shows.
    MadeWhile {
        when: panel.aiOn && panel.showsList

        delegate: Flickable {
            id: list
            width: panel.width
            height: Math.min(rows.implicitHeight, 220)
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Shown whenever the rows do not fit.
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
                visible: list.contentHeight > list.height
            }

            Column {
                id: rows
                width: list.width

                Repeater {
                    model: panel.presenter.items

                    Item {
                        id: row

                        required property string id
                        required property string kind
                        required property string name
                        required property string meta
                        required property bool included

                        // Brings the row into view when a key reaches one of its buttons.
                        function reveal() {
                            list.contentY = Math.max(0, Math.min(row.y, list.contentHeight - list.height));
                        }

                        objectName: AccessibilityID.contextItem(name)
                        width: rows.width
                        implicitHeight: lines.implicitHeight + Metrics.space.tight * 2
                        Accessible.role: Accessible.Grouping
                        Accessible.name: name

                        T.AbstractButton {
                            id: include
                            objectName: AccessibilityID.contextInclude(row.name)
                            y: Metrics.space.tight + nameText.baselineOffset - implicitHeight * 0.8
                            implicitWidth: 15 * Environment.uiScale
                            implicitHeight: 15 * Environment.uiScale
                            focusPolicy: Qt.TabFocus
                            hoverEnabled: true
                            onClicked: panel.presenter.setIncluded(row.id, !row.included)
                            onActiveFocusChanged: if (activeFocus) row.reveal()
                            Keys.onReturnPressed: panel.presenter.setIncluded(row.id, !row.included)
                            Accessible.role: Accessible.CheckBox
                            Accessible.name: row.included ? qsTr("Used") : qsTr("Left out")
                            // Qt 6.4 runs no press or toggle action of a button: both
                            // take a click's path.
                            Accessible.onPressAction: if (include.enabled) include.clicked()
                            Accessible.onToggleAction: if (include.enabled) include.clicked()

                            HeldCheck { control: include; value: row.included }
                            ToolTip.visible: hovered
                            ToolTip.delay: ComponentRules.tooltipDelay
                            ToolTip.text: row.included ? qsTr("Used. Click to leave it out.")
                                                       : qsTr("Left out. Click to use it.")

                            background: FocusRing {
                                radius: width / 2
                                visible: include.visualFocus
                            }
                            contentItem: IconView {
                                icon: row.included ? "check_circle" : "radio_button_unchecked"
                                size: 15
                                color: row.included ? Tok.accentText : Tok.t3
                            }
                        }
                        Column {
                            id: lines
                            x: include.width + Metrics.space.s
                            y: Metrics.space.tight
                            width: row.width - x - remove.width - Metrics.space.s
                            spacing: 1

                            Text {
                                id: nameText
                                width: parent.width
                                text: row.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                Styled.textStyle: Type.Body
                                color: row.included ? Tok.t1 : Tok.t3
                            }
                            Text {
                                width: parent.width
                                text: row.meta
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                Styled.textStyle: Type.Footnote
                                color: Tok.t3
                            }
                        }
                        IconButton {
                            id: remove
                            objectName: AccessibilityID.contextRemove(row.name)
                            anchors.right: parent.right
                            y: Metrics.space.tight + nameText.baselineOffset - height * 0.7
                            iconName: "close"
                            size: 13
                            frame: 22
                            color: Tok.t2
                            help: qsTr("Remove")
                            onActivated: panel.presenter.remove(row.id)
                            onActiveFocusChanged: if (activeFocus) row.reveal()
                        }
                        Hairline {
                            edge: Qt.BottomEdge
                            color: Tok.border
                        }
                    }
                }
            }
        }
    }

    // Footer
    Text {
        objectName: AccessibilityID.contextCost
        width: panel.width
        visible: panel.aiOn && text.length > 0
        text: panel.presenter.cost
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Styled.textStyle: Type.Footnote
        color: Tok.t3
    }
}
