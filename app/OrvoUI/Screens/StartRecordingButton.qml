import QtQuick
import QtQuick.Controls
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The one control through which screens start a recording: a record button
// whose title, spinner, state and help follow the model's start
// availability and waiting start (StartRecordingRules). A press starts a
// manual recording, which waits for the speech models when they are still
// loading; with `hasAction` it reports `action()` instead and starts
// nothing. Blocked, it is disabled with the reason as its help, which the
// tooltip shows over the disabled button too. It binds no shortcut: the
// help names the menu command's.
//
//     StartRecordingButton { title: qsTr("Start recording"); large: true }
Item {
    id: root

    // The start path's presenter, of the screen that shows this.
    required property StartRecordingPresenter presenter
    required property string title
    property bool large: false
    property bool hasAction: false
    signal action()

    readonly property startButtonFace look: StartRecordingRules.startButton(
        root.presenter.availability, root.presenter.availabilityReason, root.presenter.pending, title)
    // A start waits for the speech models.
    readonly property bool pending: root.presenter.pending
    readonly property alias button: record.button
    // Over the whole button, disabled or not.
    readonly property bool hovered: hover.hovered

    implicitWidth: record.implicitWidth
    implicitHeight: record.implicitHeight

    function press() {
        if (root.hasAction)
            root.action();
        else
            root.presenter.startRecording();
    }

    RecordButton {
        id: record
        title: root.look.title
        large: root.large
        loading: root.look.loading
        enabled: root.look.enabled
        help: root.look.help
        onActivated: root.press()
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: root.look.help
}
