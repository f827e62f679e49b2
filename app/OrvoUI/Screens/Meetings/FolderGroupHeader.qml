import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// The header of one workspace group of the grouped library: disclosure,
// workspace icon, name and count, 32 high on the window's background with a
// hairline under it. A click, Space or Return toggles the group (the screen
// keeps which are collapsed); a dragged meeting hovering it tints it, and a
// drop moves every dropped meeting into its workspace (out of any for
// Unfiled), collapsed or not.
T.AbstractButton {
    id: root

    // "unfiled" or the workspace id: the group's key.
    required property string groupKey
    // "" for Unfiled.
    required property string folderID
    required property string name
    required property int count
    required property bool expanded
    // The screen's, which files the meetings dropped here.
    required property FolderLookup folders
    signal toggle()

    readonly property bool targeted: drop.hovered
    readonly property string spokenName: name + ", " + count + (count === 1 ? " meeting"
                                                                           : " meetings")
    readonly property alias drop: drop
    // The ring shows the keyboard's focus, however it came here: the list's
    // arrows move it without a Tab, and a closing menu hands it back. A
    // click that focused it shows none.
    readonly property bool showsFocus: root.activeFocus && root.focusReason !== Qt.MouseFocusReason
    // The room the ring leaves at the trailing end, where the list's scroll
    // bar lies over the header.
    property real ringTrailing: 0

    objectName: AccessibilityID.meetingsGroup(groupKey)
    implicitHeight: 32
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: root.toggle()
    Keys.onReturnPressed: root.toggle()
    Keys.onEnterPressed: root.toggle()
    Accessible.role: Accessible.Button
    Accessible.name: spokenName
    Accessible.description: expanded ? "Expanded" : "Collapsed"
    Accessible.onPressAction: root.toggle()
    ToolTip.visible: hovered && !drop.hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: (expanded ? "Collapse " : "Expand ") + name

    background: Rectangle {
        color: root.targeted ? Tok.sel : Tok.win

        Hairline {
            edge: Qt.BottomEdge
            color: Tok.border
        }
        // Within the header: the list clips its sides and the row under
        // it would cover a ring drawn outside.
        FocusRing {
            anchors.fill: parent
            anchors.rightMargin: root.ringTrailing
            inside: true
            visible: root.showsFocus
        }
    }
    contentItem: content

    // The label, apart from `contentItem` so that its parts have ids.
    Item {
        id: content

        Row {
            id: labelRow
            x: WindowLayout.context.padX
            width: parent.width - WindowLayout.context.padX * 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: Metrics.space.snug

            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "chevron_right"
                size: 12
                color: Tok.t3
                rotation: root.expanded ? 90 : 0
            }
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: root.folderID === "" ? "inbox" : "folder"
                size: 14
                color: root.targeted ? Tok.accent : Tok.t2
            }
            Text {
                id: nameText
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - 12 - 14 - labelRow.spacing * 3 - countText.width)
                text: root.name
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.BodyEmphasis
                Accessible.ignored: true
            }
            Text {
                id: countText
                anchors.verticalCenter: parent.verticalCenter
                text: String(root.count)
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Footnote
                Accessible.ignored: true
            }
        }
    }

    MoveDrop {
        id: drop

        property bool hovered: false

        anchors.fill: parent
        accepts: true
        onTargeted: on => drop.hovered = on
        onPerform: texts => {
            for (const text of texts)
                root.folders.dropMeetingInto(root.folderID, text);
        }
    }
}
