import QtQuick

// A screen that makes its one presenter and hands its parts theirs; what
// only looks like a presenter being made is not one.
Item {
    id: root
    // bridge: AppBridge in a comment makes nothing
    property AppBridge bridge: null
    readonly property string note: "bridge: AppBridge"
    /* CatchUpPresenter { bridge: AppBridge } */
    HomeScreenModel {
        id: home
        bridge: AppBridge
    }
    MeetingCard {
        presenter: home.card
        cardBridge: null
    }
}
