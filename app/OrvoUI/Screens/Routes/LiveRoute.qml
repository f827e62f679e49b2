import QtQuick
import Orvo.Screens

// The recording's screen with its menus and transcript column, each made
// with the screen's model, which owns their presenters.
LiveScreen {
    sourceMenu: Qt.resolvedUrl("../Live/LiveSourceMenu.qml")
    contextMenu: Qt.resolvedUrl("../Live/LiveContextMenu.qml")
    translationMenu: Qt.resolvedUrl("../Live/LiveTranslationMenu.qml")
    transcriptColumn: Qt.resolvedUrl("../Live/LiveTranscriptColumn.qml")
}
