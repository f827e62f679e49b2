import QtQuick
import Orvo.App
import Orvo.Sheets

DeleteMeetingAlert {
    id: meetingAlert
    required property sheetKind sheet
    meetingID: meetingAlert.sheet ? meetingAlert.sheet.id : ""
}
