pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// The card that names one transcript speaker, of a stored meeting or of the
// recording (`scope`): type a name, pick a saved person, or merge into
// another speaker of the transcript. Every commit goes through the model's
// name-or-merge: a name another offered speaker bears merges into that
// speaker (with an undo toast), any other text renames (trimmed; blank
// clears). The field opens with the current name, selected and focused, so
// the first keystrokes replace it. Escape anywhere in the card, or Cancel,
// closes it unchanged; it is open while the navigation names a turn, and
// the speaker popover layer makes it with the transcript's `speakers`,
// places it and sets `speakerID`, `scope`, `lineCount` and `maximumHeight`.
// Taller than that, the saved people scroll: the controls under them stay
// in the window.
FocusScope {
    id: root

    // The transcript's speaker editing.
    required property SpeakersPresenter speakers
    property string speakerID
    property speakerScope scope
    property var lineCount: 0
    // The room below the card's top; unbounded when nobody bounds it.
    property real maximumHeight: Infinity
    property string name: ""
    property bool mergeChoicesPresented: false

    // Typed by the user: the prefill no longer follows the inputs.
    property bool edited: false
    readonly property int revision: root.speakers.revision
    readonly property bool mergeable: root.speakers.allowance(speakerID).merge
    // Untyped: the linter takes the list an invokable returns for one of
    // its items. The merge list types it.
    // Each reads the revision and uses it: a compiled binding drops a read
    // whose value goes unused, and would then miss a rename.
    readonly property var choices: root.revision >= 0
        ? root.speakers.offeredChoices(root.scope, root.speakerID) : []
    // The offered speaker who already bears the typed name, not `present`
    // for none; a blank name is no one's, so a speaker that cannot merge
    // asks with one.
    readonly property speakerChoiceFace match: root.speakers.speakerNamed(
        root.revision >= 0 && root.mergeable ? root.name : "", root.scope, root.speakerID)
    // The saved people offered (or, in sample mode, the speaker's own
    // suggestion).
    readonly property savedPeopleFace saved: root.speakers.savedPeople(
        root.revision >= 0 ? root.speakerID : "")
    readonly property string headerText: qsTr("RENAME SPEAKER · %1").arg(
        root.speakers.lineCountText(Number(root.lineCount)))
    readonly property alias field: field
    readonly property alias mergeList: mergeList
    readonly property alias peopleList: peopleList
    // What the saved people may take: the bound less the rest of the card
    // and the spacing on both sides of the list.
    readonly property real peopleRoom: Math.max(0, root.maximumHeight - card.padding * 2
        - above.height - below.height - Metrics.space.group * 2)

    function prefill() {
        if (!root.edited) {
            root.name = root.speakers.displayName(root.speakerID, root.scope);
            field.selectAll();
        }
    }
    function commit(text: string) {
        root.speakers.nameOrMerge(root.speakerID, text, root.scope);
    }
    function close() {
        AppBridge.navigation.renamePopoverGroup = "";
    }
    function choose(choice: speakerChoiceFace) {
        root.mergeChoicesPresented = false;
        root.speakers.merge(root.speakerID, choice.id, root.scope);
    }

    implicitWidth: 300
    implicitHeight: card.implicitHeight
    onSpeakerIDChanged: prefill()
    onScopeChanged: prefill()
    Component.onCompleted: {
        prefill();
        field.forceActiveFocus();
    }
    Keys.onEscapePressed: (event) => {
        root.close();
        event.accepted = true;
    }

    // The hint, saved-person and "New person…" rows: a plain button on an
    // optional rounded fill.
    component RowButton: T.AbstractButton {
        id: rowButton

        property color fill: "transparent"
        property real padY: Metrics.space.xs
        default property alias label: labelRow.data

        width: parent ? parent.width : implicitWidth
        implicitHeight: labelRow.implicitHeight + padY * 2
        implicitWidth: labelRow.implicitWidth + labelRow.x * 2
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Accessible.role: Accessible.Button
        // Qt 6.4 runs no press action of a button: it takes a click's path.
        Accessible.onPressAction: if (rowButton.enabled) rowButton.clicked()

        ContinuousRect {
            anchors.fill: parent
            radius: Metrics.radius.button
            color: rowButton.fill
        }
        FocusRing {
            anchors.fill: parent
            radius: Metrics.radius.button
            visible: rowButton.visualFocus
        }
        Row {
            id: labelRow
            x: Metrics.space.s
            y: rowButton.padY
            width: rowButton.width - x * 2
            spacing: Metrics.space.s
        }
    }

    PopoverCard {
        id: card
        width: parent.width
        cardWidth: 300
        padding: Metrics.space.m

        // Above and below the saved people, spaced as the card spaces.
        Column {
            id: above
            width: parent.width
            spacing: Metrics.space.group

            Text {
                text: root.headerText
                textFormat: Text.PlainText
                Styled.textStyle: Type.Caption
                color: Tok.t3
            }

            // The field, always drawn with its focus look.
            Item {
                width: parent.width
                height: Metrics.dim.hitTarget

                ContinuousRect {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: 9
                    color: "transparent"
                    borderColor: Tok.accentSoft
                    borderWidth: 3
                }
                ContinuousRect {
                    anchors.fill: parent
                    radius: Metrics.radius.control
                    color: Tok.win
                    borderColor: Tok.accent
                    borderWidth: Metrics.dim.hairline
                }
                TextInput {
                    id: field
                    objectName: AccessibilityID.renameSpeakerField
                    activeFocusOnTab: true
                    x: Metrics.space.s
                    width: parent.width - x * 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.name
                    clip: true
                    focus: true
                    selectByMouse: true
                    font: Type.font(Type.Body, Environment.uiScale)
                    color: Tok.t1
                    selectionColor: Tok.accentSoft
                    selectedTextColor: Tok.t1
                    onTextEdited: {
                        root.edited = true;
                        root.name = text;
                    }
                    onAccepted: root.commit(root.name)
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Speaker name")

                    FieldPlaceholder {
                        target: field
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Name")
                        font: field.font
                    }
                }
            }

            RowButton {
                objectName: AccessibilityID.renameSpeakerHint
                visible: root.match.present && root.mergeable
                fill: Tok.accentSoft
                padY: Metrics.space.snug
                Accessible.name: hintText.text
                onClicked: root.commit(root.name)

                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "merge"
                    size: 16
                    color: Tok.accentText
                }
                Text {
                    id: hintText
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24
                    text: root.match.present
                        ? qsTr("%1 is already a speaker here. Press Return to merge into them")
                              .arg(root.match.name)
                        : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Styled.textStyle: Type.Secondary
                    color: Tok.t1
                }
            }

            Text {
                objectName: AccessibilityID.renameSpeakerSavedHeader
                visible: root.saved.sample || root.saved.people.length > 0
                text: qsTr("ASSIGN SAVED PERSON")
                textFormat: Text.PlainText
                Styled.textStyle: Type.Caption
                color: Tok.t3
            }
        }

        Flickable {
            id: peopleList

            // Scrolls the focused row into view, for the Tab path.
            function reveal(row: Item) {
                contentY = ControlRules.revealOffset(contentY, height, contentHeight, row.y, row.height,
                                                     0, 0);
            }

            // More rows than room. Read from the rows and the room, as the
            // height is, so that it never holds for a moment while the
            // height catches up, which flashed the scroll bar.
            readonly property bool cut: peopleColumn.implicitHeight > root.peopleRoom

            visible: root.saved.people.length > 0
            width: parent.width
            // Cut short, the list ends half way down a row: an edge that
            // fell between rows looked like the end of the list, the rows
            // under it missing.
            height: {
                const whole = peopleColumn.implicitHeight;
                const room = root.peopleRoom;
                const rows = peopleRows.count;
                if (!peopleList.cut || rows === 0)
                    return Math.min(whole, room);
                // The rows are alike: one row and the space under it.
                const pitch = (whole + peopleColumn.spacing) / rows;
                const half = (pitch - peopleColumn.spacing) / 2;
                const shown = Math.max(0, Math.floor((room - half) / pitch));
                return Math.min(room, shown * pitch + half);
            }
            contentWidth: width
            contentHeight: peopleColumn.implicitHeight
            interactive: cut
            clip: cut
            boundsBehavior: Flickable.StopAtBounds
            // Shown for as long as there is more to scroll to, not only
            // while scrolling, beside the rows rather than over their roles.
            ScrollBar.vertical: ScrollBar {
                id: peopleBar
                policy: peopleList.cut ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            Column {
                id: peopleColumn
                width: peopleList.width - (peopleList.cut ? peopleBar.width : 0)
                spacing: Metrics.space.group

                Repeater {
                    id: peopleRows
                    model: root.saved.people

                    RowButton {
                        id: personRow

                        required property speakerPersonFace modelData
                        readonly property bool sample: root.saved.sample
                        // The demo's fixed line under the name.
                        readonly property string detailText: sample
                            ? qsTr("Voice match 86% · 3 past meetings") : ""

                        objectName: AccessibilityID.renameSpeakerSavedPerson(modelData.id)
                        fill: sample ? Tok.accentSoft : "transparent"
                        padY: sample ? Metrics.space.snug : Metrics.space.xs
                        Accessible.name: modelData.name
                        onClicked: root.commit(modelData.name)
                        onActiveFocusChanged: {
                            if (activeFocus)
                                peopleList.reveal(personRow);
                        }

                        SpeakerAvatar {
                            anchors.verticalCenter: parent.verticalCenter
                            initials: personRow.modelData.initials
                            slot: personRow.modelData.slot
                            size: 22
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 30 - (personRow.sample ? 24 : roleText.implicitWidth + 8)

                            Text {
                                width: parent.width
                                text: personRow.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                Styled.textStyle: Type.BodyEmphasis
                                color: Tok.t1
                            }
                            Text {
                                visible: personRow.sample
                                text: personRow.detailText
                                textFormat: Text.PlainText
                                Styled.textStyle: Type.Footnote
                                color: Tok.t2
                            }
                        }
                        Text {
                            id: roleText
                            // Left at its own width: a width bound to its
                            // implicit width loops, as a one-line text lays
                            // out again at each width it is given.
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !personRow.sample && personRow.modelData.role.length > 0
                            text: personRow.modelData.role
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            Styled.textStyle: Type.Footnote
                            color: Tok.t2
                        }
                        IconView {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: personRow.sample
                            icon: "check"
                            size: 16
                            color: Tok.accentText
                        }
                    }
                }
            }
        }

        Column {
            id: below
            width: parent.width
            spacing: Metrics.space.group

            RowButton {
                objectName: AccessibilityID.renameSpeakerNewPerson
                Accessible.name: qsTr("New person…")
                onClicked: root.commit(root.name)

                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "person_add"
                    size: 18
                    color: Tok.t2
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("New person…")
                    textFormat: Text.PlainText
                    color: Tok.t2
                    Styled.textStyle: Type.Body
                }
            }

            // Merge with: a hairline, 10 below it the row.
            Item {
                visible: root.mergeable && root.choices.length > 0
                width: parent.width
                height: Metrics.space.group + Metrics.dim.hitTarget

                Hairline {
                    edge: Qt.TopEdge
                    color: Tok.border
                }
                Row {
                    id: mergeLine
                    y: Metrics.space.group
                    width: parent.width
                    spacing: Metrics.space.s

                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "merge"
                        size: 16
                        color: Tok.t2
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 16 - mergeLine.spacing * 2 - chooser.width
                        text: qsTr("Merge with")
                        textFormat: Text.PlainText
                        Styled.textStyle: Type.Body
                        color: Tok.t2
                    }
                    T.AbstractButton {
                        id: chooser
                        objectName: AccessibilityID.renameSpeakerChooseSpeaker
                        implicitWidth: chooserLabel.implicitWidth + chooserLabel.x * 2
                        implicitHeight: Metrics.dim.hitTarget
                        focusPolicy: Qt.TabFocus
                        hoverEnabled: true
                        onClicked: root.mergeChoicesPresented = !root.mergeChoicesPresented
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        Accessible.role: Accessible.ButtonMenu
                        Accessible.name: qsTr("Choose speaker")
                        Accessible.onPressAction: if (chooser.enabled) chooser.clicked()
                        // Not over the merge list it opened.
                        ToolTip.visible: hovered && !root.mergeChoicesPresented
                        ToolTip.delay: ComponentRules.tooltipDelay
                        ToolTip.text: qsTr("All of this speaker’s lines go to the speaker you choose")

                        ContinuousRect {
                            anchors.fill: parent
                            radius: Metrics.radius.button
                            color: root.mergeChoicesPresented ? Tok.sel : Tok.fill
                            borderColor: Tok.controlEdge
                            borderWidth: Metrics.dim.hairline
                        }
                        FocusRing {
                            anchors.fill: parent
                            radius: Metrics.radius.button
                            visible: chooser.visualFocus
                        }
                        Row {
                            id: chooserLabel
                            x: Metrics.space.s
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Metrics.space.tight

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Choose speaker")
                                textFormat: Text.PlainText
                                font: ComponentRules.font(false, Type.size(Type.Secondary) * Environment.uiScale, Font.Medium)
                                color: Tok.t1
                            }
                            IconView {
                                anchors.verticalCenter: parent.verticalCenter
                                icon: "expand_more"
                                size: 14
                                color: Tok.t3
                            }
                        }

                        Popup {
                            id: mergeList

                            // Under the control's centre, wherever the window's
                            // edge put the list.
                            property real arrowX: width / 2

                            function placeArrow() {
                                mergeList.arrowX = chooser.mapToItem(choicesList, chooser.width / 2,
                                                                     0).x;
                            }

                            onOpened: placeArrow()
                            onXChanged: placeArrow()
                            x: chooser.width - width
                            y: chooser.height + 8
                            padding: 0
                            contentWidth: choicesList.implicitWidth
                            contentHeight: choicesList.implicitHeight
                            margins: Metrics.space.s
                            visible: root.mergeChoicesPresented
                            focus: true
                            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                            onClosed: root.mergeChoicesPresented = false
                            background: null

                            MergeSpeakerChoices {
                                id: choicesList
                                choices: root.choices
                                speakers: root.speakers
                                onChose: (choice) => root.choose(choice)
                            }
                            PopoverArrow {
                                tipX: mergeList.arrowX
                            }
                        }
                    }
                }
            }

            RowLayout {
                width: parent.width
                spacing: Metrics.space.s

                Item {
                    Layout.fillWidth: true
                }
                CompactButton {
                    objectName: AccessibilityID.renameSpeakerCancel
                    text: qsTr("Cancel")
                    onActivated: root.close()
                }
                OrvoButton {
                    objectName: AccessibilityID.renameSpeakerApply
                    text: qsTr("Apply to all")
                    kind: "primary"
                    styleHeight: 26
                    paddingX: 12
                    fontSize: Type.size(Type.Body)
                    fontWeight: Font.DemiBold
                    radius: Metrics.radius.control
                    onActivated: root.commit(root.name)
                }
            }
        }
    }
}
