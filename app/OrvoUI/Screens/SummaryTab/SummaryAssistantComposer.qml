pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Dialogs
import Orvo.DesignSystem
import Orvo.Screens

// The summary tab's floating assistant: an instruction to ask about or
// change the summary (or the selected part), with meetings, workspaces and
// text files tagged as context by "@" or the file chooser. It sends
// nothing itself: "Ask" and "Refine" hand the operation and the words to
// the owner through `run`, which keeps `busy` while its request runs.
// Return completes a mention being typed and never sends; Shift+Return
// breaks the line.
//
// Its draft is the tab's, which starts empty at each opening: the composer
// hands it back when it goes.
//
//     SummaryAssistantComposer { draft: tab.summary.assistantDraft; aiAllowed: tab.aiAllowed
//         busy: tab.assistantBusy; onRun: (operation, words) => tab.send(operation, words)
//         onHide: tab.assistantOpen = false }
FocusScope {
    id: root

    required property SummaryAssistantDraft draft
    property int selectionCount: 0
    property bool busy: false
    property bool aiAllowed: true
    // Stands in for the file chooser in tests: returns the chosen URLs.
    property var chooserScript: null
    signal hide()
    signal run(string operation, string instruction)

    readonly property alias field: field
    readonly property bool actionsEnabled: !root.busy && root.draft.filled && root.aiAllowed
    readonly property real duration: Environment.reduceMotion || Environment.staticMotion
                                     ? 0 : Math.round(Metrics.motion.fast * 1000)

    function send(operation: string) {
        if (root.actionsEnabled)
            root.run(operation, root.draft.words);
    }
    function chooseFiles() {
        if (root.chooserScript) {
            const urls = root.chooserScript();
            if (urls)
                root.draft.addFiles(urls);
            return;
        }
        files.open();
    }

    objectName: AccessibilityID.summaryAssistant
    implicitWidth: 460
    implicitHeight: card.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: card.title
    Component.onCompleted: {
        field.forceActiveFocus();
        root.draft.listGrantedFiles();
    }
    Component.onDestruction: {
        if (root.draft)
            root.draft.reset();
    }

    SummaryComposerCard {
        id: card
        anchors.fill: parent
        title: SummaryComposerRules.assistantTitle(root.selectionCount)
        busy: root.busy
        fieldFocused: field.activeFocus
        closeName: AccessibilityID.summaryAssistantHide
        closeHelp: qsTr("Hide")
        onCloseRequested: root.hide()

        FlowRow {
            id: chips
            visible: root.draft.mentionCount > 0
            width: card.innerWidth
            spacing: Metrics.space.snug
            lineSpacing: Metrics.space.snug

            Repeater {
                model: root.draft.mentions
                delegate: Item {
                    id: chip
                    required property summaryMention modelData
                    objectName: AccessibilityID.summaryMentionChip(chip.modelData.id)
                    implicitWidth: chipRow.implicitWidth + Metrics.space.s * 2
                    implicitHeight: 24
                    Accessible.role: Accessible.Grouping
                    Accessible.name: chip.modelData.label

                    ContinuousRect {
                        anchors.fill: parent
                        radius: height / 2
                        color: Tok.accentSoft
                    }
                    Row {
                        id: chipRow
                        x: Metrics.space.s
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Metrics.space.tight

                        IconView {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: chip.modelData.icon
                            size: 12
                            color: Tok.accentText
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.label
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideMiddle
                            width: Math.min(implicitWidth, 260)
                            color: Tok.accentText
                            font: Type.font(Type.Label, 1)
                        }
                        T.AbstractButton {
                            id: removeChip
                            objectName: AccessibilityID.summaryMentionRemove(chip.modelData.id)
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 16
                            implicitHeight: implicitWidth
                            focusPolicy: Qt.TabFocus
                            Accessible.role: Accessible.Button
                            Accessible.name: qsTr("Remove %1").arg(chip.modelData.label)
                            // Qt 6.4 runs no press action of a button: it takes a click's path.
                            Accessible.onPressAction: if (removeChip.enabled) removeChip.clicked()
                            ToolTip.visible: hovered
                            ToolTip.delay: ComponentRules.tooltipDelay
                            ToolTip.text: qsTr("Remove")
                            onClicked: root.draft.remove(chip.modelData.id)
                            Keys.onReturnPressed: root.draft.remove(chip.modelData.id)

                            IconView {
                                anchors.centerIn: parent
                                icon: "close"
                                size: 11
                                color: Tok.accentText
                            }
                            background: FocusRing {
                                radius: width / 2
                                visible: removeChip.visualFocus
                            }
                        }
                    }
                }
            }
        }

        // The instruction row.
        Item {
            width: card.innerWidth
            height: fieldFrame.height

            ContinuousRect {
                id: fieldFrame
                width: parent.width
                height: Math.min(field.implicitHeight,
                                 fieldFrame.lineHeight * 5 + field.topPadding + field.bottomPadding)
                radius: Metrics.radius.popover
                color: Tok.win
                readonly property real lineHeight: Math.ceil(field.font.pixelSize * 1.3)

                Flickable {
                    id: fieldScroller
                    anchors.fill: parent
                    anchors.rightMargin: 40
                    clip: true
                    contentHeight: field.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    TextArea.flickable: TextArea {
                        id: field
                        objectName: AccessibilityID.summaryAssistantInstruction
                        text: root.draft.text
                        onTextChanged: if (root.draft.text !== field.text) root.draft.text = field.text
                        placeholderText: qsTr("Ask a question or describe a change. Type @ to add a meeting, workspace or file")
                        placeholderTextColor: Tok.t3
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        leftPadding: Metrics.space.m
                        rightPadding: 0
                        topPadding: 9
                        bottomPadding: 9
                        color: Tok.t1
                        // At scale 1: the field keeps its size when the UI grows.
                        font: Type.font(Type.Body, 1)
                        background: null
                    // Tab leaves the field, as in every other control.
                    Keys.onTabPressed: field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        Accessible.name: qsTr("Instruction")
                        Keys.onReturnPressed: event => {
                            if (event.modifiers & Qt.ShiftModifier) {
                                event.accepted = false;
                                return;
                            }
                            root.draft.complete();
                            field.cursorPosition = field.length;
                        }
                        Keys.onEnterPressed: event => {
                            root.draft.complete();
                            field.cursorPosition = field.length;
                        }
                    }
                }
                T.AbstractButton {
                    id: mentionButton
                    objectName: AccessibilityID.summaryMentionButton
                    anchors.right: parent.right
                    anchors.rightMargin: Metrics.space.s
                    anchors.top: parent.top
                    anchors.topMargin: Metrics.space.snug
                    implicitWidth: 24
                    implicitHeight: implicitWidth
                    focusPolicy: Qt.TabFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Add context")
                    Accessible.onPressAction: if (mentionButton.enabled) mentionButton.clicked()
                    ToolTip.visible: hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: qsTr("Add a meeting, workspace or file")
                    onClicked: {
                        root.draft.picking = !root.draft.picking;
                        field.forceActiveFocus();
                    }

                    background: Item {
                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: root.draft.picking ? Tok.accentSoft : Tok.fill
                        }
                        FocusRing {
                            anchors.fill: parent
                            radius: width / 2
                            visible: mentionButton.visualFocus
                        }
                    }
                    IconView {
                        anchors.centerIn: parent
                        icon: "add"
                        size: 15
                        color: Tok.t2
                    }
                }
            }
        }

        // The picker.
        Item {
            id: picker
            visible: root.draft.pickerShown || pickerFade.running
            width: card.innerWidth
            height: visible ? pickerColumn.implicitHeight + pickerColumn.y * 2 : 0
            opacity: root.draft.pickerShown ? 1 : 0
            Behavior on opacity {
                NumberAnimation {
                    id: pickerFade
                    duration: root.duration
                    easing.type: Easing.OutQuad
                }
            }
            transform: Translate {
                y: root.draft.pickerShown ? 0 : 4
                Behavior on y {
                    NumberAnimation {
                        duration: root.duration
                        easing.type: Easing.OutQuad
                    }
                }
            }

            ContinuousRect {
                anchors.fill: parent
                radius: Metrics.radius.popover
                color: Tok.win
                borderColor: Tok.border
                borderWidth: Metrics.dim.hairline
            }
            Column {
                id: pickerColumn
                x: Metrics.space.snug
                y: Metrics.space.snug
                width: Math.max(0, picker.width - x * 2)
                spacing: Metrics.space.xxs

                Text {
                    visible: root.draft.options.length === 0
                    leftPadding: Metrics.space.s
                    rightPadding: Metrics.space.s
                    topPadding: Metrics.space.snug
                    bottomPadding: Metrics.space.snug
                    text: qsTr("Nothing matches")
                    textFormat: Text.PlainText
                    color: Tok.t3
                    Styled.textStyle: Type.Secondary
                }
                Repeater {
                    model: root.draft.options
                    delegate: T.AbstractButton {
                        id: option
                        required property summaryMentionOption modelData
                        objectName: AccessibilityID.summaryMentionOption(option.modelData.id)
                        width: pickerColumn.width
                        implicitHeight: optionLabel.implicitHeight + Metrics.space.tight * 2
                        enabled: option.modelData.available
                        hoverEnabled: true
                        focusPolicy: Qt.TabFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: option.modelData.label + ", " + option.modelData.detail
                        Accessible.onPressAction: if (option.enabled) option.clicked()
                        onClicked: root.draft.choose(option.modelData.id)
                        Keys.onReturnPressed: root.draft.choose(option.modelData.id)

                        background: PickerRowBackground {
                            row: option
                        }
                        Row {
                            id: optionLabel
                            x: Metrics.space.s
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Metrics.space.s

                            IconView {
                                anchors.verticalCenter: parent.verticalCenter
                                icon: option.modelData.icon
                                size: 14
                                color: option.modelData.available ? Tok.accentText : Tok.t3
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.max(0, option.width - 16 - 22)
                                Text {
                                    width: parent.width
                                    text: option.modelData.label
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: option.modelData.available ? Tok.t1 : Tok.t3
                                    Styled.textStyle: Type.Control
                                }
                                Text {
                                    width: parent.width
                                    visible: text.length > 0
                                    text: option.modelData.detail
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: Tok.t3
                                    Styled.textStyle: Type.Footnote
                                }
                            }
                        }
                    }
                }
                Item {
                    width: pickerColumn.width
                    height: 5
                    HSeparator {
                        width: parent.width
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                T.AbstractButton {
                    id: fileRow
                    objectName: AccessibilityID.summaryMentionChooseFile
                    width: pickerColumn.width
                    implicitHeight: 28
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Choose a file…")
                    Accessible.onPressAction: if (fileRow.enabled) fileRow.clicked()
                    onClicked: root.chooseFiles()
                    Keys.onReturnPressed: root.chooseFiles()

                    background: PickerRowBackground {
                        row: fileRow
                    }
                    Row {
                        x: Metrics.space.s
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Metrics.space.s
                        IconView {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "upload_file"
                            size: 14
                            color: Tok.t2
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Choose a file…")
                            textFormat: Text.PlainText
                            color: Tok.t1
                            Styled.textStyle: Type.Control
                        }
                    }
                }
            }
        }

        // The action row.
        Item {
            width: card.innerWidth
            height: Metrics.dim.compactControl

            Text {
                visible: root.aiAllowed
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: SummaryComposerRules.assistantContextLine(root.draft.mentionCount)
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Footnote
            }
            StatusLabel {
                visible: !root.aiAllowed
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                icon: "lock"
                text: qsTr("AI is off for this meeting")
                tint: Tok.localText
                size: 11.5
                weight: Font.Normal
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: Metrics.space.s

                CompactButton {
                    objectName: AccessibilityID.summaryAskSelection
                    text: qsTr("Ask")
                    enabled: root.actionsEnabled
                    onActivated: root.send("ask")
                }
                CompactPrimaryButton {
                    objectName: AccessibilityID.summaryRefineSelection
                    text: qsTr("Refine")
                    enabled: root.actionsEnabled
                    onActivated: root.send("refine")
                }
            }
        }
    }

    // Under a row of the picker: the fill while the pointer is on it, and
    // the focus ring.
    component PickerRowBackground: FocusedFill {
        required property T.AbstractButton row

        radius: Metrics.radius.control
        color: row.hovered ? Tok.fill : "transparent"
        focused: row.visualFocus
    }

    FileDialog {
        id: files
        title: qsTr("Choose plain text files to work from. Their text is sent with your request, redacted.")
        fileMode: FileDialog.OpenFiles
        acceptLabel: qsTr("Add")
        onAccepted: root.draft.addFiles(files.selectedFiles)
    }
}
