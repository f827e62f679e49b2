pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.App
import Orvo.Screens

// The home screen's first card: the greeting and the day, the start button
// with its key and the speech models' readiness, the banner of a start that
// waits, and what the next recording (or the running one) uses: sources,
// AI, workspace, context and, with templates and AI on, the template. It
// keeps no state: every control acts through the model.
ContinuousRect {
    id: root

    required property HomeScreenModel home
    readonly property alias greeting: greeting
    readonly property alias dayLine: dayLine
    readonly property alias startButton: start
    readonly property alias readiness: readiness
    readonly property alias sources: sources
    readonly property alias aiBox: aiBox
    readonly property alias folderPicker: folderPicker
    readonly property alias templateRow: templateRow
    // How far the content stands in from the card's edges.
    readonly property real inset: 20
    // The widest the pending start's banner and the meeting's context run.
    readonly property real contextWidth: 520

    radius: Metrics.radius.card
    color: Tok.surface
    borderColor: Tok.border
    borderWidth: Metrics.dim.hairline
    implicitWidth: column.implicitWidth + inset * 2
    implicitHeight: column.implicitHeight + inset * 2

    ColumnLayout {
        id: column
        x: root.inset
        y: root.inset
        width: root.width - root.inset * 2
        spacing: Metrics.space.l

        ColumnLayout {
            spacing: Metrics.space.xxs
            Layout.fillWidth: true

            Text {
                id: greeting
                objectName: AccessibilityID.homeGreeting
                Layout.fillWidth: true
                text: root.home.greeting
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Type.font(Type.Body, 1).family
                font.pixelSize: 20 * Environment.uiScale
                font.weight: Font.Bold
                font.letterSpacing: -0.2
                color: Tok.t1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                id: dayLine
                Layout.fillWidth: true
                text: root.home.dayLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t2
                Styled.textStyle: Type.Body
            }
        }

        // Wrapping: on a narrow card the key and the models' state go
        // under the button instead of past the card's edge.
        FlowRow {
            id: startRow
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            spacing: Metrics.space.m
            lineSpacing: Metrics.space.s

            StartRecordingButton {
                id: start
                presenter: root.home.start
                objectName: AccessibilityID.homeStartRecording
                title: qsTr("Start recording")
                large: true
            }
            // Each as tall as the button and centred on it, as a line of
            // the row shares its top.
            Item {
                id: keySlot
                visible: root.home.startKeys !== ""
                implicitWidth: keyHint.implicitWidth
                implicitHeight: start.implicitHeight

                KeyHint {
                    id: keyHint
                    anchors.verticalCenter: parent.verticalCenter
                    keys: root.home.startKeys
                    size: 11
                }
            }
            Item {
                id: readinessSlot
                // Gone to a line of its own, it is only as tall as itself:
                // worked out from the parts' own widths, which the row's
                // lines do not change.
                readonly property bool ownLine: start.implicitWidth + startRow.spacing
                                                + (keySlot.visible ? keySlot.implicitWidth
                                                                     + startRow.spacing : 0)
                                                + implicitWidth > startRow.width
                visible: readiness.visible
                implicitWidth: readiness.implicitWidth
                implicitHeight: ownLine ? readiness.implicitHeight
                                        : Math.max(start.implicitHeight, readiness.implicitHeight)

                ModelReadinessLabel {
                    id: readiness
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    visible: root.home.readinessShown
                    home: root.home
                    availableWidth: startRow.width
                }
            }
        }

        // Made only while a start waits; hidden it takes no room.
        MadeWhile {
            when: start.pending
            delegate: PendingStartBanner {
                presenter: root.home.start
                Layout.fillWidth: true
                Layout.maximumWidth: root.contextWidth
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: Metrics.space.block
            rowSpacing: Metrics.space.group

            Text {
                text: qsTr("Sources")
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Body
            }
            SourcePicker {
                id: sources
                Layout.fillWidth: true
                home: root.home
            }

            Text {
                text: qsTr("AI")
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Body
            }
            OrvoCheckboxLabel {
                id: aiBox
                objectName: AccessibilityID.homeUseAI
                label: qsTr("Use AI")
                detail: root.home.aiDetail
                iconName: "auto_awesome"
                checked: root.home.aiEnabled
                note: root.home.aiTooltip
                onActivated: root.home.toggleAI()
            }

            Text {
                text: qsTr("Workspace")
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Body
            }
            RecordingFolderPicker {
                id: folderPicker
                Layout.fillWidth: true
                home: root.home
            }

            Text {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: Metrics.space.xs
                text: qsTr("Context")
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Body
            }
            MeetingContextPanel {
                presenter: root.home.context
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                Layout.fillWidth: true
                Layout.maximumWidth: root.contextWidth
            }

            Text {
                visible: root.home.showsTemplateRow
                text: qsTr("Template")
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Body
            }
            RowLayout {
                id: templateRow
                visible: root.home.showsTemplateRow
                // Filling, so that a narrow card elides the hint instead
                // of widening the column.
                Layout.fillWidth: true
                spacing: Metrics.space.group

                TemplatePicker {
                    library: root.home.templates
                    faceHeight: 26
                    showsSuggestion: false
                    showsTitle: true
                }
                Text {
                    Layout.fillWidth: true
                    text: root.home.templateHint
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: Tok.t3
                    Styled.textStyle: Type.Secondary
                }
            }
        }
    }
}
