import QtQuick
import Orvo.App

Item {
    property bool busy: AppBridge.recording.isRecording
    property var rows: AppBridge["library"]
    Text {
        text: AppBridge?.speakers.title
    }
}
