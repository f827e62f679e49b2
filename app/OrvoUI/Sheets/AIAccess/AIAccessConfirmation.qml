pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The modal card in which the user decides whether AI may read meeting
// text, over the whole window it fills. One sheet per request: for a
// meeting, the recording, the next recording or new meetings it says what
// AI can read and asks for the slide; for a question scope it lists the
// scope's meetings, each with its own status button. It changes no AI state
// itself: the close button, "Not now", the backdrop and Escape cancel, the
// slide grants, the picker's buttons ask the model afresh.
FocusScope {
    id: root

    // The request as it was when the sheet was made.
    required property aiAccessRequest request
    readonly property bool isPicker: root.request.targetKind === AIAccessArea.Scope
    readonly property aiConsentTexts texts: AIConsent.sheetTexts(root.request.targetKind, root.request.title)
    readonly property aiConsentPlacement placement: AIConsent.cardPlacement(root.width, root.height)
    readonly property real available: Math.max(0, root.height - root.placement.top - 16)
    readonly property bool scrolls: AIConsent.cardScrolls(card.implicitHeight, root.height)
    readonly property alias card: card
    readonly property alias scroller: scroller
    // How far the card's rows stand in from its sides.
    readonly property real sideInset: 20

    function cancel() {
        access.cancel();
    }

    focus: true
    Keys.onEscapePressed: event => {
        event.accepted = true;
        root.cancel();
    }
    Shortcut {
        // The cancel key of this platform.
        sequence: "Escape"
        onActivated: root.cancel()
    }

    Rectangle {
        objectName: AccessibilityID.aiAccessBackdrop
        anchors.fill: parent
        color: Tok.scrim
        Accessible.ignored: true

        MouseArea {
            anchors.fill: parent
            onClicked: root.cancel()
        }
    }

    Flickable {
        id: scroller

        objectName: AccessibilityID.aiAccessScroller
        x: (root.width - width) / 2
        y: root.placement.top
        width: root.placement.width
        height: Math.min(card.implicitHeight, root.available)
        contentWidth: width
        contentHeight: card.implicitHeight
        interactive: root.scrolls
        clip: root.scrolls
        boundsBehavior: Flickable.StopAtBounds

        Item {
            id: card

            objectName: AccessibilityID.aiAccessSheet
            width: scroller.width
            height: implicitHeight
            implicitHeight: column.implicitHeight
            Accessible.role: Accessible.Dialog
            Accessible.name: root.texts.title

            // Clicks inside the card stay there.
            MouseArea {
                anchors.fill: parent
            }
            PopShadow {
                anchors.fill: parent
                radius: Metrics.radius.sheet

                ContinuousRect {
                    anchors.fill: parent
                    radius: Metrics.radius.sheet
                    color: Tok.pop
                }
            }

            ColumnLayout {
                id: column
                width: parent.width
                spacing: 0

                // Header: the tile, the title and subtitle, the close button.
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Metrics.inset.alert
                    Layout.leftMargin: root.sideInset
                    Layout.bottomMargin: Metrics.space.l
                    Layout.rightMargin: Metrics.space.block
                    spacing: Metrics.space.m

                    ContinuousRect {
                        implicitWidth: 40
                        implicitHeight: implicitWidth
                        radius: Metrics.radius.popover
                        color: Tok.accentSoft
                        Accessible.ignored: true

                        IconView {
                            anchors.centerIn: parent
                            icon: "cloud"
                            size: 19
                            color: Tok.accentText
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Metrics.space.xxs

                        Text {
                            objectName: AccessibilityID.aiAccessTitle
                            Layout.fillWidth: true
                            text: root.texts.title
                            textFormat: Text.PlainText
                            color: Tok.t1
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            Styled.textStyle: Type.Title3
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Text {
                            objectName: AccessibilityID.aiAccessSubtitle
                            Layout.fillWidth: true
                            text: root.texts.subtitle
                            textFormat: Text.PlainText
                            color: Tok.t2
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            Styled.textStyle: Type.Secondary
                        }
                    }
                    IconButton {
                        objectName: AccessibilityID.aiAccessCancel
                        iconName: "close"
                        size: 15
                        color: Tok.t2
                        help: qsTr("Cancel")
                        frame: 28
                        onActivated: root.cancel()
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: !root.isPicker
                    spacing: 0

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: root.sideInset
                        Layout.rightMargin: root.sideInset
                        Layout.bottomMargin: Metrics.space.l
                        spacing: Metrics.space.m

                        Item {
                            Layout.fillWidth: true
                            implicitHeight: facts.implicitHeight

                            ContinuousRect {
                                anchors.fill: parent
                                radius: Metrics.radius.card
                                color: Tok.fill
                            }
                            ColumnLayout {
                                id: facts
                                x: 14
                                width: parent.width - x * 2
                                spacing: 0

                                AIFactRow {
                                    objectName: AccessibilityID.aiAccessCanRead
                                    Layout.fillWidth: true
                                    icon: "cloud"
                                    tint: Tok.accentText
                                    title: qsTr("AI can read")
                                    detail: root.texts.canRead
                                }
                                HSeparator {
                                    Layout.fillWidth: true
                                }
                                AIFactRow {
                                    objectName: AccessibilityID.aiAccessStaysLocal
                                    Layout.fillWidth: true
                                    icon: "lock"
                                    tint: Tok.localText
                                    title: qsTr("Stays on your computer")
                                    detail: qsTr("Audio and recordings, always. Text is redacted before it is sent.")
                                }
                            }
                        }
                        Text {
                            objectName: AccessibilityID.aiAccessReason
                            Layout.fillWidth: true
                            visible: root.request.reason.length > 0
                            text: root.request.reason
                            textFormat: Text.PlainText
                            color: Tok.t2
                            wrapMode: Text.Wrap
                            Styled.textStyle: Type.Secondary
                        }
                    }
                    Text {
                        objectName: AccessibilityID.aiAccessProblem
                        Layout.fillWidth: true
                        Layout.leftMargin: root.sideInset
                        Layout.rightMargin: root.sideInset
                        Layout.bottomMargin: Metrics.space.group
                        visible: access.problem.length > 0
                        text: access.problem
                        textFormat: Text.PlainText
                        color: Tok.danger
                        wrapMode: Text.Wrap
                        Styled.textStyle: Type.Secondary
                    }
                    AIConsentSlide {
                        Layout.fillWidth: true
                        Layout.leftMargin: root.sideInset
                        Layout.rightMargin: root.sideInset
                        requestID: root.request.id
                        presenter: access
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: Metrics.space.block
                        Layout.leftMargin: root.sideInset
                        Layout.bottomMargin: Metrics.inset.alert
                        Layout.rightMargin: root.sideInset
                        spacing: Metrics.space.m

                        Text {
                            objectName: AccessibilityID.aiAccessFooter
                            Layout.fillWidth: true
                            text: root.texts.footer
                            textFormat: Text.PlainText
                            color: Tok.t3
                            wrapMode: Text.Wrap
                            Styled.textStyle: Type.Footnote
                        }
                        OrvoButton {
                            objectName: AccessibilityID.aiAccessNotNow
                            text: qsTr("Not now")
                            kind: "secondary"
                            styleHeight: 30
                            paddingX: Metrics.space.block
                            fontSize: Type.size(Type.Body)
                            fontWeight: Font.Normal
                            radius: Metrics.radius.control
                            onActivated: root.cancel()
                        }
                    }
                }

                ColumnLayout {
                    id: pickerColumn

                    Layout.fillWidth: true
                    visible: root.isPicker

                    readonly property var meetings: access.pickerMeetings

                    spacing: 0

                    Text {
                        Layout.fillWidth: true
                        Layout.leftMargin: root.sideInset
                        Layout.rightMargin: root.sideInset
                        Layout.bottomMargin: Metrics.space.m
                        text: qsTr("AI answers only from meetings you allow. The rest stay private until you approve each one.")
                        textFormat: Text.PlainText
                        color: Tok.t2
                        wrapMode: Text.Wrap
                        Styled.textStyle: Type.Body
                    }
                    Flickable {
                        objectName: AccessibilityID.aiAccessMeetings
                        Layout.fillWidth: true
                        Layout.bottomMargin: Metrics.space.s
                        Layout.preferredHeight: Math.min(rows.implicitHeight, 260)
                        visible: pickerColumn.meetings.length > 0
                        contentHeight: rows.implicitHeight
                        interactive: rows.implicitHeight > 260
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds

                        Column {
                            id: rows
                            width: parent.width

                            Repeater {
                                model: pickerColumn.meetings
                                delegate: Column {
                                    id: row

                                    required property aiAccessMeetingFace modelData
                                    required property int index

                                    width: parent ? parent.width : 0

                                    HSeparator {
                                        objectName: AccessibilityID.aiAccessSeparator
                                        visible: row.index > 0
                                        x: 20
                                        width: parent.width - x * 2
                                    }
                                    RowLayout {
                                        x: 20
                                        width: parent.width - x * 2
                                        height: Math.max(title.implicitHeight, button.implicitHeight) + Metrics.space.group * 2
                                        spacing: Metrics.space.group

                                        Text {
                                            id: title
                                            objectName: AccessibilityID.aiAccessRowTitle
                                            Layout.fillWidth: true
                                            text: row.modelData.title
                                            textFormat: Text.PlainText
                                            color: Tok.t1
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                            Styled.textStyle: Type.BodyEmphasis
                                        }
                                        AIStatusButton {
                                            id: button
                                            presenter: access
                                            targetKind: AIAccessArea.Meeting
                                            targetID: row.modelData.id
                                            identifier: AccessibilityID.aiAccessMeeting(row.modelData.id)
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Text {
                        objectName: AccessibilityID.aiAccessEmpty
                        Layout.fillWidth: true
                        Layout.leftMargin: root.sideInset
                        Layout.rightMargin: root.sideInset
                        Layout.bottomMargin: 20
                        visible: pickerColumn.meetings.length === 0
                        text: qsTr("There are no meetings in this scope.")
                        textFormat: Text.PlainText
                        color: Tok.t2
                        wrapMode: Text.Wrap
                        Styled.textStyle: Type.Secondary
                    }
                }
            }
        }
    }

    AIAccessPresenter {
        id: access
        bridge: AppBridge
    }
}
