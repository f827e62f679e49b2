import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The alert that deletes only the recorded audio of the meeting
// `meetingID` (the sheet's payload, "" for none); transcript, summary and
// action items stay, and the model's toast offers the undo. Confirming
// without a meeting only closes it. A modal in-window popup, made afresh
// each time it is shown; focus starts on Cancel and Escape cancels.
DeletionAlert {
    id: root

    required property string meetingID
    readonly property alias lookup: lookup

    function dismiss() {
        lookup.cancel();
        root.close();
    }
    // The model ends the sheet before it deletes and shows its toast.
    function confirm() {
        lookup.confirmAudio();
        root.close();
    }

    titleText: qsTr("Delete audio for this meeting?")
    messageText: lookup.audioMessage
    confirmLabel: qsTr("Delete audio")
    confirmID: AccessibilityID.deleteAudioConfirm
    cancelID: AccessibilityID.deleteAudioCancel
    onConfirmed: root.confirm()
    onDismissed: root.dismiss()

    MeetingDeletionLookup {
        id: lookup
        bridge: AppBridge
        meetingID: root.meetingID
    }
}
