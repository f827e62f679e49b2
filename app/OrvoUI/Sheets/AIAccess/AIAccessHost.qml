pragma ComponentBehavior: Bound
import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// Where the consent sheet lives over the window: exactly while the model
// holds a request, one AIAccessConfirmation made afresh for each request,
// entering with a fade and an 8-point rise (a fade alone under reduce
// motion, at once for still frames). `shown` tells the window to hide the
// rest of itself from assistive technologies meanwhile. What places it hands
// it the presenter it reads the request from.
Item {
    id: host

    required property AIAccessPresenter access
    readonly property bool shown: host.access.requestOpen

    Repeater {
        // A new request is a new model, so a new sheet with fresh state.
        model: host.access.requestOpen ? [host.access.request] : []
        delegate: AIAccessConfirmation {
            id: sheet

            required property aiAccessRequest modelData
            readonly property bool still: Environment.staticMotion
            readonly property real rise: sheet.still || Environment.reduceMotion ? 0 : 8

            width: host.width
            height: host.height
            request: modelData
            opacity: sheet.still ? 1 : 0
            transform: Translate {
                id: lift
                y: sheet.rise
            }
            Component.onCompleted: {
                if (sheet.still) {
                    lift.y = 0;
                    return;
                }
                enter.start();
                sheet.forceActiveFocus();
            }

            ParallelAnimation {
                id: enter
                NumberAnimation {
                    target: sheet
                    property: "opacity"
                    to: 1
                    duration: Environment.reduceMotion ? 150 : 180
                    easing: Metrics.motion.easeOut
                }
                NumberAnimation {
                    target: lift
                    property: "y"
                    to: 0
                    duration: Metrics.motion.standardDuration
                    easing: Metrics.motion.easeOut
                }
            }
        }
    }
}
