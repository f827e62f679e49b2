pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The export sheet: the meeting it was opened for in one of five formats,
// with the contents to hold, copied to the clipboard or saved through the
// file dialog; an empty state without a meeting. Everything it shows and does is its ExportSheetModel's, made
// afresh with the sheet, so nothing is remembered between openings. Escape
// closes it; Tab walks the chips, the option boxes, the tiles, Cancel and
// the main button. A file already there is replaced only once the alert
// over the sheet is answered with Replace; Cancel or Escape there keeps the
// file and the sheet.
SheetCard {
    id: root

    // The meeting the sheet was opened for; "" for none.
    property string meetingID
    readonly property alias model: sheetModel
    readonly property alias saveDialog: saveDialog
    readonly property alias replaceAlert: replaceAlert
    // Whether the dialog last opened is Qt's in-window one.
    property bool inWindowDialog: false

    cardWidth: 560
    // The dialog's name field once Return in it exports.
    property Item returnField: null
    title: sheetModel.hasMeeting ? sheetModel.title : qsTr("Export")
    focus: true
    Keys.onEscapePressed: event => {
        event.accepted = true;
        sheetModel.close();
    }

    ExportSheetModel {
        id: sheetModel
        bridge: AppBridge
        meetingID: root.meetingID
    }

    Connections {
        target: sheetModel
        function onSaveDialogRequested(folder: url, fileName: string, nameFilter: string) {
            saveDialog.nameFilters = [nameFilter];
            // A whole file URL: a bare one would leave the dialog no folder
            // to put a typed name in.
            saveDialog.currentFolder = folder;
            saveDialog.selectedFile = folder + encodeURIComponent(fileName);
            saveDialog.open();
            root.fitDialog();
        }
        function onReplacingChanged() {
            if (sheetModel.replacing.length > 0)
                replaceAlert.open();
            else
                replaceAlert.close();
        }
    }

    // Qt's in-window dialog, each time it opens: a desktop's own dialog
    // leaves nothing in the overlay.
    function fitDialog() {
        root.inWindowDialog = false;
        for (const dialog of InWindowDialogs.fileDialogs(root.T.Overlay.overlay)) {
            root.inWindowDialog = true;
            root.paint(dialog);
            root.fitNameField(dialog);
        }
    }

    function descendant(item, test) {
        if (test(item))
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = root.descendant(item.children[i], test);
            if (found)
                return found;
        }
        return null;
    }

    // Qt's dialog squeezes the name beside the buttons, shows its end and
    // ignores Return there. Here the name field spans the row under the
    // buttons too, the name is shown from its start with the part before
    // the extension chosen (typing replaces it), and Return presses the
    // dialog's Export button.
    function fitNameField(dialog) {
        const field = root.descendant(dialog.footer, c => c.objectName === "fileNameTextField");
        if (!field)
            return;
        field.Layout.columnSpan = 2;
        field.Layout.rightMargin = 20;
        if (root.returnField !== field) {
            root.returnField = field;
            // After the field's editingFinished, which takes the typed name.
            field.accepted.connect(() => Qt.callLater(() => root.pressExport(dialog)));
        }
        Qt.callLater(() => {
            const dot = field.text.lastIndexOf(".");
            field.forceActiveFocus();
            field.select(dot > 0 ? dot : field.text.length, 0);
        });
    }

    function pressExport(dialog) {
        const box = root.descendant(dialog.footer, c => c.standardButton !== undefined);
        const button = box ? box.standardButton(T.Dialog.Open) : null;
        if (button && button.enabled)
            button.clicked();
    }

    function paint(item) {
        const p = item.palette;
        p.window = Tok.pop;
        p.windowText = Tok.t1;
        p.base = Tok.win;
        p.alternateBase = Tok.surface;
        p.text = Tok.t1;
        p.placeholderText = Tok.t3;
        p.button = Tok.surface;
        p.buttonText = Tok.t1;
        p.brightText = Tok.t1;
        p.light = Tok.surface;
        p.midlight = Tok.border;
        p.mid = Tok.borderStrong;
        p.dark = Tok.borderStrong;
        p.shadow = Tok.scrim;
        p.highlight = Tok.accent;
        p.highlightedText = Tok.onAccent;
        p.link = Tok.accentText;
        p.toolTipBase = Tok.pop;
        p.toolTipText = Tok.t1;
        // The folder bar's ground is a fixed white.
        if (item.upButton !== undefined && item.background)
            item.background.color = Tok.win;
        for (let i = 0; i < item.children.length; ++i)
            root.paint(item.children[i]);
    }

    // Under the file dialog the sheet is dimmed as the sheet dims the
    // window: the dialog is what takes the keys and clicks.
    Rectangle {
        objectName: AccessibilityID.exportDialogScrim
        parent: root.T.Overlay.overlay
        z: -1
        anchors.fill: parent
        visible: saveDialog.visible
        color: Tok.scrim
        Accessible.ignored: true
    }

    // Where Qt draws the dialog in the window, it takes the app's colours.
    FileDialog {
        id: saveDialog
        fileMode: FileDialog.SaveFile
        parentWindow: root.Window.window
        title: qsTr("Export")
        acceptLabel: qsTr("Export")
        rejectLabel: qsTr("Cancel")
        // The folder shown at the answer is the one Qt's in-window dialog
        // put a typed name in.
        // A desktop's own dialog asks before it answers a file already
        // there; Qt's in-window one never does.
        onAccepted: sheetModel.saveChosen(saveDialog.selectedFile, saveDialog.currentFolder,
                                          !root.inWindowDialog)
        onRejected: sheetModel.saveCancelled()
    }

    // Qt's in-window dialog writes over a file without asking.
    DeletionAlert {
        id: replaceAlert
        titleText: qsTr("“%1” already exists").arg(sheetModel.replacing)
        messageText: qsTr("Replacing it overwrites its contents.")
        confirmLabel: qsTr("Replace")
        confirmID: AccessibilityID.exportReplaceConfirm
        cancelID: AccessibilityID.exportReplaceCancel
        onConfirmed: sheetModel.replaceConfirmed()
        onDismissed: sheetModel.replaceCancelled()
    }

    Column {
        id: stack
        width: parent.width
        topPadding: Metrics.inset.alert
        bottomPadding: Metrics.space.l
        leftPadding: Metrics.inset.sheetSide
        rightPadding: Metrics.inset.sheetSide
        spacing: Metrics.space.block

        readonly property real inner: width - leftPadding - rightPadding

        // Without a meeting.
        Text {
            visible: !sheetModel.hasMeeting
            width: stack.inner
            text: qsTr("Export")
            textFormat: Text.PlainText
            color: Tok.t1
            font: ComponentRules.font(false, 16, Font.Bold)
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            visible: !sheetModel.hasMeeting
            width: stack.inner
            text: qsTr("Open a meeting to export its summary, action items and transcript.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Control
        }
        RowLayout {
            visible: !sheetModel.hasMeeting
            width: stack.inner

            Item {
                Layout.fillWidth: true
            }
            FooterButton {
                objectName: AccessibilityID.exportClose
                text: qsTr("Close")
                onActivated: sheetModel.close()
                // Once: a binding would take the focus back on every change.
                Component.onCompleted: focus = !sheetModel.hasMeeting
            }
        }

        // With a meeting.
        Text {
            visible: sheetModel.hasMeeting
            width: stack.inner
            text: sheetModel.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Tok.t1
            font: ComponentRules.font(false, 16, Font.Bold)
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Row {
            id: chips
            visible: sheetModel.hasMeeting
            width: stack.inner
            spacing: Metrics.space.s

            Repeater {
                model: sheetModel.formats

                T.RadioButton {
                    id: chip

                    required property exportFormatFace modelData
                    required property int index
                    readonly property bool selected: sheetModel.format === chip.index

                    objectName: AccessibilityID.exportFormat(chip.modelData.extension)
                    width: (chips.width - 4 * chips.spacing) / 5
                    height: 64
                    focusPolicy: Qt.TabFocus
                    autoExclusive: false
                    onClicked: sheetModel.chooseFormat(chip.index)
                    Keys.onReturnPressed: sheetModel.chooseFormat(chip.index)
                    Keys.onEnterPressed: sheetModel.chooseFormat(chip.index)
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: chip.modelData.label
                    // Qt 6.4 runs no press or toggle action of a button: both take a click's path.
                    Accessible.onPressAction: if (chip.enabled) chip.clicked()
                    Accessible.onToggleAction: if (chip.enabled) chip.clicked()
                    Component.onCompleted: chip.focus = sheetModel.hasMeeting && chip.index === 0

                    HeldCheck { control: chip; value: chip.selected }

                    background: ContinuousRect {
                        radius: 9
                        color: chip.selected ? Tok.accentSoft : Tok.alpha("accentSoft", 0)
                        borderColor: chip.selected ? Tok.accent : Tok.border
                        borderWidth: 1.5
                    }
                    contentItem: Item {
                        Column {
                            anchors.centerIn: parent
                            spacing: Metrics.space.xs

                            IconView {
                                anchors.horizontalCenter: parent.horizontalCenter
                                icon: chip.modelData.icon
                                size: 20
                                color: chip.selected ? Tok.accentText : Tok.t2
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: chip.modelData.label
                                textFormat: Text.PlainText
                                color: Tok.t1
                                font: ComponentRules.font(false, Type.size(Type.Label), Font.DemiBold)
                                Accessible.ignored: true
                            }
                        }
                        FocusRing {
                            anchors.fill: parent
                            radius: 9
                            visible: chip.visualFocus
                        }
                    }
                }
            }
        }

        Grid {
            id: options
            visible: sheetModel.hasMeeting
            width: stack.inner
            columns: 2
            columnSpacing: 20
            rowSpacing: Metrics.space.s

            Repeater {
                model: sheetModel.optionRows

                Row {
                    id: optionRow

                    required property exportOptionFace modelData

                    width: (options.width - options.columnSpacing) / 2
                    spacing: Metrics.space.s

                    OrvoCheckbox {
                        objectName: AccessibilityID.exportOption(optionRow.modelData.field)
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16
                        label: optionRow.modelData.title
                        checked: sheetModel.checks[optionRow.modelData.field] === true
                        onActivated: sheetModel.toggleOption(optionRow.modelData.field)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 16 - parent.spacing
                        text: optionRow.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tok.t1
                        Styled.textStyle: Type.Body
                        Accessible.ignored: true
                    }
                }
            }
        }

        Column {
            visible: sheetModel.hasMeeting
            width: stack.inner
            spacing: Metrics.space.snug

            SectionLabel {
                text: qsTr("DESTINATION")
                tint: Tok.t2
                weight: Font.Bold
            }
            Row {
                spacing: Metrics.space.snug

                ExportDestinationTile {
                    objectName: AccessibilityID.exportDestinationSave
                    text: qsTr("Save file\u2026")
                    iconName: "save"
                    on: !sheetModel.copy
                    onActivated: sheetModel.chooseDestination(false)
                }
                ExportDestinationTile {
                    objectName: AccessibilityID.exportDestinationCopy
                    visible: sheetModel.offersCopy
                    text: qsTr("Copy")
                    iconName: "content_copy"
                    on: sheetModel.copy
                    onActivated: sheetModel.chooseDestination(true)
                }
            }
        }

        Item {
            visible: sheetModel.hasMeeting
            width: stack.inner
            height: Metrics.space.m + footer.height

            Hairline {
                edge: Qt.TopEdge
                color: Tok.border
            }
            RowLayout {
                id: footer
                y: Metrics.space.m
                width: parent.width
                spacing: Metrics.space.s

                Text {
                    Layout.fillWidth: true
                    text: sheetModel.caption
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tok.t3
                    Styled.textStyle: Type.Meta
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                FooterButton {
                    objectName: AccessibilityID.exportCancel
                    text: qsTr("Cancel")
                    onActivated: sheetModel.close()
                }
                FooterPrimaryButton {
                    objectName: AccessibilityID.exportMain
                    text: sheetModel.mainTitle
                    onActivated: sheetModel.exportMeeting()
                }
            }
        }
    }
}
