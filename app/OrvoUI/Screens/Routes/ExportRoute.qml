import QtQuick
import Orvo.App
import Orvo.Sheets

ExportSheet {
    required property sheetKind sheet
}
