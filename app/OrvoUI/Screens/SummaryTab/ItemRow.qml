pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem
import Orvo.Screens

// One outline item on an overview card: the theme's marker, the text (the
// task with its owner and due chips for action items, a headline's first
// sentence stressed), up to four source chips, and a copy button that shows
// while the pointer is over the row or the check mark is on.
Item {
    id: root

    required property overviewItem item
    required property overviewTint tint
    required property string theme
    required property int sectionID
    property SummaryOverviewModel overview: null
    signal open(string lineID, string time, string meetingID)
    // The parts tests look at.
    readonly property alias textView: itemText
    readonly property alias ownerChip: ownerChip
    readonly property alias ownerInitial: ownerInitial
    readonly property alias dueChip: dueChip
    readonly property alias dueText: dueText
    readonly property alias sourceChips: sourceChips
    readonly property alias copyButton: copyButton

    readonly property bool hovering: hover.hovered
    readonly property bool copied: root.overview !== null
                                   && Array.from(root.overview.copied).indexOf(root.sectionID + ":" + root.item.id) >= 0
    readonly property color fg: Tok[root.tint.fg]
    readonly property color bg: Tok[root.tint.bg]
    // "check", "radio", "number", "dot" or "" for none.
    readonly property string marker: {
        if (root.theme === "decisions")
            return "check";
        if (root.theme === "actions" && root.item.kind !== "paragraph")
            return "radio";
        if (root.item.kind === "numbered")
            return "number";
        if (root.item.kind === "bullet")
            return "dot";
        return "";
    }

    function copyItem() {
        if (root.overview)
            root.overview.copy(root.sectionID, root.item.id, root.item.text);
    }

    // The row's text stands 6 below its top; the owner and due chips are
    // pills of one height with 7 at their ends.
    readonly property real insetY: 6
    readonly property real chipHeight: 22
    readonly property real chipInsetX: 7
    implicitHeight: line.implicitHeight + root.insetY * 2
    Accessible.role: Accessible.ListItem
    Accessible.name: root.item.plainText

    Rectangle {
        anchors.fill: parent
        radius: Metrics.radius.frame
        color: root.hovering ? Tok.hover : "transparent"
        Behavior on color {
            enabled: !Environment.staticMotion
            ColorAnimation { duration: Metrics.motion.fastDuration; easing.type: Easing.OutQuad }
        }
    }
    HoverHandler {
        id: hover
    }

    Row {
        id: line
        x: Metrics.space.s
        y: root.insetY
        width: root.width - Metrics.space.s * 2
        spacing: Metrics.space.group

        Item {
            id: markerBox
            visible: root.marker !== ""
            width: 20
            height: width
            Accessible.ignored: true
            IconView {
                anchors.centerIn: parent
                visible: root.marker === "check" || root.marker === "radio"
                icon: root.marker === "check" ? "check_circle" : "radio_button_unchecked"
                size: 16
                color: root.marker === "radio" ? Qt.rgba(root.fg.r, root.fg.g, root.fg.b, 0.8) : root.fg
            }
            Rectangle {
                anchors.fill: parent
                visible: root.marker === "number"
                radius: width / 2
                color: root.bg
                Text {
                    anchors.centerIn: parent
                    text: root.item.number
                    textFormat: Text.PlainText
                    font: Type.font(Type.Caption, Environment.uiScale)
                    color: root.fg
                }
            }
            Rectangle {
                anchors.centerIn: parent
                visible: root.marker === "dot"
                width: 6
                height: width
                radius: width / 2
                color: Qt.rgba(root.fg.r, root.fg.g, root.fg.b, 0.7)
            }
        }

        Column {
            id: content
            width: line.width - (markerBox.visible ? markerBox.width + line.spacing : 0)
                   - copyButton.width - line.spacing
            spacing: Metrics.space.tight

            InlineMarkdownText {
                id: itemText
                width: content.width
                markdown: root.item.actionLine ? root.item.task
                                               : (root.item.headlineFirst !== "" ? root.item.headlineRest
                                                                                 : root.item.text)
                lead: root.item.actionLine ? "" : root.item.headlineFirst
                textColor: root.item.headlineFirst !== "" && !root.item.actionLine ? Tok.t2 : Tok.t1
            }

            Row {
                visible: root.item.actionLine && (root.item.owner !== "" || root.item.due !== "")
                spacing: Metrics.space.snug
                Rectangle {
                    id: ownerChip
                    visible: root.item.owner !== ""
                    height: root.chipHeight
                    width: ownerRow.implicitWidth + root.chipInsetX * 2
                    radius: height / 2
                    color: Tok.fill
                    Row {
                        id: ownerRow
                        anchors.centerIn: parent
                        spacing: Metrics.space.tight
                        Rectangle {
                            width: 16
                            height: width
                            radius: width / 2
                            color: root.bg
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                id: ownerInitial
                                anchors.centerIn: parent
                                text: root.item.ownerInitial
                                textFormat: Text.PlainText
                                font: Type.font(Type.Caption, Environment.uiScale)
                                color: root.fg
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.item.owner
                            textFormat: Text.PlainText
                            font: Type.font(Type.Label, Environment.uiScale)
                            color: Tok.t1
                        }
                    }
                }
                Rectangle {
                    id: dueChip
                    visible: root.item.due !== ""
                    height: root.chipHeight
                    width: dueRow.implicitWidth + root.chipInsetX * 2
                    radius: height / 2
                    color: Tok.warnSoft
                    Row {
                        id: dueRow
                        anchors.centerIn: parent
                        spacing: Metrics.space.xs
                        IconView {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "schedule"
                            size: 12
                            color: Tok.warnText
                        }
                        Text {
                            id: dueText
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.item.due
                            textFormat: Text.PlainText
                            font: Type.font(Type.Label, Environment.uiScale)
                            color: Tok.warnText
                        }
                    }
                }
            }

            FlowRow {
                id: sourceChips
                visible: root.item.chips.length > 0
                width: content.width
                spacing: Metrics.space.tight
                lineSpacing: Metrics.space.xs
                Repeater {
                    model: root.item.chips
                    SummaryOverviewSourceChip {
                        id: sourceChip
                        required property overviewChip modelData
                        time: sourceChip.modelData.time
                        onAction: root.open(sourceChip.modelData.lineID, sourceChip.modelData.time,
                                            sourceChip.modelData.meetingID)
                    }
                }
            }
        }

        Item {
            id: copyButton
            width: 24
            height: width
            opacity: root.hovering || root.copied || activeFocus ? 1 : 0
            activeFocusOnTab: true
            Behavior on opacity {
                enabled: !Environment.staticMotion
                NumberAnimation { duration: Metrics.motion.fastDuration; easing.type: Easing.OutQuad }
            }
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Copy this item")
            Accessible.onPressAction: root.copyItem()
            Keys.onSpacePressed: root.copyItem()
            Keys.onReturnPressed: root.copyItem()
            Keys.onEnterPressed: root.copyItem()
            ToolTip.visible: copyHover.hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: qsTr("Copy")
            IconView {
                anchors.centerIn: parent
                icon: root.copied ? "check" : "content_copy"
                size: 14
                scale: root.copied ? 1.2 : 1
                color: root.copied ? Tok.localText : Tok.t3
            }
            FocusRing {
                anchors.fill: parent
                radius: Metrics.radius.control
                visible: copyButton.activeFocus
            }
            HoverHandler {
                id: copyHover
            }
            TapHandler {
                onTapped: root.copyItem()
            }
        }
    }
}
