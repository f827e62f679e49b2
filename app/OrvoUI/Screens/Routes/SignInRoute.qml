import QtQuick
import Orvo.App
import Orvo.Sheets

SignInSheet {
    required property sheetKind sheet
}
