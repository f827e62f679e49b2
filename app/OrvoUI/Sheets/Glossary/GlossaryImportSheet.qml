pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The card that imports many glossary terms at once: a file (CSV, TSV, JSON
// or text, read on a worker) or pasted text, planned against the glossary on
// every settled change; the counts by kind, the rows that need a look (or
// all of them) with a choice for each conflict, the skipped lines, and
// Import, which writes through the model and closes the card when something
// was written. Escape anywhere in the card and Cancel close it without
// writing. `script`, when set, stands in for the file dialog: called with
// no argument, it returns the chosen file's URL, or "" for a cancel. In a
// window shorter than the card the list box gives up height, down to a few
// rows, so that the card fits the `room` its host leaves it.
FocusScope {
    id: root

    property var script: null
    // The height the host leaves the card; none: all it asks for.
    property real room: Infinity
    // What the list box can give up.
    readonly property real listSlack: draft.hasPlan && draft.listShown
                                      ? Math.max(0, listBox.implicitHeight - listBox.Layout.minimumHeight) : 0
    readonly property alias draft: draft
    readonly property alias editor: editor
    readonly property alias fileButton: fileButton
    readonly property alias fileDialog: fileDialog
    // The plan's counts by name.
    readonly property glossaryImportCounts counts: draft.counts

    function chooseFile() {
        if (root.script) {
            const chosen = root.script();
            if (chosen && String(chosen) !== "")
                draft.load(chosen);
            return;
        }
        // The folder last chosen in this dialog, else home; never the folder
        // Orvo was started from.
        fileDialog.currentFolder = AppBridge.navigation.dialogFolder("glossaryImport");
        fileDialog.open();
    }

    objectName: AccessibilityID.glossaryImportSheet
    // Never wider than the window's content less 16, as the large sheets.
    width: Math.min(560, WindowLayout.context.contentWidth - Metrics.space.l)
    implicitHeight: column.y + column.implicitHeight + 14
    height: Math.max(root.implicitHeight - root.listSlack, Math.min(root.implicitHeight, root.room))
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Import glossary terms")
    Keys.onEscapePressed: event => {
        event.accepted = true;
        draft.cancel();
    }
    Component.onCompleted: fileButton.forceActiveFocus()

    GlossaryImportDraft {
        id: draft
        bridge: AppBridge
    }

    FileDialog {
        id: fileDialog
        title: qsTr("Choose a CSV, TSV, JSON or text file of glossary terms.")
        fileMode: FileDialog.OpenFile
        acceptLabel: qsTr("Choose")
        // Linux name filters match letter case, so each extension comes in both.
        nameFilters: [qsTr("Glossary files") + " (*.csv *.CSV *.tsv *.TSV *.json *.JSON *.txt *.TXT *.text *.TEXT)",
            qsTr("All files") + " (*)"]
        onAccepted: {
            AppBridge.navigation.rememberDialogChoice("glossaryImport", fileDialog.selectedFile);
            draft.load(fileDialog.selectedFile);
        }
    }

    AlertCard {
        anchors.fill: parent
    }

    ColumnLayout {
        id: column
        x: Metrics.inset.alert
        y: Metrics.inset.alert
        width: parent.width - x * 2
        // What the card's height leaves inside its insets.
        height: root.height - root.implicitHeight + column.implicitHeight
        spacing: Metrics.space.m

        SheetHeader {
            Layout.fillWidth: true
            icon: "upload_file"
            title: qsTr("Import glossary terms")
            detail: qsTr("CSV, TSV, JSON or one term per line. Columns: term, aliases (heard as), definition, language. A term can name several languages, like en|vi.")
            titleStyle: Type.Title3
        }

        // The source: file, default language, pasted text. The language
        // goes to a line of its own where one line cannot hold them all.
        GridLayout {
            id: source
            readonly property bool oneLine: column.width >= fileButton.implicitWidth + pasteLabel.implicitWidth
                + languageLabel.implicitWidth + languageButton.implicitWidth + columnSpacing * 4
            Layout.fillWidth: true
            columns: source.oneLine ? 5 : 2
            columnSpacing: Metrics.space.s
            rowSpacing: Metrics.space.s

            CompactButton {
                id: fileButton
                objectName: AccessibilityID.glossaryImportFile
                Layout.maximumWidth: 220
                text: draft.fileLabel
                fontSize: Type.size(Type.Secondary)
                leadingSpacing: Metrics.space.tight
                leading: IconView {
                    icon: "upload_file"
                    size: 14
                    color: fileButton.look.text
                }
                KeyNavigation.tab: languageButton
                onActivated: root.chooseFile()
            }
            Text {
                id: pasteLabel
                text: qsTr("or paste below")
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Secondary
            }
            Item {
                visible: source.oneLine
                Layout.fillWidth: true
            }
            Text {
                id: languageLabel
                text: qsTr("Terms without a language use")
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Secondary
            }
            AbstractButton {
                id: languageButton
                focusPolicy: Qt.StrongFocus
                text: draft.defaultLanguage === "VI" ? qsTr("Vietnamese") : qsTr("English")
                Accessible.role: Accessible.ComboBox
                Accessible.name: qsTr("Default language") + ", " + text
                Accessible.onPressAction: if (enabled) clicked()
                KeyNavigation.tab: editor
                KeyNavigation.backtab: fileButton
                onClicked: languageMenu.popup(languageButton, 0, languageButton.height)
                Keys.onReturnPressed: languageMenu.popup(languageButton, 0, languageButton.height)
                Keys.onSpacePressed: languageMenu.popup(languageButton, 0, languageButton.height)
                Keys.onUpPressed: draft.defaultLanguage = "EN"
                Keys.onDownPressed: draft.defaultLanguage = "VI"

                background: PopupButton {
                    title: languageButton.text
                }
                FocusRing {
                    anchors.fill: parent
                    radius: Metrics.radius.control
                    visible: languageButton.visualFocus
                }
                GlossaryChoiceMenu {
                    id: languageMenu
                    labels: [qsTr("English"), qsTr("Vietnamese")]
                    chosen: draft.defaultLanguage === "VI" ? 1 : 0
                    onPicked: index => draft.defaultLanguage = index === 1 ? "VI" : "EN"
                }
            }
        }

        ContinuousRect {
            Layout.fillWidth: true
            implicitHeight: draft.editorHeight
            radius: Metrics.radius.button
            color: Tok.win
            borderColor: editor.activeFocus ? Tok.accent : Tok.controlEdge
            borderWidth: editor.activeFocus ? 1.5 : Metrics.dim.hairline

            ScrollView {
                anchors.fill: parent
                anchors.margins: Metrics.space.snug
                clip: true

                TextArea {
                    id: editor
                    objectName: AccessibilityID.glossaryImportText
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.NoWrap
                    padding: 0
                    color: Tok.t1
                    selectionColor: Tok.accent
                    selectedTextColor: Tok.onAccent
                    font: ComponentRules.font(true, Type.size(Type.Label) * Environment.uiScale, Font.Medium)
                    background: null
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Glossary text")
                    KeyNavigation.priority: KeyNavigation.BeforeItem
                    KeyNavigation.tab: filter.visible ? filter as Item
                                                      : (list.visible ? list as Item : cancel as Item)
                    KeyNavigation.backtab: languageButton
                    // The draft's text is shown when it changes elsewhere (a
                    // file read), and every edit goes back to it. Bound both
                    // ways, a text the editor rewrites as it shows it (CR line
                    // ends become LF) would write the draft from inside the
                    // binding, a loop.
                    Component.onCompleted: editor.text = draft.text
                    onTextChanged: draft.text = text

                    Connections {
                        target: draft
                        function onTextChanged() {
                            if (editor.text !== draft.text)
                                editor.text = draft.text
                        }
                    }
                }
            }
        }

        SheetProblem {
            Layout.fillWidth: true
            visible: draft.problem.length > 0
            text: draft.problem
        }

        // The preview.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: draft.hasPlan
            spacing: Metrics.space.s

            Flow {
                objectName: AccessibilityID.glossaryImportSummary
                Layout.fillWidth: true
                spacing: Metrics.space.block
                Accessible.role: Accessible.StaticText
                Accessible.name: draft.summary

                Repeater {
                    model: [
                        {number: root.counts.newCount, label: qsTr("new"), token: "localText"},
                        {number: root.counts.conflictCount, label: draft.conflictLabel, token: "warnText"},
                        {number: root.counts.sameCount, label: qsTr("already there"), token: "t2"},
                        {number: root.counts.duplicateCount, label: qsTr("listed twice"), token: "warnText"},
                        {number: root.counts.skippedCount, label: qsTr("skipped"), token: "danger", onlyAboveZero: true}
                    ]

                    Row {
                        id: count
                        required property var modelData
                        visible: !count.modelData.onlyAboveZero || count.modelData.number > 0
                        spacing: Metrics.space.xs
                        Accessible.ignored: true

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: String(count.modelData.number)
                            textFormat: Text.PlainText
                            color: count.modelData.number > 0 ? Tok[count.modelData.token] : Tok.t3
                            font: ComponentRules.font(true, Type.size(Type.BodyEmphasis) * Environment.uiScale, Font.DemiBold)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: count.modelData.label
                            textFormat: Text.PlainText
                            color: Tok.t2
                            Styled.textStyle: Type.Secondary
                        }
                    }
                }
            }

            OrvoCheckboxLabel {
                id: filter
                visible: draft.filterShown
                label: qsTr("Only show what needs a look")
                checked: draft.onlyProblems
                KeyNavigation.tab: list.visible ? list as Item : cancel as Item
                KeyNavigation.backtab: editor
                onActivated: draft.onlyProblems = !draft.onlyProblems
            }

            ContinuousRect {
                id: listBox
                Layout.fillWidth: true
                // Only the card's height shortens it.
                Layout.fillHeight: true
                Layout.maximumHeight: listBox.implicitHeight
                Layout.minimumHeight: Math.min(listBox.implicitHeight, draft.listLeastHeight)
                visible: draft.listShown
                implicitHeight: Math.min(draft.listMostHeight, list.contentHeight + Metrics.dim.hairline * 2)
                radius: Metrics.radius.button
                color: Tok.win
                borderColor: Tok.controlEdge
                borderWidth: Metrics.dim.hairline

                ListView {
                    id: list
                    // The view's unseen highlight takes its row's width at once:
                    // grown at its resize speed, it drew frames long after showing.
                    highlightResizeDuration: 0
                    anchors.fill: parent
                    anchors.margins: Metrics.dim.hairline
                    clip: true
                    model: draft.items
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    boundsBehavior: Flickable.StopAtBounds
                    Accessible.role: Accessible.List
                    Accessible.name: qsTr("Terms to import")
                    KeyNavigation.tab: setAll.visible ? setAll as Item : cancel as Item
                    KeyNavigation.backtab: filter.visible ? filter as Item : editor as Item
                    Keys.onLeftPressed: list.moveChoice(-1)
                    Keys.onRightPressed: list.moveChoice(1)

                    // Left and Right step the current conflict's choice.
                    function moveChoice(step: int) {
                        draft.stepChoice(list.currentIndex, step);
                    }
                    // The rows come in after the list is made: the keyboard
                    // comes in on the first, as in a list made with its rows.
                    onActiveFocusChanged: {
                        if (list.activeFocus && list.currentIndex < 0 && list.count > 0)
                            list.currentIndex = 0;
                    }

                    ScrollBar.vertical: ScrollBar {
                        policy: ScrollBar.AsNeeded
                    }

                    delegate: GlossaryImportRow {
                        width: list.width
                        draft: draft
                        keyboardCurrent: list.activeFocus && ListView.isCurrentItem
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.s

            FooterButton {
                id: setAll
                visible: draft.setAllShown
                text: qsTr("Set all conflicts")
                fontSize: Type.size(Type.Control)
                radius: Metrics.radius.button
                Accessible.role: Accessible.ButtonMenu
                // A stop after the list (it shows only with one) and before
                // Cancel; Space or Return opens its menu, and the arrows go
                // through its entries.
                KeyNavigation.tab: cancel
                KeyNavigation.backtab: list
                onActivated: setAllMenu.popup(setAll, 0, setAll.height)

                GlossaryChoiceMenu {
                    id: setAllMenu
                    labels: draft.resolutionLabels
                    chosen: -1
                    onPicked: index => draft.setAll(index)
                }
            }
            Item {
                Layout.fillWidth: true
            }
            FooterButton {
                id: cancel
                text: qsTr("Cancel")
                fontSize: Type.size(Type.Control)
                radius: Metrics.radius.button
                KeyNavigation.tab: apply.enabled ? apply as Item : fileButton as Item
                KeyNavigation.backtab: setAll.visible ? setAll as Item
                                                      : (list.visible ? list as Item
                                                                      : (filter.visible ? filter as Item
                                                                                        : editor as Item))
                onActivated: draft.cancel()
            }
            FooterPrimaryButton {
                id: apply
                objectName: AccessibilityID.glossaryImportApply
                text: draft.applyTitle
                enabled: draft.canApply
                fontSize: Type.size(Type.Control)
                radius: Metrics.radius.button
                KeyNavigation.tab: fileButton
                KeyNavigation.backtab: cancel
                onActivated: draft.apply()
            }
        }
    }
}
