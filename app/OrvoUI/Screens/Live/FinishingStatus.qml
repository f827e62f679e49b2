import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// While a stopped recording is finished: a spinner, the stage running and
// how long finishing has taken, with what comes next from 8 seconds on.
// The clock turns once a second on the kit's aligned ticker and reads the
// model's wall clock from `since`; a stage switch keeps counting. One
// element to assistive tools: the stage and the seconds.
//
//     FinishingStatus {
//         presenter: live.finishingStatus
//         settlingSpeakers: live.settlingSpeakers
//         since: live.finishingSince
//     }
Item {
    id: root

    // The live screen's.
    required property FinishingStatusModel presenter
    property bool settlingSpeakers: false
    // Seconds since 1970, or undefined.
    property var since
    readonly property FinishingStatusModel status: root.presenter

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.presenter.accessibleName

    Binding {
        target: root.presenter
        property: "settlingSpeakers"
        value: root.settlingSpeakers
        restoreMode: Binding.RestoreNone
    }
    Binding {
        target: root.presenter
        property: "since"
        value: root.since
        restoreMode: Binding.RestoreNone
    }
    AlignedTicker {
        start: root.presenter.tickStart
        interval: 1
        running: root.visible
        onTicked: root.presenter.read()
    }

    Row {
        id: row
        spacing: Metrics.space.snug

        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            size: 13
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            Text {
                text: root.presenter.title
                textFormat: Text.PlainText
                color: Tok.t1
                Styled.textStyle: Type.Label
                Accessible.ignored: true
            }
            Text {
                // Digits of one width, so the line does not shake.
                text: root.presenter.detail
                textFormat: Text.PlainText
                color: Tok.t2
                font: Type.mono(10.5 * Environment.uiScale)
                Accessible.ignored: true
            }
        }
    }
}
