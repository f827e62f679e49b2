pragma ComponentBehavior: Bound
import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The last page of the first run: setup is done, the main shortcuts (keys
// from the command table), and the two ways out, which both end onboarding
// first: "Start your first meeting" (disabled while a start is blocked) or
// "Go to Home". The demo library's variant speaks of the calendar instead
// of this computer.
Item {
    id: root

    required property OnboardingPresenter presenter
    property bool sample: false
    // Key text and action of each hint; a command without a key shows none.
    // The demo library's middle hint names a key nothing binds, so it has
    // none there.
    readonly property var hints: root.boundHints(root.sample ? [
        { command: "toggleRecording", label: qsTr("Start / stop") },
        { command: "toggleOverlay", label: qsTr("Overlay") }
    ] : [
        { command: "toggleRecording", label: qsTr("Start / stop") },
        { command: "bookmark", label: qsTr("Bookmark") },
        { command: "toggleOverlay", label: qsTr("Overlay") }
    ])

    function boundHints(all: var): var {
        const bound = [];
        for (let i = 0; i < all.length; ++i) {
            if (CommandKeys.keyText(all[i].command) !== "")
                bound.push(all[i]);
        }
        return bound;
    }
    readonly property alias startButton: start

    implicitHeight: column.y + column.height
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("You’re ready")

    Column {
        id: column
        y: 40
        width: root.width
        spacing: Metrics.space.block

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: width
            radius: width / 2
            color: Tok.localSoft

            IconView {
                anchors.centerIn: parent
                icon: "check"
                size: 36
                color: Tok.localText
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("You’re ready")
            textFormat: Text.PlainText
            color: Tok.t1
            font.letterSpacing: -0.3
            Styled.textStyle: Type.LargeTitle
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: AccessibilityID.onboardingReadySubtitle
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(420, root.width)
            text: root.sample
                  ? qsTr("Start recording before your next call, or let Orvo start automatically with your calendar.")
                  : qsTr("Start recording before your next call. Orvo transcribes your mic and the call audio on this computer.")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Tok.t2
            Styled.textStyle: Type.TranscriptTranslation
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.25 + 3
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: hintRow.width
            height: hintRow.height + hintRow.y * 2

            Row {
                id: hintRow
                y: 6
                spacing: 20

                Repeater {
                    model: root.hints
                    delegate: Text {
                        required property var modelData
                        objectName: AccessibilityID.onboardingHint(modelData.command)
                        text: CommandKeys.keyText(modelData.command) + "  " + modelData.label
                        textFormat: Text.PlainText
                        color: Tok.t2
                        Styled.textStyle: Type.Control
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
        StartRecordingButton {
            id: start
            presenter: root.presenter.start
            objectName: AccessibilityID.onboardingStartFirstMeeting
            anchors.horizontalCenter: parent.horizontalCenter
            title: qsTr("Start your first meeting")
            large: true
            hasAction: true
            onAction: root.presenter.finish(true)
        }
        LinkButton {
            objectName: AccessibilityID.onboardingGoHome
            anchors.horizontalCenter: parent.horizontalCenter
            title: qsTr("Go to Home")
            size: 13
            onActivated: root.presenter.finish(false)
        }
    }
}
