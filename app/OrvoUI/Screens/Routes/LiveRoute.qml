import QtQuick
import Orvo.Screens

// The recording's screen with its menus and transcript column.
LiveScreen {
    sourceMenu: Component {
        LiveSourceMenu {}
    }
    contextMenu: Component {
        LiveContextMenu {}
    }
    translationMenu: Component {
        LiveTranslationMenu {}
    }
    transcriptColumn: Component {
        LiveTranscriptColumn {}
    }
}
