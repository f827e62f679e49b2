import QtQuick
import Orvo.App

// AppBridge.library is named here in a comment only.
Item {
    property bool wide: AppBridge.layout.isCompact && AppBridge.gate.kind === 0
    property string label: "AppBridge.recording"
    /* AppBridge.ask.turns */
    visible: !AppBridge.launching && AppBridge.navigation.screen !== null
    Text {
        text: AppBridge.toast.message + AppBridge.account.name + AppBridge.statusCard.title
    }
}
