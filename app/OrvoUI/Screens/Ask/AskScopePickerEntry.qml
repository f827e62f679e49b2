pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// One line of the scope picker: the "All meetings" row, a meeting (indented
// under its section), or a section's header with its count and, for a
// workspace with meetings, the ask-all button. Rows and the button choose
// with a click or Space; the header itself is not clickable. Only the part
// of its kind is made, so no hidden twin carries a name.
Item {
    id: entry

    required property int index
    required property askScopeRowFace modelData
    signal chosen(string kind, string id)

    readonly property string kind: modelData.kind
    readonly property bool isHeader: kind === "header"
    readonly property bool isAll: kind === "all"
    readonly property bool marked: modelData.marked
    readonly property string title: modelData.title
    // The row button, or a header's ask-all button; null for a header
    // without one.
    property Item button: null

    // Focus for the keyboard path.
    function takeFocus() {
        if (entry.button)
            entry.button.forceActiveFocus();
    }

    implicitHeight: childrenRect.height

    MadeWhile {
        when: !entry.isHeader
        delegate: T.AbstractButton {
            id: row
            objectName: entry.isAll ? AccessibilityID.askScopeAll
                                    : AccessibilityID.askScopeMeeting(entry.modelData.id)
            width: entry.width
            height: entry.modelData.subtitle.length > 0 ? 40 : 32
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: entry.title
            Accessible.description: entry.marked ? qsTr("Selected")
                                    : entry.modelData.aiOff ? qsTr("AI off") : ""
            Accessible.selected: entry.marked
            // Qt 6.4 runs no press action of a button: it takes a click's path.
            Accessible.onPressAction: if (row.enabled) row.clicked()
            Component.onCompleted: entry.button = row
            onClicked: entry.chosen(entry.kind, entry.modelData.id)

            background: FocusedFill {
                radius: Metrics.radius.control
                color: entry.marked ? Tok.accentSoft : row.hovered ? Tok.fill : "transparent"
                focused: row.visualFocus
            }
            // Children, not the deferred contentItem: the parts have ids.
            Row {
                id: leading
                x: entry.isAll ? 8 : 30
                anchors.verticalCenter: parent.verticalCenter
                spacing: Metrics.space.s

                Item {
                    visible: entry.isAll
                    width: 18
                    height: width
                    anchors.verticalCenter: parent.verticalCenter
                    IconView {
                        anchors.centerIn: parent
                        icon: "history"
                        size: 15
                        color: Tok.t2
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, row.width - leading.x - marks.width - Metrics.space.s
                                    - Metrics.space.snug - (entry.isAll ? 26 : 0))
                    spacing: 1

                    Text {
                        width: parent.width
                        text: entry.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tok.t1
                        Styled.textStyle: Type.Body
                    }
                    Text {
                        visible: entry.modelData.subtitle.length > 0
                        width: parent.width
                        text: entry.modelData.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tok.t3
                        Styled.textStyle: Type.Footnote
                    }
                }
            }
            Row {
                id: marks
                anchors.right: parent.right
                anchors.rightMargin: Metrics.space.s
                anchors.verticalCenter: parent.verticalCenter
                spacing: Metrics.space.snug

                IconView {
                    visible: entry.modelData.aiOff
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "lock"
                    size: 12
                    color: Tok.localText
                    HoverHandler {
                        id: lockHover
                    }
                    ToolTip.visible: lockHover.hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: qsTr("AI is off for this meeting")
                }
                IconView {
                    visible: entry.marked
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "check"
                    size: 14
                    color: Tok.accentText
                }
            }
        }
    }

    MadeWhile {
        when: entry.isHeader
        delegate: Item {
            id: header

            readonly property bool offersAll: entry.modelData.askAll

            width: entry.width
            height: Metrics.space.m + (header.offersAll ? 22 : headerName.implicitHeight) + Metrics.space.xs
            Accessible.role: Accessible.Heading
            Accessible.name: entry.title

            Row {
                x: Metrics.space.s
                y: Metrics.space.m
                height: header.height - (Metrics.space.m + Metrics.space.xs)
                spacing: Metrics.space.s

                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: entry.modelData.workspace ? "folder" : "inbox"
                    size: 14
                    color: Tok.t3
                }
                Text {
                    id: headerName
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, header.width - Metrics.space.s * 2 - 14
                                    - Metrics.space.s * 3 - countText.width - (header.offersAll ? 90 : 0))
                    text: entry.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Tok.t2
                    Styled.textStyle: Type.Caption
                }
                Text {
                    id: countText
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(entry.modelData.count)
                    textFormat: Text.PlainText
                    color: Tok.t3
                    Styled.textStyle: Type.Caption
                    font.family: Fonts.mono
                }
            }
            MadeWhile {
                when: header.offersAll
                delegate: T.AbstractButton {
                    id: askAll
                    objectName: AccessibilityID.askScopeWorkspace(entry.modelData.id)
                    x: header.width - Metrics.space.s - width
                    y: Metrics.space.m
                    width: askAllText.implicitWidth + Metrics.space.s * 2
                    height: 22
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Ask across %1").arg(entry.title)
                    Accessible.description: entry.marked ? qsTr("Selected") : ""
                    Accessible.selected: entry.marked
                    Accessible.onPressAction: if (askAll.enabled) askAll.clicked()
                    ToolTip.visible: askAll.hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: qsTr("Ask across every meeting in %1 that has AI on").arg(entry.title)
                    Component.onCompleted: entry.button = askAll
                    onClicked: entry.chosen("header", entry.modelData.id)

                    // The label's text, for tests and the spoken value.
                    readonly property string label: askAllText.text

                    background: FocusedFill {
                        radius: height / 2
                        color: entry.marked ? Tok.accentSoft : Tok.fill
                        focused: askAll.visualFocus
                    }
                    Text {
                        id: askAllText
                        anchors.centerIn: parent
                        text: entry.marked ? qsTr("Asking all") : qsTr("Ask all")
                        textFormat: Text.PlainText
                        color: entry.marked ? Tok.accentText : Tok.t2
                        Styled.textStyle: Type.Caption
                    }
                }
            }
        }
    }
}
