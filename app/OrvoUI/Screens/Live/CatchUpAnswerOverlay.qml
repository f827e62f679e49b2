import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// Over the live transcript while a catch-up question is open: its card at
// the bottom edge, revealing the answer word by word. Escape closes the card
// while nothing else (a sheet, the rename popover) is open.
Item {
    id: root

    // The live screen's, shared with the ask bar; the answer streams while
    // this is on screen, and shows whole at once if the screen made it
    // `still`.
    required property CatchUpPresenter presenter
    readonly property bool reduceMotion: Environment.reduceMotion
    readonly property bool staticMotion: Environment.staticMotion
    readonly property bool shows: root.presenter.hasTurn

    Binding {
        target: root.presenter
        property: "active"
        value: root.visible
        restoreMode: Binding.RestoreNone
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.shows && root.visible && !AppBridge.navigation.sheetOpen
                 && AppBridge.navigation.renamePopoverGroup === ""
        onActivated: root.presenter.dismiss()
    }

    AnswerCard {
        id: card
        presenter: root.presenter
        visible: root.shows || opacity > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Metrics.space.l
        anchors.rightMargin: Metrics.space.l
        y: parent.height - height - 8
        opacity: root.shows ? 1 : 0
        // The slide is a translation, so a card that grows while it streams
        // stays on the bottom edge without animating.
        transform: Translate {
            y: root.shows || root.reduceMotion ? 0 : 8

            Behavior on y {
                enabled: !root.staticMotion && !root.reduceMotion
                NumberAnimation { duration: Metrics.motion.standardDuration; easing.type: Easing.OutCubic }
            }
        }

        Behavior on opacity {
            enabled: !root.staticMotion
            NumberAnimation { duration: Metrics.motion.standardDuration; easing.type: Easing.OutCubic }
        }
    }
}
