pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The command palette: a field, the entries it narrows and a footer of key
// hints, 70 points below the top of the window's content (under the
// window's own menu bar, where it has one). A modal in-window popup,
// made afresh for each showing, so it starts empty, on the first row and in
// the normal mode. The field keeps the keyboard: Up and Down move the
// highlight, Return runs it, Escape leaves workspace mode or closes. It
// closes itself once the model's sheet is no longer the palette.
Popup {
    id: root

    readonly property alias paletteState: paletteState
    readonly property alias field: field
    readonly property alias list: list
    // What the highlighted row reads as, set by that row.
    property string highlightedName: ""

    objectName: AccessibilityID.palette
    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.NoAutoClose
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: 70 + (T.ApplicationWindow.menuBar ? T.ApplicationWindow.menuBar.height : 0)
    width: paletteState.cardWidth(card.windowContentWidth)
    padding: 0
    onOpened: field.forceActiveFocus()

    PaletteState {
        id: paletteState
        bridge: AppBridge
        onShownChanged: {
            if (!shown)
                root.close();
        }
        onIndexChanged: {
            if (index >= 0 && index < list.count)
                list.positionViewAtIndex(index, ListView.Contain);
        }
    }

    background: PopShadow {
        // Sized by the card, not by what it holds.
        implicitWidth: 0
        implicitHeight: 0
        radius: Metrics.radius.sheet

        ContinuousRect {
            anchors.fill: parent
            radius: Metrics.radius.sheet
            color: Tok.glass
        }
    }

    FocusScope {
        id: card

        // Read in the window, where the popup's own items are.
        readonly property real windowContentWidth: WindowLayout.context.contentWidth

        anchors.fill: parent
        focus: true
        implicitHeight: header.height + list.height + footer.height
        clip: true
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("Command palette")

        Item {
            id: header
            width: parent.width
            height: 50

            IconView {
                id: searchIcon
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                icon: "search"
                size: 20
                color: Tok.t2
            }
            TextField {
                id: field

                objectName: AccessibilityID.paletteField
                x: searchIcon.x + searchIcon.width + Metrics.space.group
                width: esc.x - Metrics.space.group - x
                anchors.verticalCenter: parent.verticalCenter
                padding: 0
                focus: true
                text: paletteState.query
                color: Tok.t1
                selectionColor: Tok.accent
                selectedTextColor: Tok.onAccent
                font: ComponentRules.font(false, 16 * Environment.uiScale, Font.Normal)
                background: null
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTr("Command")
                // The caret stays here as Up and Down move the highlight: a
                // screen reader speaks a change of the focused field's
                // description, never the selection of a row it does not focus.
                Accessible.description: paletteState.index >= 0 && list.count > 0 ? root.highlightedName : ""
                onTextEdited: paletteState.query = text
                onAccepted: paletteState.submit()
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Down) {
                        paletteState.down();
                        event.accepted = true;
                    } else if (event.key === Qt.Key_Up) {
                        paletteState.up();
                        event.accepted = true;
                    } else if (event.key === Qt.Key_Escape) {
                        paletteState.escape();
                        event.accepted = true;
                    }
                }

                FieldPlaceholder {
                    target: field
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    text: paletteState.placeholder
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: field.font
                }
            }
            Text {
                id: esc
                x: parent.width - 16 - width
                anchors.verticalCenter: parent.verticalCenter
                text: "esc"
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Mono
                Accessible.ignored: true
            }
            Hairline {
                edge: Qt.BottomEdge
                color: Tok.border
            }
        }

        // A pointer resting where the palette opens hovers a row without the
        // user pointing at it, and Return would then run that row. The
        // pointer counts only once it moves: hover events at the position it
        // was first seen at are the window's own, sent as the card appears.
        HoverHandler {
            id: pointer

            property point origin
            property bool seen: false
            property bool moved: false

            onPointChanged: {
                if (moved || !hovered)
                    return;
                const at = point.scenePosition;
                if (!seen) {
                    origin = at;
                    seen = true;
                    return;
                }
                if (at.x === origin.x && at.y === origin.y)
                    return;
                moved = true;
                // The row under it took its hover before this move counted.
                const inList = list.mapFromItem(null, at);
                if (inList.y < 0 || inList.y >= list.height)
                    return;
                const row = list.indexAt(inList.x + list.contentX, inList.y + list.contentY);
                if (row >= 0)
                    paletteState.index = row;
            }
        }

        ListView {
            id: list
            // The view's unseen highlight takes its row's width at once:
            // grown at its resize speed, it drew frames long after showing.
            highlightResizeDuration: 0

            y: header.height
            width: parent.width
            // In a short window only as high as leaves the footer in it.
            height: Math.max(0, Math.min(contentHeight + topMargin + bottomMargin, 380,
                                         RootRules.sheetRoom(root.parent ? root.parent.height : 0, root.y)
                                         - header.height - footer.height))
            topMargin: Metrics.space.snug
            bottomMargin: Metrics.space.snug
            spacing: 1
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: paletteState.commands
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Commands")
            // Whether the rows are taller than the list, which then shows its bar.
            readonly property bool scrolls: contentHeight + topMargin + bottomMargin > height + 0.5

            ScrollBar.vertical: ScrollBar {
                width: 8
                policy: list.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            delegate: T.AbstractButton {
                id: row

                required property int index
                required property string commandID
                required property string iconName
                required property string label
                required property string sub
                required property string keys
                // The palette's own objects go first when it is destroyed.
                readonly property bool highlighted: !!paletteState && paletteState.index === index

                objectName: AccessibilityID.paletteRow(commandID)
                x: Metrics.space.snug
                // Clear of the bar while it shows.
                width: ListView.view.width - Metrics.space.snug * 2 - (list.scrolls ? 6 : 0)
                height: 38
                leftPadding: Metrics.space.group
                rightPadding: Metrics.space.group
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.Button
                Accessible.name: sub.length > 0 ? label + ", " + sub : label
                Accessible.description: keys
                Accessible.selectable: true
                Accessible.selected: row.highlighted
                // Qt 6.4 runs no press action of a button: it takes a click's path.
                Accessible.onPressAction: if (row.enabled) row.clicked()
                onHoveredChanged: {
                    if (hovered && pointer.moved)
                        paletteState.index = index;
                }
                onClicked: paletteState.activate(index)

                // Left as it is when the highlight moves away: the next row
                // sets it, whichever of the two changes first.
                Binding {
                    target: root
                    property: "highlightedName"
                    value: row.Accessible.name
                    when: row.highlighted
                    restoreMode: Binding.RestoreNone
                }

                background: ContinuousRect {
                    radius: 8
                    color: row.highlighted ? Tok.accentButton : "transparent"
                }
                contentItem: rowContent

                // The label line, apart from `contentItem` so that its parts have ids.
                Item {
                    id: rowContent

                    IconView {
                        id: rowIcon
                        anchors.verticalCenter: parent.verticalCenter
                        icon: row.iconName
                        size: 18
                        color: row.highlighted ? "white" : Tok.t1
                    }
                    Text {
                        id: rowLabel
                        x: rowIcon.width + Metrics.space.group
                        width: Math.max(0, rowSub.x - (rowSub.visible ? Metrics.space.group : 0) - x)
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.highlighted ? "white" : Tok.t1
                        font: ComponentRules.font(false, 13.5 * Environment.uiScale, Font.Normal)
                        Accessible.ignored: true
                    }
                    Text {
                        id: rowSub
                        // Never more than half the row, so a long label keeps its start.
                        x: parent.width - rowKeys.slot - (rowKeys.visible ? 10 : 0) - width
                        width: Math.min(implicitWidth, parent.width / 2)
                        visible: text.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.sub
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.highlighted ? "white" : Tok.t3
                        Styled.textStyle: Type.Meta
                        Accessible.ignored: true
                    }
                    Text {
                        id: rowKeys

                        // At least 44 wide, the keys at its trailing end.
                        readonly property real slot: visible ? Math.max(44, implicitWidth) : 0

                        x: parent.width - implicitWidth
                        visible: text.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.keys
                        textFormat: Text.PlainText
                        color: row.highlighted ? "white" : Tok.t3
                        Styled.textStyle: Type.Mono
                        Accessible.ignored: true
                    }
                }
            }
        }

        Item {
            id: footer
            y: header.height + list.height
            width: parent.width
            height: 30

            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: Metrics.space.block

                Repeater {
                    model: [qsTr("\u2191\u2193 navigate"), qsTr("\u21B5 run")]

                    Text {
                        required property string modelData

                        text: modelData
                        textFormat: Text.PlainText
                        color: Tok.t3
                        Styled.textStyle: Type.Footnote
                        Accessible.ignored: true
                    }
                }
            }
            Hairline {
                edge: Qt.TopEdge
                color: Tok.border
            }
        }
    }
}
