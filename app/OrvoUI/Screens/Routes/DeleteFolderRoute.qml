import QtQuick
import Orvo.App
import Orvo.Sheets

DeleteFolderAlert {
    id: alert
    required property sheetKind sheet
    folderID: alert.sheet ? alert.sheet.id : ""
}
