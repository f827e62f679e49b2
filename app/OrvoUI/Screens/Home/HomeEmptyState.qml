import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The home screen's invitation to record a first meeting, centred in the
// space it is given: the icon tile, title and explanation, the start button,
// the speech models' readiness while idle, the sources, the workspace once
// one exists, the start key's hint and, for an empty store that can take
// them, the demo meetings.
Item {
    id: root

    required property HomeScreenModel home

    // The hint as styled text: fixed words and key names, the calendar
    // words in the accent colour.
    function hintMarkup(hint: string): string {
        const escaped = hint.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
        const words = "Connect a calendar";
        if (!root.home.sample || escaped.indexOf(words) < 0)
            return escaped;
        return escaped.replace(words, "<font color=\"" + Tok.accentText + "\">" + words + "</font>");
    }

    ColumnLayout {
        id: emptyColumn
        objectName: AccessibilityID.homeEmpty
        anchors.centerIn: parent
        width: Math.min(Metrics.dim.messageWidth, Math.max(0, root.width - 80))
        spacing: Metrics.space.block
        Accessible.role: Accessible.Grouping
        Accessible.name: title.text

        ContinuousRect {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 64
            implicitHeight: implicitWidth
            radius: 16
            color: Tok.accentSoft
            Accessible.ignored: true

            IconView {
                anchors.centerIn: parent
                icon: "mic"
                size: 28
                color: Tok.accentText
            }
        }
        Text {
            id: title
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Record your first meeting")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Type.font(Type.Body, 1).family
            font.pixelSize: 22 * Environment.uiScale
            font.weight: Font.Bold
            font.letterSpacing: -0.2
            color: Tok.t1
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Orvo listens to your mic and the call audio from Zoom, Meet or Teams. No bot joins the call. Transcripts are made on this computer, in English, Vietnamese, or both at once.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: ComponentRules.font(false, 13.5 * Environment.uiScale, Font.Normal)
            lineHeightMode: Text.FixedHeight
            lineHeight: (13.5 * 1.2 + 3) * Environment.uiScale
            color: Tok.t2
        }
        StartRecordingButton {
            objectName: AccessibilityID.homeEmptyStartRecording
            presenter: root.home.start
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Metrics.space.xs
            title: qsTr("Start recording")
        }
        ModelReadinessLabel {
            Layout.alignment: Qt.AlignHCenter
            visible: root.home.emptyReadinessShown
            home: root.home
        }
        SourcePicker {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: emptyColumn.width
            home: root.home
        }
        RecordingFolderPicker {
            Layout.alignment: Qt.AlignHCenter
            visible: root.home.hasFolders
            home: root.home
        }
        Text {
            Layout.fillWidth: true
            visible: root.home.emptyHint !== ""
            horizontalAlignment: Text.AlignHCenter
            // Fixed words and the command table's key names only.
            text: root.hintMarkup(root.home.emptyHint)
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            color: Tok.t3
            Styled.textStyle: Type.Secondary
        }
        OrvoButton {
            id: sampleButton
            objectName: AccessibilityID.homeLoadSampleMeetings
            Layout.alignment: Qt.AlignHCenter
            visible: root.home.showsSampleButton
            kind: "borderless"
            styleHeight: 26
            paddingX: 8
            fontSize: Type.size(Type.Secondary)
            fontWeight: Font.DemiBold
            radius: Metrics.radius.button
            text: qsTr("Load sample meetings")
            leadingSpacing: 4
            leading: IconView {
                icon: "download"
                size: 14
                color: sampleButton.look.text
            }
            Accessible.name: text
            ToolTip.visible: hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: qsTr("Adds the six demo meetings to this computer\u2019s library. You can delete them later.")
            onActivated: root.home.importSampleMeetings()
        }
    }
}
