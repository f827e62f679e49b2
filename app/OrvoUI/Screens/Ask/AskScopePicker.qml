pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// What the next question on the Ask screen covers: a search line over
// "All meetings", each workspace with its meetings and an ask-all button,
// and the unfiled meetings; a meeting with AI off carries a lock and stays
// choosable. The presenting popover owns whether it is open: every choice
// asks to close through `presentedChangeRequested(false)`. Each showing
// starts with an empty search and the focus in its field. The screen hands
// it its choices, which the picker keeps active while it is presented.
//
//     AskScopePicker {
//         choices: screenModel.scopeChoices
//         isPresented: composer.scopePickerOpen
//         onPresentedChangeRequested: (presented) => composer.scopePickerOpen = presented
//     }
FocusScope {
    id: root

    required property AskScopeChoices choices
    property bool isPresented: true
    signal presentedChangeRequested(bool presented)

    readonly property alias searchField: field
    readonly property alias list: list

    function start() {
        root.choices.query = "";
        field.forceActiveFocus();
    }
    function choose(kind: string, id: string) {
        if (kind === "all")
            root.choices.chooseAll();
        else if (kind === "header")
            root.choices.chooseWorkspace(id);
        else
            root.choices.chooseMeeting(id);
        root.presentedChangeRequested(false);
    }

    objectName: AccessibilityID.askScopePicker
    // How far the list's rows stand in from its edges, all round.
    readonly property real listInset: Metrics.space.snug
    implicitWidth: 340
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Ask about")
    Component.onCompleted: if (root.isPresented && root.visible) root.start()
    onIsPresentedChanged: if (root.isPresented) root.start()
    Keys.onEscapePressed: root.presentedChangeRequested(false)

    Binding {
        // Closed, the picker builds no rows: one for each meeting of the
        // library made every Ask screen slow to show.
        target: root.choices
        property: "active"
        value: root.isPresented
    }

    Rectangle {
        anchors.fill: parent
        color: Tok.pop
    }

    Column {
        id: column
        width: root.width

        // The search line.
        Item {
            width: column.width
            height: 40

            IconView {
                id: magnifier
                x: Metrics.space.block
                anchors.verticalCenter: parent.verticalCenter
                icon: "search"
                size: 15
                color: Tok.t3
            }
            TextInput {
                id: field
                objectName: AccessibilityID.askScopeSearch
                anchors.left: magnifier.right
                anchors.leftMargin: Metrics.space.s
                anchors.right: clear.visible ? clear.left : parent.right
                anchors.rightMargin: clear.visible ? Metrics.space.s : Metrics.space.block
                anchors.verticalCenter: parent.verticalCenter
                text: root.choices.query
                onTextEdited: root.choices.query = field.text
                clip: true
                activeFocusOnTab: true
                selectByMouse: true
                color: Tok.t1
                selectionColor: Tok.sel
                selectedTextColor: Tok.t1
                Styled.textStyle: Type.Body
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTr("Find a meeting or workspace")
                // No submit: Return chooses nothing.
                Keys.onReturnPressed: event => event.accepted = true
                Keys.onDownPressed: list.focusFirst()

                FieldPlaceholder {
                    target: field
                    anchors.fill: parent
                    text: qsTr("Find a meeting or workspace")
                    elide: Text.ElideRight
                    Styled.textStyle: Type.Body
                    verticalAlignment: Text.AlignVCenter
                }
            }
            T.AbstractButton {
                id: clear
                objectName: AccessibilityID.askScopeClear
                // Any text, spaces included: they hide every row just the same.
                visible: root.choices.query.length > 0
                x: parent.width - Metrics.space.block - width
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 20
                implicitHeight: implicitWidth
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Clear search")
                // Qt 6.4 runs no press action of a button: it takes a click's path.
                Accessible.onPressAction: if (clear.enabled) clear.clicked()
                onClicked: {
                    root.choices.query = "";
                    field.forceActiveFocus();
                }
                contentItem: Item {
                    IconView {
                        anchors.centerIn: parent
                        icon: "cancel"
                        size: 14
                        color: Tok.t3
                    }
                }
                background: FocusRing {
                    radius: Metrics.radius.popover
                    visible: clear.visualFocus
                }
            }
        }
        HSeparator {
            width: column.width
        }
        ListView {
            id: list
            // The view's unseen highlight takes its row's width at once:
            // grown at its resize speed, it drew frames long after showing.
            highlightResizeDuration: 0

            function focusFirst() {
                if (list.count === 0)
                    return;
                list.positionViewAtBeginning();
                const first = list.itemAtIndex(0) as AskScopePickerEntry;
                if (first)
                    first.takeFocus();
            }

            width: column.width
            height: count > 0 ? Math.min(380, contentHeight + topMargin + bottomMargin) : 0
            topMargin: root.listInset
            bottomMargin: root.listInset
            leftMargin: root.listInset
            rightMargin: root.listInset
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Enough rows made ahead that Tab finds the next one.
            cacheBuffer: 400
            model: root.choices.rows
            ScrollBar.vertical: ScrollBar {}
            delegate: AskScopePickerEntry {
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                onChosen: (kind, id) => root.choose(kind, id)
                onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(index, ListView.Contain)
            }
        }
        Text {
            objectName: AccessibilityID.askScopeEmpty
            visible: root.choices.emptyText.length > 0
            width: column.width
            topPadding: 28
            bottomPadding: 28
            text: root.choices.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Tok.t3
            Styled.textStyle: Type.Secondary
        }
    }
}
