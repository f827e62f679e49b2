pragma ComponentBehavior: Bound
import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Surfaces

// The notice of Home and the live screen while the speech models are
// missing: the app is used without them, and a recording keeps its audio
// until they are installed. "Download…" starts the download on Settings ›
// Models & Memory, where it shows; "Use a folder…" asks for the folder and
// shows its outcome there; Dismiss hides the notice for the rest of the
// run. Hidden and zero high while the models are there or it was
// dismissed.
Item {
    id: root

    readonly property bool shown: AppBridge.gate.missingModelsBanner
    readonly property string title: qsTr("Speech models are not installed")

    objectName: AccessibilityID.missingModelsBanner
    visible: root.shown
    implicitHeight: root.shown && banner.count > 0 ? banner.itemAt(0).implicitHeight : 0
    Accessible.role: Accessible.Grouping
    Accessible.name: root.title

    // Made only while shown: with the models there, as on most launches, the
    // screens never show it.
    MadeWhile {
        id: banner
        when: root.shown

        delegate: BannerView {
            width: root.width
            icon: "download"
            tone: "warn"
            title: root.title
            body: qsTr("Recordings keep their audio and are transcribed once they are.")
            action: qsTr("Download…")
            secondAction: qsTr("Use a folder…")
            dismissible: true
            onActivated: AppBridge.gate.downloadFromBanner()
            onSecondActivated: chooser.open()
            onDismissed: AppBridge.gate.dismissMissingModelsBanner()
        }
    }
    SpeechModelFolderChooser {
        id: chooser
        showsOutcome: true
    }
}
