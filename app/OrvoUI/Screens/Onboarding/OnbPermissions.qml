pragma ComponentBehavior: Bound
import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// The demo flow's permissions page: both cards with a level test of fixed
// values; `denied` shows the system audio refused, with its hint. It reads
// no device facts.
Item {
    id: root

    required property OnboardingPresenter presenter
    property bool denied: root.presenter.permissionDenied

    implicitHeight: column.height
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Let Orvo hear the meeting")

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
            statusIcon: "check_circle"
            statusText: qsTr("Granted")
            statusColor: Tok.localText
            levelTest: true
            testLabel: qsTr("Say something…")
            level: 0.62
            result: qsTr("Hearing you")
            resultColor: Tok.localText
        }
        OnbPermissionCard {
            width: column.width
            icon: "speaker"
            title: qsTr("System audio")
            subtitle: qsTr("Records the call as “Others”, without a bot.")
            statusIcon: root.denied ? "block" : "check_circle"
            statusText: root.denied ? qsTr("Silent") : qsTr("Ready")
            statusColor: root.denied ? Tok.danger : Tok.localText
            levelTest: true
            testLabel: qsTr("Play call audio…")
            level: root.denied ? 0 : 0.08
            result: root.denied ? qsTr("No audio arriving") : qsTr("Ready but silent? Play a video to test")
            resultColor: root.denied ? Tok.danger : Tok.warnText
            pane: root.denied ? "Privacy_ScreenCapture" : ""
            primaryOpen: true
            onOpen: pane => root.presenter.openPrivacyPane(pane)
        }
        Row {
            objectName: AccessibilityID.onboardingPermissionHint
            visible: root.denied
            width: column.width
            spacing: Metrics.space.snug

            IconView {
                icon: "info"
                size: 15
                color: Tok.t2
            }
            Text {
                width: column.width - 15 - Metrics.space.snug
                text: qsTr("In Settings › Sound › Output, or pavucontrol’s Playback tab, check that the call plays through the output Orvo records and is not muted. You can still record your mic only.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t2
                Styled.textStyle: Type.Secondary
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.2 + 2
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
