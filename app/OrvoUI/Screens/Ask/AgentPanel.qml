pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// The Ask screen's agent mode: the top bar with the approval mode, the
// folders and files the agent may read and "New"; the conversation of
// turns (or, before the first, the intro with its sample goals) and the
// approval card of the step the agent waits on; the goal line with Send or
// Stop. Everything it changes goes through the session, via its model; the
// draft and the open popover are its own. The list follows a new step and
// a new or settled approval (to the card while one waits), never an answer
// alone. `chooserScript`, when set, stands in for the file and folder
// dialogs: called with false for files and true for a folder, it returns
// the chosen URLs, where none is a cancel.
Item {
    id: root

    property bool showAccess: false
    property var chooserScript: null
    property bool followArmed: false
    // The Ask screen's.
    required property AgentPanelModel presenter
    readonly property AgentPanelModel panel: root.presenter
    readonly property alias field: field
    readonly property alias list: list
    readonly property real contentWidth: Math.max(Math.min(root.width - 56, Metrics.dim.readingWidth), 0)

    function send() {
        const kept = field.text;
        field.clear();
        root.presenter.start(kept);
    }
    function chooseFiles() {
        if (root.chooserScript) {
            const urls = root.chooserScript(false);
            if (urls && urls.length > 0)
                root.presenter.addChosen(urls);
            return;
        }
        fileDialog.open();
    }
    function chooseFolderHere() {
        if (root.chooserScript) {
            const urls = root.chooserScript(true);
            if (urls && urls.length > 0)
                root.presenter.addChosen(urls);
            return;
        }
        folderDialog.open();
    }
    // The approval card while one waits, else the last turn, aligned to
    // the bottom of the visible area. Armed by a change the list follows and
    // kept while the content grows from it, so the new rows are laid out
    // first; the next change of the session that is not followed (an
    // answer), or the user scrolling, disarms it.
    function follow() {
        const target = approval.visible ? approval
                                        : (turnsRepeater.count > 0 ? turnsRepeater.itemAt(turnsRepeater.count - 1) : null);
        if (!target)
            return;
        const bottom = target.mapToItem(content, 0, target.height).y + content.y + 22;
        const wanted = Math.max(0, Math.min(bottom - list.height, list.contentHeight - list.height));
        if (Math.abs(wanted - list.contentY) < 0.5 && !scrolling.running)
            return;
        scrolling.stop();
        if (Environment.staticMotion || Environment.reduceMotion) {
            list.contentY = wanted;
            return;
        }
        scrolling.glide(list.contentY, wanted);
    }
    objectName: AccessibilityID.agentPanel
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Agent")

    Connections {
        target: root.presenter
        function onChanged() {
            root.followArmed = false;
        }
        function onFollowRequested() {
            root.followArmed = true;
            root.follow();
        }
        function onFolderDialogNeeded() {
            root.chooseFolderHere();
        }
    }
    ScrollGlide {
        id: scrolling
        flickable: list
        duration: Metrics.motion.slowDuration
        easing.type: Easing.OutQuad
    }
    FileDialog {
        id: fileDialog
        title: qsTr("Files the agent may read")
        fileMode: FileDialog.OpenFiles
        acceptLabel: qsTr("Allow")
        onAccepted: root.presenter.addChosen(fileDialog.selectedFiles)
    }
    FolderDialog {
        id: folderDialog
        title: qsTr("A folder the agent may read")
        acceptLabel: qsTr("Allow")
        onAccepted: root.presenter.addChosen([folderDialog.selectedFolder])
    }

    // Top bar.
    Item {
        id: topBar
        width: root.width
        height: 44

        Hairline {
            edge: Qt.BottomEdge
            color: Tok.border
        }
        Row {
            x: Metrics.space.l
            anchors.verticalCenter: parent.verticalCenter
            spacing: Metrics.space.group

            // The approval mode.
            ContinuousRect {
                id: modePicker
                anchors.verticalCenter: parent.verticalCenter
                width: modes.implicitWidth + modes.x * 2
                height: modes.implicitHeight + modes.y * 2
                radius: height / 2
                color: Tok.fill

                HoverHandler {
                    id: modeHover
                }
                ToolTip.visible: modeHover.hovered
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: root.presenter.modeHelp

                Row {
                    id: modes
                    x: Metrics.space.xxs
                    y: Metrics.space.xxs
                    spacing: Metrics.space.xxs

                    Repeater {
                        model: root.presenter.modes

                        T.RadioButton {
                            id: segment
                            required property agentModeFace modelData
                            readonly property bool current: root.presenter.mode === modelData.rawValue
                            objectName: AccessibilityID.agentMode(modelData.rawValue)
                            implicitWidth: contentItem.implicitWidth + Metrics.space.group * 2
                            implicitHeight: 22
                            focusPolicy: Qt.TabFocus
                            autoExclusive: false
                            onClicked: root.presenter.setMode(modelData.rawValue)
                            Keys.onReturnPressed: root.presenter.setMode(modelData.rawValue)
                            Keys.onEnterPressed: root.presenter.setMode(modelData.rawValue)
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData.label
                            Accessible.description: root.presenter.modeHelp
                            Accessible.onPressAction: root.presenter.setMode(modelData.rawValue)
                            Accessible.onToggleAction: root.presenter.setMode(modelData.rawValue)

                            HeldCheck { control: segment; value: segment.current }

                            contentItem: Text {
                                text: segment.modelData.label
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font: ComponentRules.font(false, Type.font(Type.Secondary, 1).pixelSize, Font.DemiBold)
                                color: segment.current ? Tok.t1 : Tok.t2
                                Accessible.ignored: true
                            }
                            background: Rectangle {
                                radius: height / 2
                                color: segment.current ? Tok.win : "transparent"
                                border.width: segment.current ? 0.5 : 0
                                border.color: Qt.rgba(0, 0, 0, 0.08)

                                FocusRing {
                                    anchors.fill: parent
                                    radius: height / 2
                                    visible: segment.visualFocus
                                }
                            }
                        }
                    }
                }
            }

            // The folders and files the agent may read.
            ToolbarPopover {
                id: access
                objectName: AccessibilityID.agentAccess
                anchors.verticalCenter: parent.verticalCenter
                bordered: false
                popoverWidth: 312
                isPresented: root.showAccess
                onPresentedChangeRequested: (presented) => root.showAccess = presented
                implicitHeight: Metrics.dim.smallControl
                Accessible.name: root.presenter.accessText
                Accessible.description: qsTr("Folders and files the agent may read")
                ToolTip.visible: hovered && !root.showAccess
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: qsTr("Folders and files the agent may read")
                background: Item {
                    FocusRing {
                        anchors.fill: parent
                        radius: height / 2
                        visible: access.visualFocus
                    }
                }
                label: Rectangle {
                    readonly property bool some: root.presenter.roots.length > 0
                    implicitWidth: accessLabel.implicitWidth + 18
                    implicitHeight: Metrics.dim.smallControl
                    radius: height / 2
                    color: some ? Tok.accentSoft : Tok.fill

                    Row {
                        id: accessLabel
                        anchors.centerIn: parent
                        spacing: Metrics.space.tight

                        IconView {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "folder_open"
                            size: 14
                            color: root.presenter.roots.length > 0 ? Tok.accentText : Tok.t2
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.presenter.accessText
                            textFormat: Text.PlainText
                            font: Type.font(Type.Caption, 1)
                            color: root.presenter.roots.length > 0 ? Tok.accentText : Tok.t2
                        }
                    }
                }

                Column {
                    x: Metrics.space.s
                    width: parent.width - Metrics.space.s * 2
                    topPadding: Metrics.space.s
                    bottomPadding: Metrics.space.s
                    spacing: Metrics.space.group

                    Text {
                        text: qsTr("The agent can read")
                        textFormat: Text.PlainText
                        Styled.textStyle: Type.BodyStrong
                        color: Tok.t1
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        visible: root.presenter.roots.length === 0
                        width: parent.width
                        text: qsTr("Nothing yet. Add a folder or a file and the agent can list, search and read it. Text it reads is sent redacted, never the file itself.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        Styled.textStyle: Type.Secondary
                        color: Tok.t2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Repeater {
                        model: root.presenter.roots

                        Item {
                            id: rootRow
                            required property agentRootFace modelData
                            width: parent ? parent.width : 0
                            implicitHeight: 22

                            HoverHandler {
                                id: rowHover
                            }
                            ToolTip.visible: rowHover.hovered
                            ToolTip.delay: ComponentRules.tooltipDelay
                            ToolTip.text: rootRow.modelData.path

                            IconView {
                                id: kind
                                anchors.verticalCenter: parent.verticalCenter
                                icon: rootRow.modelData.isDirectory ? "folder" : "description"
                                size: 14
                                color: Tok.t2
                            }
                            Text {
                                anchors.left: kind.right
                                anchors.leftMargin: Metrics.space.s
                                anchors.right: remove.left
                                anchors.rightMargin: Metrics.space.m
                                anchors.verticalCenter: parent.verticalCenter
                                text: rootRow.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                Styled.textStyle: Type.Control
                                color: Tok.t1
                                Accessible.role: Accessible.StaticText
                                Accessible.name: rootRow.modelData.path
                            }
                            IconButton {
                                id: remove
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: "close"
                                size: 13
                                color: Tok.t2
                                help: qsTr("Remove access")
                                frame: 22
                                Accessible.name: qsTr("Remove access to %1").arg(rootRow.modelData.name)
                                onActivated: root.presenter.removeRoot(rootRow.modelData.path)
                            }
                        }
                    }
                    PopoverDivider {}
                    Row {
                        spacing: Metrics.space.xs

                        ToolbarTextButton {
                            objectName: AccessibilityID.agentAddFolder
                            iconName: "create_new_folder"
                            iconColor: Tok.t1
                            title: qsTr("Add folder…")
                            fontSize: Type.size(Type.Control)
                            onActivated: root.presenter.pickFolders()
                        }
                        ToolbarTextButton {
                            iconName: "description"
                            iconColor: Tok.t1
                            title: qsTr("Add file…")
                            fontSize: Type.size(Type.Control)
                            onActivated: root.chooseFiles()
                        }
                    }
                }
            }
        }
        ToolbarTextButton {
            objectName: AccessibilityID.agentNew
            anchors.right: parent.right
            anchors.rightMargin: Metrics.space.l
            anchors.verticalCenter: parent.verticalCenter
            visible: root.presenter.showsNew
            iconName: "edit_square"
            iconColor: Tok.t1
            title: qsTr("New")
            fontSize: Type.size(Type.Control)
            onActivated: root.presenter.newConversation()
        }
    }

    // The conversation.
    Flickable {
        id: list
        anchors.top: topBar.bottom
        anchors.bottom: composerArea.top
        width: root.width
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight + 44
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onContentHeightChanged: {
            if (root.followArmed)
                root.follow();
        }
        onMovementStarted: root.followArmed = false

        Column {
            id: content
            x: 28
            y: 22
            width: root.contentWidth
            spacing: 20

            // Before the first goal.
            Column {
                id: intro
                visible: root.presenter.showsIntro
                width: content.width
                topPadding: 36
                bottomPadding: 36
                spacing: Metrics.space.block

                IconTile {
                    anchors.horizontalCenter: parent.horizontalCenter
                    icon: "auto_awesome"
                }
                Text {
                    width: intro.width
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Give the agent a goal")
                    textFormat: Text.PlainText
                    Styled.textStyle: Type.Title
                    color: Tok.t1
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(intro.width, 440)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("It searches your meetings and reads the files you allow, step by step. You approve what it touches; every answer cites its sources.")
                    textFormat: Text.PlainText
                    Styled.textStyle: Type.Body
                    color: Tok.t2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Column {
                    id: goals
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(intro.width, 440)
                    spacing: Metrics.space.s

                    Repeater {
                        model: root.presenter.sampleGoals

                        T.AbstractButton {
                            id: goal
                            required property string modelData
                            width: goals.width
                            implicitHeight: contentItem.implicitHeight + 18
                            focusPolicy: Qt.TabFocus
                            hoverEnabled: true
                            text: modelData
                            onClicked: root.presenter.start(goal.modelData)
                            Keys.onReturnPressed: root.presenter.start(goal.modelData)
                            Keys.onEnterPressed: root.presenter.start(goal.modelData)
                            Accessible.role: Accessible.Button
                            Accessible.name: goal.modelData
                            Accessible.onPressAction: root.presenter.start(goal.modelData)

                            contentItem: Text {
                                leftPadding: Metrics.space.m
                                rightPadding: Metrics.space.m
                                text: goal.modelData
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                verticalAlignment: Text.AlignVCenter
                                Styled.textStyle: Type.Body
                                color: Tok.t1
                                Accessible.ignored: true
                            }
                            background: Card {
                                radius: Metrics.radius.popover
                                fill: goal.hovered ? Tok.hover : Tok.surface
                                border: Tok.border

                                FocusRing {
                                    anchors.fill: parent
                                    radius: Metrics.radius.popover
                                    visible: goal.visualFocus
                                }
                            }
                        }
                    }
                }
            }
            Repeater {
                id: turnsRepeater
                model: root.presenter.turns

                AgentTurnView {
                    width: content.width
                    panel: root.presenter
                }
            }
            ApprovalCard {
                id: approval
                visible: root.presenter.hasPending
                width: content.width
                summary: root.presenter.pendingSummary
                sendsText: root.presenter.pendingSendsText
                alwaysAsk: root.presenter.pendingAlwaysAsk
                escapeDenies: !root.showAccess
                onAllowed: root.presenter.allow()
                onDenied: root.presenter.deny()
            }
        }
    }

    // The goal line.
    Item {
        id: composerArea
        anchors.bottom: parent.bottom
        width: root.width
        height: composer.y + composer.height + Metrics.space.l

        Rectangle {
            id: composer
            x: 28
            y: Metrics.space.group
            width: root.contentWidth
            height: Math.max(field.implicitHeight, action.height) + Metrics.space.s * 2
            radius: Metrics.radius.card
            color: Tok.surface
            border.color: Tok.controlEdge
            border.width: Metrics.dim.hairline

            FieldPlaceholder {
                target: field
                anchors.left: field.left
                anchors.right: field.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Give the agent a goal…")
                elide: Text.ElideRight
                font: field.font
            }
            TextField {
                id: field
                objectName: AccessibilityID.agentField
                anchors.left: parent.left
                anchors.leftMargin: Metrics.space.group
                anchors.right: action.left
                anchors.rightMargin: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                padding: 0
                leftPadding: 0
                rightPadding: 0
                background: null
                placeholderText: ""
                font: ComponentRules.font(false, Type.size(Type.Body), Font.Normal)
                color: Tok.t1
                selectionColor: Tok.accentSoft
                selectedTextColor: Tok.t1
                enabled: !root.presenter.running
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTr("Agent goal")
                onAccepted: root.send()
            }
            Item {
                id: action
                anchors.right: parent.right
                anchors.rightMargin: Metrics.space.group
                anchors.verticalCenter: parent.verticalCenter
                width: Metrics.dim.compactControl
                height: width

                T.AbstractButton {
                    id: stopButton
                    objectName: AccessibilityID.agentStop
                    anchors.fill: parent
                    visible: root.presenter.running
                    focusPolicy: Qt.TabFocus
                    hoverEnabled: true
                    onClicked: root.presenter.stop()
                    Keys.onReturnPressed: root.presenter.stop()
                    Keys.onEnterPressed: root.presenter.stop()
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Stop")
                    Accessible.onPressAction: root.presenter.stop()
                    ToolTip.visible: hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: qsTr("Stop")

                    background: Rectangle {
                        radius: width / 2
                        color: Tok.dangerFill
                    }
                    contentItem: Item {
                        IconView {
                            anchors.centerIn: parent
                            icon: "stop"
                            size: 15
                            color: "white"
                        }
                    }
                    FocusRing {
                        anchors.fill: parent
                        radius: width / 2
                        visible: stopButton.visualFocus
                    }
                }
                SendButton {
                    objectName: AccessibilityID.agentSend
                    anchors.fill: parent
                    visible: !root.presenter.running
                    enabled: root.presenter.sendable(field.text)
                    onActivated: root.send()
                }
            }
        }
    }
}
