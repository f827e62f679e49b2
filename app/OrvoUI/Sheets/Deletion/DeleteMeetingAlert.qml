import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The alert that deletes the meeting `meetingID` (the sheet's payload, ""
// for none) with everything stored for it. Its title follows the library
// while it is open; with no meeting, or one already gone, it reads "this
// meeting", and confirming without a meeting only closes it. A modal
// in-window popup, made afresh each time it is shown; focus starts on
// Cancel and Escape cancels.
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
        lookup.confirmMeeting();
        root.close();
    }

    markIcon: "delete"
    markFill: Tok.dangerFill
    markInk: "white"
    titleText: lookup.meetingTitle
    messageText: lookup.meetingMessage
    confirmLabel: qsTr("Delete meeting")
    confirmID: AccessibilityID.deleteMeetingConfirm
    cancelID: AccessibilityID.deleteMeetingCancel
    onConfirmed: root.confirm()
    onDismissed: root.dismiss()

    MeetingDeletionLookup {
        id: lookup
        bridge: AppBridge
        meetingID: root.meetingID
    }
}
