pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// The head of a speaker's turn: avatar, name (a rename button when
// renameable), where the voice was heard, and state notes. While the
// speaker is still being identified it shows a dashed circle instead, and
// never the rename button.
Row {
    id: root

    // {id, name, initials, slot}.
    required property var person
    required property string name
    property bool unnamed: false
    property bool speaking: false
    property bool renameable: false
    required property real avatarSize
    property var hint: null
    property bool pending: false
    // The popover the name opens is open: the name's help waits, so that it
    // never stands over the popover.
    property bool popoverOpen: false
    signal action()
    readonly property alias renameButton: renameButton
    readonly property bool offersRename: renameable && !pending
    readonly property color capsuleFill: Tok.fill
    // The widest a name stands before it is cut short.
    readonly property real nameMaxWidth: 400

    spacing: Metrics.space.s
    Accessible.role: Accessible.StaticText
    Accessible.name: spokenName()

    // The visible parts, read as one.
    function spokenName(): string {
        let spoken = pending ? qsTr("Identifying speaker…") : name;
        if (!pending && hint !== null)
            spoken += ", " + hint;
        if (!pending && unnamed)
            spoken += ", " + qsTr("unknown voice");
        if (speaking)
            spoken += ", " + qsTr("speaking…");
        return spoken;
    }

    // The parts of a speaker still being identified are made only while it
    // is: most headers never are, and the circle is painted by script.
    MadeWhile {
        when: root.pending

        Canvas {
            id: dashedCircle
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            width: root.avatarSize
            height: root.avatarSize
            Accessible.ignored: true
            onPaint: {
                const context = getContext("2d");
                context.reset();
                context.strokeStyle = Tok.t3;
                context.lineWidth = 1;
                context.setLineDash([2, 2]);
                context.beginPath();
                context.arc(width / 2, height / 2, width / 2 - 0.5, 0, 2 * Math.PI);
                context.stroke();
            }
            Connections {
                target: Tok
                function onChanged() { dashedCircle.requestPaint(); }
            }
        }
    }
    MadeWhile {
        when: root.pending

        Text {
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            text: qsTr("Identifying speaker…")
            textFormat: Text.PlainText
            font: ComponentRules.font(false, Type.size(Type.Control), Font.Medium, true)
            color: Tok.t3
            Accessible.ignored: true
        }
    }
    SpeakerAvatar {
        visible: !root.pending
        anchors.verticalCenter: parent.verticalCenter
        initials: root.person.initials
        slot: root.person.slot
        size: root.avatarSize
    }
    Item {
        id: renameButton
        visible: !root.pending && root.offersRename
        anchors.verticalCenter: parent.verticalCenter
        // Drawn 4 points towards the leading side.
        implicitWidth: renameRow.implicitWidth + 12 - 4
        implicitHeight: renameRow.implicitHeight + 4
        activeFocusOnTab: visible
        Accessible.role: Accessible.Button
        Accessible.name: root.name
        Accessible.description: qsTr("Rename, merge or assign speaker")
        Accessible.onPressAction: root.action()
        Keys.onSpacePressed: root.action()
        Keys.onReturnPressed: root.action()
        Keys.onEnterPressed: root.action()

        Row {
            id: renameRow
            x: 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.nameMaxWidth)
                text: root.name
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font: ComponentRules.font(false, Type.size(Type.BodyStrong), Font.Bold)
                color: Tok.t1
                Accessible.ignored: true
            }
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "expand_more"
                size: 14
                color: Tok.t3
            }
        }
        HoverHandler { id: renameHover }
        TapHandler { onTapped: root.action() }
        ToolTip.visible: renameHover.hovered && !root.popoverOpen
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: qsTr("Rename, merge or assign speaker")
    }
    Text {
        visible: !root.pending && !root.offersRename
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.nameMaxWidth)
        text: root.name
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font: ComponentRules.font(false, Type.size(Type.BodyStrong), Font.Bold)
        color: Tok.t1
        Accessible.ignored: true
    }
    Rectangle {
        objectName: AccessibilityID.speakerPresence(root.person.id)
        visible: !root.pending && root.hint !== null
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: hintText.implicitWidth + Metrics.space.tight * 2
        implicitHeight: hintText.implicitHeight + 2
        radius: height / 2
        color: root.capsuleFill
        Accessible.ignored: true
        Text {
            id: hintText
            anchors.centerIn: parent
            text: root.hint !== null ? root.hint : ""
            textFormat: Text.PlainText
            font: ComponentRules.font(false, Type.size(Type.Footnote), Font.Normal)
            color: Tok.t3
        }
        HoverHandler { id: hintHover }
        ToolTip.visible: hintHover.hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: qsTr("Where Orvo heard this voice: in the room is your mic, remote is the system audio (a call or a video)")
    }
    Text {
        visible: !root.pending && root.unnamed
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("unknown voice")
        textFormat: Text.PlainText
        font: ComponentRules.font(false, Type.size(Type.Footnote), Font.Normal)
        color: Tok.t3
        Accessible.ignored: true
    }
    Text {
        visible: root.speaking
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("speaking…")
        textFormat: Text.PlainText
        font: ComponentRules.font(false, Type.size(Type.Footnote), Font.Normal)
        color: Tok.t3
        Accessible.ignored: true
    }
}
