import QtQuick

// A screen that makes a second presenter beside its own.
Item {
    LiveScreenModel {
        id: screenModel
        bridge: AppBridge
    }
    CatchUpPresenter {
        bridge: AppBridge
    }
}
