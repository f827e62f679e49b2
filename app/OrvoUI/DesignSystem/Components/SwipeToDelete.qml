import QtQuick
import Orvo.DesignSystem

// A row that deletes with a two-finger swipe to the right: the content
// slides under the fingers over a red strip with a bin; a swipe of 170
// points, or of 70 at 700 points a second, deletes with a short sweep,
// anything less springs back. Only the row under the pointer listens.
//
//     SwipeToDelete {
//         width: parent.width; height: 44
//         deleteAction: library.deleteMeeting
//         deleteArgument: meetingId
//         MeetingRowContent { anchors.fill: parent }
//     }
Item {
    id: root

    default property alias content: body.data
    property alias deleteAction: row.deleteAction
    property alias deleteArgument: row.deleteArgument
    readonly property alias swipe: row
    readonly property alias body: body
    readonly property alias reveal: reveal
    // Null while the row is at rest.
    readonly property Item bin: (reveal.item as SwipeStrip)?.bin ?? null
    // The progress as drawn, moving with the content.
    property real shownProgress: row.progress

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    SwipeDeleteRow {
        id: row
        armed: hover.hovered
        reduceMotion: Environment.reduceMotion
    }
    HoverHandler {
        id: hover
    }

    Behavior on shownProgress {
        enabled: row.motion === SwipeDeleteRow.Spring || row.motion === SwipeDeleteRow.Sweep
        NumberAnimation {
            duration: row.motion === SwipeDeleteRow.Sweep ? 180 : 350
            easing.type: row.motion === SwipeDeleteRow.Sweep ? Easing.InQuad : Easing.OutBack
            easing.overshoot: 0.6
        }
    }

    // Behind the content and as wide as it has moved; it takes no input.
    // Made only while the row is moved: every row of a list has one, and
    // most rows are never swiped.
    Loader {
        id: reveal
        width: Math.max(body.x, 0)
        height: root.height
        active: body.x > 0
        sourceComponent: SwipeStrip {}
        onLoaded: (reveal.item as SwipeStrip).progress = Qt.binding(() => root.shownProgress)
    }

    Item {
        id: body
        width: root.width
        height: root.height
        x: row.offset
        opacity: row.leaving ? 0 : 1

        Behavior on x {
            enabled: row.motion === SwipeDeleteRow.Spring || row.motion === SwipeDeleteRow.Sweep
            NumberAnimation {
                duration: row.motion === SwipeDeleteRow.Sweep ? 180 : 350
                easing.type: row.motion === SwipeDeleteRow.Sweep ? Easing.InQuad : Easing.OutBack
                easing.overshoot: 0.6
            }
        }
        Behavior on opacity {
            enabled: row.motion === SwipeDeleteRow.FadeIn
            NumberAnimation {
                duration: Metrics.motion.fastDuration
                easing.type: Easing.OutQuad
            }
        }
    }
}
