pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem

// The first step of the end-of-meeting sheet: one row per speaker of the
// recording that just ended, a name field for each, the merges that typing
// the same name twice plans, an immediate merge into any other row, and the
// library person a typed name stands for. Everything it shows and does is
// the sheet's `draft`; the step keeps nothing. Return in a name field
// commits every typed name and goes no further, so the sheet's default
// button does not fire with it.
FocusScope {
    id: root

    required property EndOfMeetingNamingDraft draft
    readonly property alias emptyNote: emptyNote
    // The name field's block in every row.
    readonly property real nameBlockWidth: 190

    implicitWidth: 600
    implicitHeight: column.implicitHeight + column.y * 2

    function toneColor(tone: string): color {
        switch (tone) {
        case "localText":
            return Tok.localText;
        case "accentText":
            return Tok.accentText;
        default:
            return Tok.t3;
        }
    }

    component NoteBox: ContinuousRect {
        id: note

        required property string speakerID
        required property string kind
        required property string text
        required property string targetKey

        implicitHeight: noteRow.implicitHeight + Metrics.space.snug * 2
        radius: Metrics.radius.button
        color: Tok.accentSoft

        RowLayout {
            id: noteRow
            x: 10
            y: Metrics.space.snug
            width: parent.width - x * 2
            spacing: Metrics.space.s

            IconView {
                icon: "merge"
                size: 14
                color: Tok.accentText
            }
            Text {
                objectName: AccessibilityID.endOfMeetingMergeNote(note.speakerID)
                Layout.fillWidth: true
                text: note.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t1
                Styled.textStyle: Type.Meta
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            OrvoButton {
                objectName: AccessibilityID.endOfMeetingMergeNow(note.speakerID)
                text: note.kind === "planned" ? qsTr("Merge now") : qsTr("Merge")
                kind: "secondary"
                styleHeight: 22
                paddingX: Metrics.space.s
                fontSize: Type.size(Type.Label)
                fontWeight: Font.Normal
                radius: Metrics.radius.control
                Accessible.name: text
                onActivated: root.draft.mergeNow(note.speakerID, note.targetKey)
            }
            AbstractButton {
                id: keep
                objectName: AccessibilityID.endOfMeetingKeepSeparate(note.speakerID)
                visible: note.kind === "planned"
                text: qsTr("Keep separate")
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: if (enabled) clicked()
                Keys.onReturnPressed: event => {
                    event.accepted = true;
                    keep.clicked();
                }
                onClicked: root.draft.keepSeparate(note.speakerID)
                contentItem: Text {
                    text: keep.text
                    textFormat: Text.PlainText
                    color: Tok.t2
                    font.underline: keep.activeFocus || keep.hovered
                    Styled.textStyle: Type.Meta
                }
                background: Item {}
            }
        }
    }

    component SpeakerRow: Item {
        id: row

        required property string speakerID
        required property string label
        required property string caption
        required property string lineCountText
        required property string sample
        required property string name
        required property bool isMe
        required property bool editable
        required property string fieldText
        required property string fixedName
        required property string initials
        required property int slot
        required property bool unassigned
        required property bool accentBorder
        required property string status
        required property string statusTone
        required property string note
        required property string noteText
        required property string noteTargetKey
        required property string libraryNote
        required property bool showsMergeMenu
        required property var candidates

        Layout.fillWidth: true
        implicitHeight: rowColumn.implicitHeight + Metrics.space.s * 2

        Hairline {
            edge: Qt.TopEdge
            color: Tok.border
        }

        ColumnLayout {
            id: rowColumn
            y: Metrics.space.s
            width: parent.width
            spacing: Metrics.space.snug

            RowLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.group

                SpeakerAvatar {
                    initials: row.initials
                    slot: row.slot
                    size: 28
                    unassigned: row.unassigned
                }
                ColumnLayout {
                    objectName: AccessibilityID.endOfMeetingRow(row.speakerID)
                    Layout.fillWidth: true
                    spacing: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.caption + ", “" + row.sample + "”"
                    Accessible.description: row.lineCountText

                    Text {
                        Layout.fillWidth: true
                        text: row.caption
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tok.t2
                        Styled.textStyle: Type.Secondary
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "“" + row.sample + "”"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tok.t1
                        Styled.textStyle: Type.Control
                        Accessible.ignored: true
                    }
                }
                ColumnLayout {
                    // Fixed: the caption beside it takes what is left. With
                    // room to shrink, the row gave each block a share of a
                    // long line, and the fields stood ragged.
                    Layout.minimumWidth: root.nameBlockWidth
                    Layout.preferredWidth: root.nameBlockWidth
                    Layout.maximumWidth: root.nameBlockWidth
                    spacing: 3

                    ContinuousRect {
                        Layout.fillWidth: true
                        implicitHeight: 28
                        radius: Metrics.radius.control
                        color: Tok.win
                        borderColor: row.accentBorder ? Tok.accent : Tok.controlEdge
                        borderWidth: Metrics.dim.hairline

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: Metrics.space.s
                            anchors.rightMargin: Metrics.space.snug
                            spacing: Metrics.space.xs

                            Text {
                                visible: !row.editable
                                Layout.fillWidth: true
                                text: row.fixedName
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Tok.t1
                                Styled.textStyle: Type.Control
                            }
                            TextField {
                                id: field
                                objectName: AccessibilityID.endOfMeetingSpeaker(row.speakerID)
                                visible: row.editable
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                padding: 0
                                verticalAlignment: TextInput.AlignVCenter
                                text: row.fieldText
                                color: Tok.t1
                                selectionColor: Tok.accent
                                selectedTextColor: Tok.onAccent
                                Styled.textStyle: Type.Control
                                Accessible.role: Accessible.EditableText
                                Accessible.name: qsTr("Name for %1").arg(row.label)
                                // Only the user's edits are typed names; the
                                // model's new names arrive through the binding.
                                onTextEdited: root.draft.setName(row.speakerID, text)
                                Keys.onShortcutOverride: event => {
                                    event.accepted = event.key === Qt.Key_Return
                                        || event.key === Qt.Key_Enter;
                                }
                                Keys.onReturnPressed: event => {
                                    event.accepted = true;
                                    root.draft.commitNames();
                                }
                                Keys.onEnterPressed: event => {
                                    event.accepted = true;
                                    root.draft.commitNames();
                                }
                                background: Item {
                                    FieldPlaceholder {
                                        target: field
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width
                                        text: row.name
                                        elide: Text.ElideRight
                                        Styled.textStyle: Type.Control
                                    }
                                }
                            }
                            IconView {
                                icon: row.editable ? "edit" : "lock"
                                size: row.editable ? 14 : 15
                                color: Tok.t3
                            }
                        }
                    }
                    Text {
                        text: row.status
                        textFormat: Text.PlainText
                        color: root.toneColor(row.statusTone)
                        font: ComponentRules.font(false, 10.5, Font.Normal)
                    }
                }
                Item {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: Metrics.dim.compactControl
                    implicitHeight: implicitWidth

                    ToolButton {
                        id: mergeButton
                        objectName: AccessibilityID.endOfMeetingMergeMenu(row.speakerID)
                        visible: row.showsMergeMenu
                        anchors.fill: parent
                        padding: 0
                        focusPolicy: Qt.TabFocus
                        Accessible.role: Accessible.ButtonMenu
                        Accessible.name: qsTr("Merge %1 into…").arg(row.label)
                        Accessible.onPressAction: if (enabled) clicked()
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Merge into another speaker: all of this speaker’s lines go to them")
                        onClicked: mergeMenu.popup(mergeButton, 0, mergeButton.height)
                        contentItem: IconView {
                            icon: "merge"
                            size: 14
                            color: Tok.t2
                        }
                        background: ContinuousRect {
                            radius: Metrics.radius.control
                            color: mergeButton.hovered || mergeButton.visualFocus ? Tok.hover
                                                                                  : "transparent"
                        }

                        Menu {
                            id: mergeMenu
                            title: qsTr("Merge into")
                            padding: Metrics.inset.menu

                            MenuItem {
                                text: mergeMenu.title
                                enabled: false
                                implicitHeight: 22
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                Accessible.onPressAction: if (enabled) clicked()
                                contentItem: Text {
                                    text: mergeMenu.title
                                    textFormat: Text.PlainText
                                    color: Tok.t3
                                    Styled.textStyle: Type.Meta
                                }
                                background: Item {}
                            }
                            Instantiator {
                                model: row.candidates
                                delegate: MenuItem {
                                    id: entry
                                    required property var modelData
                                    text: modelData.menuName
                                    implicitHeight: Metrics.dim.menuRow
                                    Accessible.role: Accessible.MenuItem
                                    Accessible.name: text
                                    Accessible.onPressAction: if (enabled) clicked()
                                    onTriggered: root.draft.mergeNow(row.speakerID,
                                                                     entry.modelData.key)
                                    contentItem: Text {
                                        text: entry.text
                                        textFormat: Text.PlainText
                                        color: entry.highlighted ? Tok.onAccent : Tok.t1
                                        Styled.textStyle: Type.Control
                                    }
                                    background: ContinuousRect {
                                        radius: Metrics.radius.menuEntry
                                        color: entry.highlighted ? Tok.accent : "transparent"
                                    }
                                }
                                onObjectAdded: (index, object) => mergeMenu.insertItem(index + 1,
                                                                                       object)
                                onObjectRemoved: (index, object) => mergeMenu.removeItem(object)
                            }
                            background: MenuCard {
                                implicitWidth: 200
                            }
                        }
                    }
                }
            }
            NoteBox {
                visible: row.note !== "none"
                Layout.fillWidth: true
                Layout.leftMargin: 38
                speakerID: row.speakerID
                kind: row.note
                text: row.noteText
                targetKey: row.noteTargetKey
            }
            RowLayout {
                visible: row.libraryNote !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 38
                spacing: Metrics.space.tight

                IconView {
                    icon: "person_add"
                    size: 14
                    color: Tok.t2
                }
                Text {
                    Layout.fillWidth: true
                    text: row.libraryNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t2
                    Styled.textStyle: Type.Meta
                }
            }
        }
    }

    // In the step's right padding, so it never covers a row's controls.
    ScrollBar {
        id: scrollBar
        x: column.x + column.width + 6
        y: column.y + scroller.y
        height: scroller.height
        orientation: Qt.Vertical
        policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
    }

    ColumnLayout {
        id: column
        x: Metrics.inset.sheetSide
        y: 14
        width: parent.width - x * 2
        spacing: Metrics.space.xxs

        Text {
            Layout.fillWidth: true
            Layout.bottomMargin: Metrics.space.s
            text: qsTr("Confirm who spoke. Names apply to every line of this meeting; a name typed twice merges those speakers.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Control
        }
        Text {
            id: emptyNote
            visible: rowRepeater.count === 0
            Layout.fillWidth: true
            Layout.topMargin: Metrics.space.s
            Layout.bottomMargin: Metrics.space.s
            text: qsTr("Nobody spoke yet: there are no transcript lines to name.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Control
        }
        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(300, rowList.implicitHeight)
            contentHeight: rowList.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: scrollBar

            ColumnLayout {
                id: rowList
                width: scroller.width
                spacing: Metrics.space.xxs

                Repeater {
                    id: rowRepeater
                    model: root.draft.rows
                    delegate: SpeakerRow {}
                }
            }
        }
        RowLayout {
            objectName: AccessibilityID.endOfMeetingMergeSummary
            visible: root.draft.mergeSummary !== ""
            Layout.fillWidth: true
            Layout.topMargin: Metrics.space.s
            spacing: Metrics.space.snug
            Accessible.role: Accessible.StaticText
            Accessible.name: root.draft.mergeSummary

            IconView {
                icon: "merge"
                size: 14
                color: Tok.accentText
            }
            Text {
                Layout.fillWidth: true
                text: root.draft.mergeSummary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t2
                Styled.textStyle: Type.Secondary
                Accessible.ignored: true
            }
        }
    }
}
