import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens
import Orvo.Surfaces

// The first-run speech model setup, in the gate's place of the whole
// window: where the download stands, and Download, Cancel download, or
// Try again and Sign out after a failure, and the speech models from a
// folder or model by model as they download. Its texts and which bar and
// buttons show come from `ModelSetupPresenter` over `AppBridge.gate`; it
// downloads nothing itself.
FocusScope {
    id: root

    readonly property alias presenter: presenter

    objectName: AccessibilityID.modelSetup
    Accessible.role: Accessible.Pane
    Accessible.name: presenter.title

    ModelSetupPresenter {
        id: presenter
        gate: AppBridge.gate
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(380, root.width - Metrics.space.xxl * 2)
        spacing: 22

        BrandMark {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 64
            implicitHeight: 64
            size: 64
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.s

            Text {
                objectName: AccessibilityID.modelSetupTitle
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: presenter.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t1
                Styled.textStyle: Type.Title
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: AccessibilityID.modelSetupMessage
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: presenter.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tok.t2
                Styled.textStyle: Type.Secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        DownloadProgress {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 280
            implicitHeight: Metrics.dim.progressBar
            visible: presenter.bar === "determinate" || presenter.bar === "indeterminate"
            determinate: presenter.bar === "determinate"
            fraction: presenter.fraction
            label: qsTr("Download")
            bar.objectName: AccessibilityID.modelSetupBar
            indeterminateBar.objectName: AccessibilityID.modelSetupIndeterminate
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            visible: presenter.buttons === "retry"
            spacing: Metrics.space.group

            OrvoButton {
                id: retry
                objectName: AccessibilityID.modelSetupRetry
                text: qsTr("Try again")
                kind: "primary"
                styleHeight: 32
                paddingX: 16
                fontSize: 13
                fontWeight: Font.DemiBold
                radius: Metrics.radius.button
                focus: presenter.buttons === "retry"
                KeyNavigation.tab: signOut
                KeyNavigation.backtab: signOut
                onActivated: presenter.retry()
            }
            OrvoButton {
                id: signOut
                objectName: AccessibilityID.modelSetupSignOut
                text: qsTr("Sign out")
                kind: "secondary"
                styleHeight: 32
                paddingX: 16
                fontSize: 13
                fontWeight: Font.Normal
                radius: Metrics.radius.button
                KeyNavigation.tab: retry
                KeyNavigation.backtab: retry
                onActivated: presenter.signOut()
            }
        }
        OrvoButton {
            objectName: AccessibilityID.modelSetupCancel
            Layout.alignment: Qt.AlignHCenter
            visible: presenter.buttons === "cancel"
            text: qsTr("Cancel download")
            kind: "secondary"
            styleHeight: 30
            paddingX: 14
            fontSize: 12.5
            fontWeight: Font.Normal
            radius: Metrics.radius.button
            focus: visible
            Keys.onEscapePressed: presenter.cancel()
            onActivated: presenter.cancel()
        }
        OrvoButton {
            objectName: AccessibilityID.modelSetupDownload
            Layout.alignment: Qt.AlignHCenter
            visible: presenter.buttons === "download"
            text: qsTr("Download")
            kind: "primary"
            styleHeight: 30
            paddingX: 14
            fontSize: 12.5
            fontWeight: Font.DemiBold
            radius: Metrics.radius.button
            focus: visible
            onActivated: presenter.download()
        }
        SpeechModelSourcesPanel {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: column.width
            lineWidth: column.width
        }
    }
}
