import QtQuick
import Orvo.App
import Orvo.Sheets

FolderNameSheet {
    id: sheetView
    required property sheetKind sheet
    // Bindings run before the host hands the payload in.
    kind: sheetView.sheet ? sheetView.sheet.kind : AppEnums.Sheet.NewFolder
    targetID: sheetView.sheet ? sheetView.sheet.id : ""
}
