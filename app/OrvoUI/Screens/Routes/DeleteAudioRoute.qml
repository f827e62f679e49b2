import QtQuick
import Orvo.App
import Orvo.Sheets

DeleteAudioAlert {
    id: audioAlert
    required property sheetKind sheet
    meetingID: audioAlert.sheet ? audioAlert.sheet.id : ""
}
