import QtQuick
import Orvo.App
import Orvo.Sheets

EndOfMeetingSheet {
    id: endSheet
    required property sheetKind sheet
    step: endSheet.sheet ? endSheet.sheet.step : 1
}
