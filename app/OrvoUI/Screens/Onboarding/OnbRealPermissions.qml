import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The permissions page over this computer's facts: the microphone card
// follows the device's permission ("Allow microphone" while undecided,
// "Open Sound Settings" once denied), the system audio card is the same in
// every state. Each showing measures the device again, once.
Item {
    id: root

    required property OnboardingPresenter presenter
    readonly property onboardingMicrophone microphone: root.presenter.microphone

    implicitHeight: column.height
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Let Orvo hear the meeting")

    Component.onCompleted: root.presenter.refreshDevice()

    Column {
        id: column
        width: root.width
        spacing: Metrics.space.block

        StepTitle {
            width: column.width
            title: qsTr("Let Orvo hear the meeting")
            subtitle: qsTr("Two sources, two tracks: your mic is “Me”, the call audio is “Others”.")
        }
        OnbPermissionCard {
            width: column.width
            icon: "mic"
            title: qsTr("Microphone")
            subtitle: qsTr("Records your voice as “Me”.")
            statusIcon: root.microphone.icon
            statusText: root.microphone.status
            statusColor: Tok[root.microphone.color]
            note: root.microphone.note
            allowButton: root.microphone.allowButton
            pane: root.microphone.pane
            onAllow: root.presenter.requestMicrophone()
            onOpen: pane => root.presenter.openPrivacyPane(pane)
        }
        OnbPermissionCard {
            width: column.width
            icon: "speaker"
            title: qsTr("System audio")
            subtitle: qsTr("Records the call as “Others”, without a bot.")
            statusIcon: "radio_button_unchecked"
            statusText: qsTr("Checked when you record")
            statusColor: Tok.t2
            note: qsTr("Nothing to allow here: Orvo records what this computer plays. If no call audio arrives, Orvo shows a banner and keeps recording your mic.")
            pane: "Privacy_ScreenCapture"
            onOpen: pane => root.presenter.openPrivacyPane(pane)
        }
    }
}
