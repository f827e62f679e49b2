import QtQuick

// A part over the presenter it is handed.
Item {
    required property MeetingCardModel presenter
    property var cardBridge
    property AppBridge bridge: null
}
