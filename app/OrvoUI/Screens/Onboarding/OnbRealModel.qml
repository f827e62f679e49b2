import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens
import Orvo.Surfaces

// The speech model page over this computer: the setup card (the running
// download with its progress, checking, missing with Download, or
// installed), the models from a folder with each model's outcome while any
// is missing, the optional translation model once every speech file is
// present, and this computer's description. The page can be skipped. Each showing measures the
// device again, once. A failed download shows the device's report again,
// without its reason.
Item {
    id: root

    required property OnboardingPresenter presenter
    readonly property onboardingSpeech speech: root.presenter.speech
    readonly property bool running: root.speech.state === "running"

    // What stands for Continue while the files are missing.
    readonly property Item primaryControl: download.visible ? download : null
    // Where the keys go when the control that had them hid with what it
    // did: a running download's bar (Download hides as it starts, and each
    // bar as the other takes over), else Download once it is back.
    readonly property Item keysHolder: root.running ? progress.shownBar : root.primaryControl

    implicitHeight: column.height
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Speech model")

    Component.onCompleted: root.presenter.refreshDevice()

    Column {
        id: column
        width: root.width
        spacing: Metrics.space.block

        StepTitle {
            width: column.width
            title: qsTr("Speech model")
            subtitle: qsTr("Transcription and speaker detection run entirely on this computer.")
        }
        Rectangle {
            objectName: AccessibilityID.onboardingSpeechCard(root.speech.state)
            width: column.width
            height: card.height + card.y * 2
            radius: Metrics.radius.popover
            color: Tok.fill
            Accessible.role: Accessible.Grouping
            Accessible.name: qsTr("Speech model")

            Column {
                id: card
                x: 14
                y: 12
                width: parent.width - x * 2
                spacing: Metrics.space.s

                // Running.
                Item {
                    width: card.width
                    height: 20
                    visible: root.running

                    IconView {
                        id: runningIcon
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "downloading"
                        size: 17
                        color: Tok.accentText
                    }
                    Text {
                        anchors.left: runningIcon.right
                        anchors.leftMargin: Metrics.space.s
                        anchors.right: header.left
                        anchors.rightMargin: Metrics.space.s
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Downloading speech files…")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tok.t1
                        Styled.textStyle: Type.BodyEmphasis
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        id: header
                        objectName: AccessibilityID.onboardingSpeechProgress
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.speech.header
                        textFormat: Text.PlainText
                        color: Tok.t1
                        font.family: Fonts.mono
                        font.pixelSize: Type.size(Type.Label) * Environment.uiScale
                        font.weight: Font.Medium
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                DownloadProgress {
                    id: progress
                    width: card.width
                    height: Metrics.dim.progressBar
                    visible: root.running
                    // A stop where the page shows it, so that the keys it
                    // takes from Download come back to it with Tab and
                    // Shift+Tab.
                    tabStop: true
                    determinate: root.speech.determinate
                    fraction: root.speech.fraction
                    label: qsTr("Speech files download")
                }
                Text {
                    objectName: AccessibilityID.onboardingSpeechBytes
                    visible: root.running && root.speech.byteLine !== ""
                    text: root.speech.byteLine
                    textFormat: Text.PlainText
                    color: Tok.t2
                    Styled.textStyle: Type.Meta
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    width: card.width
                    visible: root.running
                    text: qsTr("Keep this window open, or skip and download later from Settings.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                // Checking.
                Row {
                    visible: root.speech.state === "checking"
                    spacing: Metrics.space.s
                    Spinner {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Checking the local models…")
                        textFormat: Text.PlainText
                        color: Tok.t1
                        Styled.textStyle: Type.BodyEmphasis
                    }
                }

                // Missing or installed.
                Item {
                    readonly property bool missing: root.speech.state === "missing"
                    width: card.width
                    height: Math.max(20, download.visible ? download.implicitHeight : 0)
                    visible: missing || root.speech.state === "installed"

                    IconView {
                        id: stateIcon
                        anchors.verticalCenter: parent.verticalCenter
                        icon: parent.missing ? "download" : "check_circle"
                        size: 17
                        color: parent.missing ? Tok.warnText : Tok.localText
                    }
                    Text {
                        anchors.left: stateIcon.right
                        anchors.leftMargin: Metrics.space.s
                        anchors.right: trailing.left
                        anchors.rightMargin: Metrics.space.s
                        anchors.verticalCenter: parent.verticalCenter
                        // Installed only once they are: while a download
                        // runs the hidden line keeps what it said, so that a
                        // screen reader hears no change to "installed".
                        text: root.speech.state === "installed"
                              ? qsTr("The local speech models are installed")
                              : qsTr("Some local speech models are missing")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        // Plain text is not in the accessibility tree: a
                        // screen reader reads the page's state from here.
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Tok.t1
                        Styled.textStyle: Type.BodyEmphasis
                    }
                    Row {
                        id: trailing
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Metrics.space.s

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.speech.size !== ""
                            text: root.speech.size
                            textFormat: Text.PlainText
                            color: Tok.t1
                            font.family: Fonts.mono
                            font.pixelSize: Type.size(Type.Label) * Environment.uiScale
                            font.weight: Font.Medium
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        OnboardingDownloadButton {
                            id: download
                            objectName: AccessibilityID.onboardingSpeechDownload
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.speech.download
                            text: qsTr("Download")
                            onActivated: root.presenter.downloadSpeechFiles()
                        }
                    }
                }
                Text {
                    width: card.width
                    visible: root.speech.state === "missing" || root.speech.state === "installed"
                    text: root.speech.state === "installed"
                          ? qsTr("You can record right away.")
                          : qsTr("You can record without them: recordings keep their audio and are transcribed once the models are installed. Download them now, take them from a folder, or skip and do it later in Settings › Models & Memory.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }
            }
        }
        // The models from a folder, and what became of each one.
        SpeechModelSourcesPanel {
            width: column.width
            visible: root.speech.state === "missing" || root.running
            // The card above tells a running download's figure.
            showsHeadline: !root.running
            buttonID: AccessibilityID.onboardingSpeechFromFolder
            centred: false
            lineWidth: column.width
        }
        TranslationDownloadPrompt {
            width: column.width
            presenter: root.presenter
            visible: root.speech.prompt && root.presenter.translationPrompt.card !== "none"
        }
        Text {
            width: column.width
            text: root.presenter.machineDescription
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Tok.t3
            Styled.textStyle: Type.Secondary
        }
    }
}
