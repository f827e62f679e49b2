import QtQuick
import Orvo.App
import Orvo.Sheets

ExportSheet {
    id: exportSheet
    required property sheetKind sheet
    meetingID: exportSheet.sheet ? exportSheet.sheet.id : ""
}
