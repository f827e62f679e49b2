pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The demonstration template editor of sample mode: name, description,
// the output sections (Add at the end, remove by title, Reset), the action
// item switch, the summary language and the read-only rules, beside a
// preview of the prompt and the action item schema. Everything edited is
// the draft's, starts afresh each time the editor is made and is never
// stored; Save only shows a toast. At XS and S one pane shows, chosen by
// the model's `templatePreview`; from M both.
Rectangle {
    id: root

    // 0 for XS up to 4 for XL.
    readonly property bool narrow: WindowLayout.context.atMostS
    readonly property bool wide: WindowLayout.context.atLeastL
    readonly property bool showsEditor: !narrow || !AppBridge.navigation.templatePreview
    readonly property bool showsPreview: !narrow || AppBridge.navigation.templatePreview
    readonly property real padX: WindowLayout.context.padX
    readonly property alias draft: draft
    // The template library, the template screen's.
    required property TemplateLibrary library
    readonly property alias back: back
    readonly property alias titleText: titleText
    readonly property alias paneSwitch: paneSwitch
    readonly property alias caption: caption
    readonly property alias resetButton: resetButton
    readonly property alias saveButton: saveButton
    readonly property alias editorPane: editorPane
    readonly property alias previewPane: previewPane
    readonly property alias nameField: nameField
    readonly property alias summaryField: summaryField
    readonly property alias sectionRows: sectionRows
    readonly property alias addButton: addButton
    readonly property alias promptBlock: promptBlock
    readonly property alias schemaBlock: schemaBlock

    color: Tok.win

    // Adds a section at the end; keys on the Add button see it where the
    // new row pushed it.
    function addSection() {
        draft.addSection();
        if (addButton.activeFocus) {
            editorColumn.ensurePolished();
            follower.reveal();
        }
    }
    // Removes the sections titled like row `row`. The rows are made anew,
    // so keys that were on a remove button go to the one that takes its
    // place (its own section's, else the next's, else the previous one's),
    // or to the Add button when no row is left; they never fall out of the
    // pane.
    function removeSection(row: int) {
        let keysRow = -1;
        for (let i = 0; i < sectionRows.count; ++i) {
            if ((sectionRows.itemAt(i) as TemplateSectionRow).removeButton.activeFocus)
                keysRow = i;
        }
        const next = draft.removeSection(row, keysRow);
        if (keysRow < 0)
            return;
        // Laid out first, so that the pane scrolls to where the row is.
        editorColumn.ensurePolished();
        const target = next >= 0 ? (sectionRows.itemAt(next) as TemplateSectionRow).removeButton
                                 : addButton;
        target.forceActiveFocus(Qt.TabFocusReason);
    }

    SampleTemplateDraft {
        id: draft
    }

    component InputField: TextField {
        id: field
        property real fieldHeight: 28
        implicitHeight: fieldHeight
        leftPadding: Metrics.space.s
        rightPadding: Metrics.space.s
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        placeholderText: ""
        background: ContinuousRect {
            radius: Metrics.radius.control
            color: Tok.win
            borderColor: field.activeFocus ? Tok.accent : Tok.border
            borderWidth: 1
        }
    }
    component CodeBlock: Rectangle {
        id: block
        required property string code
        property color textColor: Tok.t1
        readonly property alias textEdit: edit
        implicitHeight: edit.implicitHeight + edit.y * 2
        radius: Metrics.radius.frame
        color: Tok.win
        border.color: Tok.border
        border.width: Metrics.dim.hairline

        TextEdit {
            id: edit
            x: Metrics.space.m
            y: Metrics.space.m
            width: parent.width - x * 2
            text: block.code
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            activeFocusOnPress: true
            ReadOnlyText.passesShortcuts: true
            PlainTextCopy.enabled: true
            wrapMode: TextEdit.Wrap
            font: Type.mono(Type.size(Type.Secondary))
            color: block.textColor
            selectionColor: Tok.accentSoft
            selectedTextColor: Tok.t1
            Accessible.role: Accessible.StaticText
            Accessible.name: block.code
        }
    }
    component GridLabel: Text {
        Layout.preferredWidth: 150
        textFormat: Text.PlainText
        color: Tok.t2
        Styled.textStyle: Type.Body
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenToolbar {
            Layout.fillWidth: true
            leading: 10
            trailing: 12
            spacing: Metrics.space.s
            showsDivider: true

            IconButton {
                id: back
                iconName: "chevron_left"
                size: 20
                color: Tok.t2
                help: "Back to Templates"
                frame: 28
                onActivated: root.library.backToTemplates()
            }
            Text {
                id: titleText
                Layout.fillWidth: true
                text: draft.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tok.t1
                Styled.textStyle: Type.Headline
            }
            SegmentedControl {
                id: paneSwitch
                visible: root.narrow
                options: [{label: "Edit"}, {label: "Preview"}]
                selection: AppBridge.navigation.templatePreview ? 1 : 0
                segmentHeight: 22
                fontSize: Type.size(Type.Secondary)
                paddingX: 9
                radius: Metrics.radius.button
                onSelected: index => {
                    AppBridge.navigation.templatePreview = index === 1;
                    paneSwitch.selection = Qt.binding(() => AppBridge.navigation.templatePreview
                                                      ? 1 : 0);
                }
            }
            Text {
                id: caption
                visible: root.wide
                text: "Built-in · edited"
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Meta
            }
            ToolbarTextButton {
                id: resetButton
                visible: root.wide
                title: "Reset to default"
                fontSize: Type.size(Type.Secondary)
                onActivated: draft.reset()
            }
            OrvoButton {
                id: saveButton
                text: "Save"
                kind: "primary"
                styleHeight: 26
                paddingX: 12
                fontSize: Type.size(Type.Secondary)
                fontWeight: Font.DemiBold
                radius: Metrics.radius.control
                Accessible.name: "Save"
                onActivated: root.library.save()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Flickable {
                id: editorPane
                visible: root.showsEditor
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                clip: true
                contentWidth: width
                contentHeight: editorColumn.implicitHeight + 16 + 24
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }
                // Tab reaches rows and controls below the pane's edge.
                FocusFollower {
                    id: follower
                    flickable: editorPane
                    before: editorColumn.y
                    after: Metrics.space.xl
                }

                Hairline {
                    edge: Qt.RightEdge
                    color: Tok.border
                    visible: root.showsPreview
                }
                ColumnLayout {
                    id: editorColumn
                    x: root.padX
                    y: 16
                    width: editorPane.width - root.padX * 2
                    spacing: Metrics.space.block

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Metrics.space.group

                        Item {
                            Layout.preferredWidth: 48
                            Layout.preferredHeight: 44

                            IconTile {
                                icon: "assignment"
                                radius: Metrics.radius.popover
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: Metrics.space.snug

                            InputField {
                                id: nameField
                                Layout.fillWidth: true
                                fieldHeight: 28
                                text: draft.name
                                font: Type.ui(Type.size(Type.BodyEmphasis), Font.DemiBold)
                                color: Tok.t1
                                Accessible.name: "Template name"
                                onTextEdited: draft.name = text
                            }
                            InputField {
                                id: summaryField
                                Layout.fillWidth: true
                                fieldHeight: 26
                                text: draft.summary
                                font: Type.ui(Type.size(Type.Secondary))
                                color: Tok.t2
                                Accessible.name: "Template description"
                                onTextEdited: draft.summary = text
                            }
                        }
                    }
                    SectionLabel {
                        text: "OUTPUT SECTIONS · drag to reorder"
                        tint: Tok.t2
                        weight: Font.Bold
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Metrics.space.snug

                        Repeater {
                            id: sectionRows
                            model: draft.sections
                            delegate: TemplateSectionRow {
                                required property int index
                                Layout.fillWidth: true
                                onRemoveRequested: root.removeSection(index)
                            }
                        }
                        AbstractButton {
                            id: addButton
                            Layout.fillWidth: true
                            implicitHeight: Metrics.dim.hitTarget
                            activeFocusOnTab: true
                            focusPolicy: Qt.TabFocus
                            Accessible.role: Accessible.Button
                            Accessible.name: "Add section"
                            Accessible.onPressAction: if (enabled) clicked()
                            Keys.onReturnPressed: root.addSection()
                            Keys.onEnterPressed: root.addSection()
                            onClicked: root.addSection()

                            background: Item {
                                DashedOutline {
                                    anchors.fill: parent
                                }
                                FocusRing {
                                    anchors.fill: parent
                                    radius: Metrics.radius.frame
                                    visible: addButton.visualFocus
                                }
                            }
                            contentItem: Item {
                                Row {
                                    anchors.centerIn: parent
                                    spacing: Metrics.space.xs

                                    IconView {
                                        anchors.verticalCenter: parent.verticalCenter
                                        icon: "add"
                                        size: 15
                                        color: Tok.t2
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "Add section"
                                        textFormat: Text.PlainText
                                        color: Tok.t2
                                        Styled.textStyle: Type.Body
                                    }
                                }
                            }
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: settings.y + settings.implicitHeight

                        Hairline {
                            edge: Qt.TopEdge
                            color: Tok.border
                        }
                        GridLayout {
                            id: settings
                            y: Metrics.space.block
                            width: parent.width
                            columns: 2
                            columnSpacing: Metrics.space.block
                            rowSpacing: Metrics.space.m

                            GridLabel {
                                text: "Extract action items"
                            }
                            OrvoToggle {
                                isOn: draft.extractActions
                                label: "Extract action items"
                                onToggled: on => draft.extractActions = on
                            }
                            GridLabel {
                                text: "Summary language"
                            }
                            SegmentedControl {
                                options: draft.languages
                                selection: draft.language
                                segmentHeight: 22
                                fontSize: Type.size(Type.Secondary)
                                paddingX: 10
                                radius: Metrics.radius.button
                                onSelected: index => draft.language = index
                            }
                            GridLabel {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: Metrics.space.xxs
                                text: "Auto-select when"
                            }
                            Column {
                                spacing: Metrics.space.snug

                                Repeater {
                                    model: draft.rules
                                    delegate: Row {
                                        id: ruleLine
                                        required property templateRule modelData
                                        spacing: Metrics.space.snug

                                        IconView {
                                            anchors.verticalCenter: parent.verticalCenter
                                            icon: ruleLine.modelData.icon
                                            size: 15
                                            color: Tok.t2
                                        }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: ruleLine.modelData.key
                                            textFormat: Text.PlainText
                                            color: Tok.t2
                                            Styled.textStyle: Type.Secondary
                                        }
                                        ContinuousRect {
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: valueText.implicitWidth + valueText.x * 2
                                            height: valueText.implicitHeight + Metrics.space.xxs
                                            radius: Metrics.radius.chip
                                            color: Tok.fill

                                            Text {
                                                id: valueText
                                                x: 7
                                                y: 1
                                                text: ruleLine.modelData.value
                                                textFormat: Text.PlainText
                                                font: Type.mono(Type.size(Type.Mono))
                                                color: Tok.t1
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Rectangle {
                id: previewPane
                visible: root.showsPreview
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                color: Tok.bg2

                Flickable {
                    id: previewScroller
                    anchors.fill: parent
                    clip: true
                    contentWidth: width
                    contentHeight: previewColumn.implicitHeight + 16 + 24
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {
                        policy: ScrollBar.AsNeeded
                    }

                    ColumnLayout {
                        id: previewColumn
                        x: root.padX
                        y: 16
                        width: previewScroller.width - root.padX * 2
                        spacing: Metrics.space.group

                        RowLayout {
                            Layout.fillWidth: true

                            SectionLabel {
                                text: "PROMPT"
                                tint: Tok.t2
                                weight: Font.Bold
                            }
                            Item {
                                Layout.fillWidth: true
                            }
                            Text {
                                text: "~640 tokens"
                                textFormat: Text.PlainText
                                font: Type.mono(Type.size(Type.Mono))
                                color: Tok.t3
                            }
                        }
                        CodeBlock {
                            id: promptBlock
                            Layout.fillWidth: true
                            code: draft.prompt
                            textColor: Tok.t1
                        }
                        SectionLabel {
                            Layout.topMargin: Metrics.space.snug
                            text: "ACTION ITEMS · JSON SCHEMA"
                            tint: Tok.t2
                            weight: Font.Bold
                        }
                        CodeBlock {
                            id: schemaBlock
                            Layout.fillWidth: true
                            code: draft.schema
                            textColor: Tok.t2
                        }
                    }
                }
            }
        }
    }
}
