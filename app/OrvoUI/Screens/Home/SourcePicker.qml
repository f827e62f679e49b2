import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The next or running recording's two sources as check boxes, with the note
// that a change applies to the running recording now. On one row when that
// fits the width it is given, else the note goes under the boxes (and the
// second box under the first when even the two do not fit); the
// one-row width is the sum of the parts' own widths, so the choice never
// feeds back into what it measures. The box of the only source on carries the
// reason it stays on; clicking it toasts instead.
Item {
    id: root

    required property HomeScreenModel home
    // The boxes' and the note's own widths, which no layout changes.
    readonly property real oneRowWidth: boxes.microphone.implicitWidth + boxes.spacing
                                        + boxes.systemAudio.implicitWidth
                                        + (note.text !== "" ? 16 + note.implicitWidth : 0)
    readonly property bool oneRow: width <= 0 || oneRowWidth <= width
    readonly property alias microphone: boxes.microphone
    readonly property alias systemAudio: boxes.systemAudio
    readonly property alias note: note

    // One row where the host leaves the width to it; a host that gives
    // less gets the narrower forms.
    implicitWidth: root.oneRowWidth
    implicitHeight: layout.implicitHeight

    component SourceBoxes: FlowRow {
        id: pair
        property bool interactive: true
        property HomeScreenModel home
        // Only the shown pair carries the identifiers.
        property string microphoneName
        property string systemAudioName
        readonly property alias microphone: mic
        readonly property alias systemAudio: system
        spacing: Metrics.space.l
        lineSpacing: 6

        OrvoCheckboxLabel {
            id: mic
            objectName: pair.microphoneName
            enabled: pair.interactive
            label: qsTr("Microphone")
            detail: qsTr("Me")
            iconName: "mic"
            checked: pair.home.microphoneOn
            note: pair.home.microphoneTooltip
            onActivated: pair.home.toggleSource(0, mic.checked)
        }
        OrvoCheckboxLabel {
            id: system
            objectName: pair.systemAudioName
            enabled: pair.interactive
            label: qsTr("System audio")
            detail: qsTr("Others")
            iconName: "volume_up"
            checked: pair.home.systemAudioOn
            note: pair.home.systemAudioTooltip
            onActivated: pair.home.toggleSource(1, system.checked)
        }
    }

    GridLayout {
        id: layout
        width: root.width
        columns: root.oneRow ? 2 : 1
        columnSpacing: Metrics.space.l
        rowSpacing: Metrics.space.xs

        SourceBoxes {
            id: boxes
            home: root.home
            microphoneName: AccessibilityID.homeSource("microphone")
            systemAudioName: AccessibilityID.homeSource("systemAudio")
            // Narrower than both boxes, the second goes under the first.
            Layout.fillWidth: !root.oneRow
            Layout.minimumWidth: 0
            Layout.maximumWidth: root.oneRow ? implicitWidth : layout.width
            Layout.preferredHeight: implicitHeight
            Layout.alignment: root.oneRow ? Qt.AlignVCenter : Qt.AlignLeft
        }
        Text {
            id: note
            visible: text !== ""
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.home.sourceNote
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Tok.t3
            Styled.textStyle: Type.Secondary
        }
    }
}
