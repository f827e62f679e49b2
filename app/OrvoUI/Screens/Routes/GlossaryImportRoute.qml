import QtQuick
import Orvo.App
import Orvo.Sheets

GlossaryImportSheet {
    required property sheetKind sheet
}
