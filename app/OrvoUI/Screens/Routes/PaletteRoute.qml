import QtQuick
import Orvo.App
import Orvo.Sheets

CommandPalette {
    required property sheetKind sheet
}
