import QtQuick
import Orvo.App
import Orvo.Sheets

GlossaryTermSheet {
    id: termSheet
    required property sheetKind sheet
    editing: termSheet.sheet ? termSheet.sheet.hasID : false
    editingTerm: termSheet.sheet ? termSheet.sheet.id : ""
}
