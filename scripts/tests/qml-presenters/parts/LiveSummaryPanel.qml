import QtQuick

// A part that makes its own presenter instead of taking the screen's.
Item {
    LiveSummaryPanelModel {
        bridge: AppBridge
    }
    SpeakersPresenter { bridge: root.bridge }
}
