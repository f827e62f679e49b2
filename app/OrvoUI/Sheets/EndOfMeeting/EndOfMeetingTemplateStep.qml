pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Sheets

// The second step of the end-of-meeting sheet: the library's templates,
// the suggested one first as a featured card, the others as plain rows,
// the chosen one filled and marked. A click or Space on an entry makes it
// the meeting's template; the list keeps no state of its own.
FocusScope {
    id: root

    required property EndOfMeetingSheetModel sheetModel

    implicitWidth: 600
    implicitHeight: column.implicitHeight + column.y * 2

    component Entry: T.AbstractButton {
        id: entry

        required property endOfMeetingEntryFace modelData
        required property int index
        readonly property bool chosen: root.sheetModel.chosenName === entry.modelData.name
        readonly property bool suggested: entry.modelData.suggested
        readonly property string markIcon: entry.chosen ? "radio_button_checked"
                                                        : "radio_button_unchecked"

        objectName: AccessibilityID.endOfMeetingTemplate(entry.modelData.name)
        Layout.fillWidth: true
        focusPolicy: Qt.StrongFocus
        padding: 0
        contentItem: null
        implicitHeight: entry.suggested ? card.implicitHeight + Metrics.space.m * 2 : plain.implicitHeight + 18
        onClicked: root.sheetModel.choose(entry.modelData.name)
        Accessible.role: Accessible.Button
        Accessible.name: entry.suggested
            ? entry.modelData.name + ", " + qsTr("suggested") : entry.modelData.name
        Accessible.description: entry.suggested ? entry.modelData.secondLine : entry.modelData.kind
        Accessible.selected: entry.chosen
        Accessible.onPressAction: entry.clicked()

        background: ContinuousRect {
            radius: entry.suggested ? 10 : 9
            color: entry.chosen ? Tok.accentSoft : "transparent"
            borderColor: entry.chosen ? Tok.accent
                                      : (entry.suggested ? Tok.border : "transparent")
            borderWidth: entry.chosen && entry.suggested ? 1.5 : Metrics.dim.hairline

            FocusRing {
                anchors.fill: parent
                radius: parent.radius
                visible: entry.visualFocus
            }
        }
        RowLayout {
            id: card
            visible: entry.suggested
            x: 14
            y: Metrics.space.m
            width: parent.width - x * 2
            spacing: Metrics.space.m

            IconView {
                Layout.alignment: Qt.AlignTop
                icon: entry.modelData.icon
                size: 22
                color: Tok.accentText
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 3

                RowLayout {
                    spacing: Metrics.space.s
                    Text {
                        text: entry.modelData.name
                        textFormat: Text.PlainText
                        color: Tok.t1
                        Styled.textStyle: Type.BodyStrong
                    }
                    Text {
                        text: qsTr("SUGGESTED")
                        textFormat: Text.PlainText
                        color: Tok.accentText
                        font: ComponentRules.font(false, Type.size(Type.Caption), Font.Bold)
                    }
                }
                Text {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: entry.modelData.secondLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: fontInfo.pixelSize * 1.25 + 2
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }
            }
            IconView {
                Layout.alignment: Qt.AlignTop
                icon: entry.markIcon
                size: 20
                color: Tok.accentText
            }
        }
        RowLayout {
            id: plain
            visible: !entry.suggested
            x: 14
            y: 9
            width: parent.width - x * 2
            spacing: Metrics.space.m

            IconView {
                icon: entry.modelData.icon
                size: 19
                color: entry.chosen ? Tok.accentText : Tok.t2
            }
            Text {
                Layout.fillWidth: true
                text: entry.modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Tok.t1
                Styled.textStyle: Type.Control
            }
            Text {
                text: entry.modelData.kind
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Meta
            }
            IconView {
                icon: entry.markIcon
                size: 19
                color: entry.chosen ? Tok.accentText : Tok.t3
            }
        }
        Keys.onSpacePressed: event => {
            event.accepted = true;
            entry.clicked();
        }
        Keys.onUpPressed: event => {
            event.accepted = entry.index > 0;
            if (event.accepted)
                entries.itemAt(entry.index - 1).forceActiveFocus(Qt.TabFocusReason);
        }
        Keys.onDownPressed: event => {
            event.accepted = entry.index + 1 < entries.count;
            if (event.accepted)
                entries.itemAt(entry.index + 1).forceActiveFocus(Qt.TabFocusReason);
        }
    }

    // In the step's right padding, so it never covers an entry's border.
    ScrollBar {
        id: scrollBar
        x: column.x + column.width + 6
        y: column.y + scroller.y
        height: scroller.height
        orientation: Qt.Vertical
        policy: scroller.contentHeight > scroller.height + 0.5 ? ScrollBar.AlwaysOn
                                                               : ScrollBar.AlwaysOff
    }

    ColumnLayout {
        id: column
        x: Metrics.inset.sheetSide
        y: 14
        width: parent.width - x * 2
        spacing: Metrics.space.s

        Text {
            objectName: AccessibilityID.endOfMeetingNoTemplates
            visible: !root.sheetModel.hasTemplates
            Layout.fillWidth: true
            text: qsTr("No templates in this library yet; the summary uses the General layout.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.Control
        }
        Flickable {
            id: scroller
            visible: entries.count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(330, list.implicitHeight)
            contentHeight: list.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: scrollBar

            ColumnLayout {
                id: list
                width: scroller.width
                spacing: Metrics.space.s

                Repeater {
                    id: entries
                    model: root.sheetModel.templates
                    delegate: Entry {}
                }
            }
        }
    }
}
