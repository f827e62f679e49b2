import QtQuick
import Orvo.Sheets

// Takes `required property aiAccessRequest request`.
AIAccessConfirmation {}
