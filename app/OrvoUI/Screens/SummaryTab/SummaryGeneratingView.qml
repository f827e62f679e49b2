pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// The card shown in place of a summary (or a summary page) while the
// service writes it: the title with a running clock, five steps that
// advance on a schedule worked out from the meeting's length, the usual
// duration or a note that it takes longer, the privacy note, and beside
// them a schematic page whose blocks appear as the time passes. Only the
// time since `since` (seconds since 1970, none for now) and `lineCount`
// drive it; the presenter, handed in with the model's executor and wall
// clock (tests set its clock), counts from the card's making and redraws it
// every half second while the card shows, until the card goes.
//
// With reduce motion or static motion rows change without animation,
// blocks appear in place and the newest one does not pulse; the clock and
// the steps still advance.
Card {
    id: root

    property string style: "text"
    property string layout: "brief"
    property int lineCount: 0
    property var since
    required property SummaryGeneratingPresenter presenter
    readonly property bool animates: Environment.motionAllowed

    objectName: AccessibilityID.summaryGenerating
    radius: Metrics.radius.card
    fill: Tok.surface
    border: Tok.border
    implicitWidth: 640
    // How far the content stands in from the card's edges.
    readonly property real contentInset: 18
    // The side of a step's mark, which the line to the next step is centred under.
    readonly property real stepMarkSide: 24
    implicitHeight: content.implicitHeight + root.contentInset * 2
    Accessible.role: Accessible.StaticText
    Accessible.name: root.presenter.accessibilityLabel

    // The card's inputs, the running last: a tick waits on all of them.
    Binding {
        target: root.presenter
        property: "style"
        value: root.style
    }
    Binding {
        target: root.presenter
        property: "layout"
        value: root.layout
    }
    Binding {
        target: root.presenter
        property: "lineCount"
        value: root.lineCount
    }
    Binding {
        target: root.presenter
        property: "since"
        value: root.since
    }
    Binding {
        target: root.presenter
        property: "running"
        value: root.visible
    }
    Component.onCompleted: root.presenter.begin()
    Component.onDestruction: {
        if (root.presenter)
            root.presenter.end();
    }

    Row {
        id: content

        x: root.contentInset
        y: root.contentInset
        width: root.width - root.contentInset * 2
        spacing: 22

        Column {
            id: left

            width: Math.min(340, content.width * 0.55)

            Item {
                width: left.width
                height: titleRow.height + Metrics.space.m

                Row {
                    id: titleRow

                    spacing: Metrics.space.s

                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "auto_awesome"
                        size: 16
                        color: Tok.accentText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: left.width - 24 - clock.implicitWidth - 16
                        text: root.presenter.title
                        textFormat: Text.PlainText
                        color: Tok.t1
                        elide: Text.ElideRight
                        Styled.textStyle: Type.BodyEmphasis
                    }
                }
                Text {
                    id: clock
                    anchors.right: parent.right
                    anchors.verticalCenter: titleRow.verticalCenter
                    text: root.presenter.clock
                    textFormat: Text.PlainText
                    color: Tok.t2
                    font: Type.mono(Type.size(Type.Secondary), Font.Medium)
                }
            }

            Repeater {
                model: root.presenter.steps
                delegate: Row {
                    id: row

                    required property summaryGeneratingStep modelData
                    required property int index
                    readonly property string state: index < root.presenter.currentStep ? "done"
                                                    : index === root.presenter.currentStep ? "current"
                                                                                          : "upcoming"
                    readonly property bool last: index === root.presenter.steps.length - 1

                    spacing: Metrics.space.group
                    Accessible.role: Accessible.ListItem
                    Accessible.name: row.modelData.title
                    Accessible.description: row.state === "done" ? qsTr("Done")
                                            : row.state === "current" ? qsTr("In progress")
                                                                      : qsTr("Not started")

                    Column {
                        Rectangle {
                            width: root.stepMarkSide
                            height: width
                            radius: width / 2
                            color: row.state === "done" ? Tok.localSoft
                                   : row.state === "current" ? Tok.accentSoft : Tok.fill

                            Behavior on color {
                                enabled: root.animates
                                ColorAnimation { duration: 300; easing.type: Easing.OutQuad }
                            }

                            IconView {
                                anchors.centerIn: parent
                                visible: row.state !== "current"
                                icon: row.state === "done" ? "check" : row.modelData.icon
                                size: row.state === "done" ? 13 : 12
                                color: row.state === "done" ? Tok.localText : Tok.t3
                            }
                            Spinner {
                                anchors.centerIn: parent
                                visible: row.state === "current"
                                size: 13
                                color: Tok.accentText
                            }
                        }
                        Item {
                            visible: !row.last
                            width: root.stepMarkSide
                            height: 14

                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 2
                                height: parent.height
                                color: row.state === "done" ? Tok.alpha("localText", 0.5) : Tok.border
                            }
                        }
                    }
                    Text {
                        topPadding: 3
                        width: left.width - root.stepMarkSide - row.spacing
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        color: row.state === "upcoming" ? Tok.t3 : Tok.t1
                        elide: Text.ElideRight
                        Styled.textStyle: row.state === "current" ? Type.BodyEmphasis : Type.Body
                    }
                }
            }

            Text {
                topPadding: Metrics.space.group
                width: left.width
                text: root.presenter.estimateText
                textFormat: Text.PlainText
                color: Tok.t2
                wrapMode: Text.Wrap
                Styled.textStyle: Type.Meta
            }
            Text {
                topPadding: Metrics.space.xxs
                width: left.width
                text: qsTr("Only redacted transcript text is sent, never audio.")
                textFormat: Text.PlainText
                color: Tok.t3
                wrapMode: Text.Wrap
                Styled.textStyle: Type.Meta
            }
        }

        // The schematic page: hidden from assistive tools, which read the
        // card's one label.
        Item {
            id: preview

            // Whether the newest block pulses.
            readonly property bool pulsing: root.animates && root.visible
            // The newest block's opacity: 1, or pulsing towards 0.45.
            property real pulse: 1
            readonly property real innerWidth: width - Metrics.space.block * 2

            objectName: AccessibilityID.summaryGeneratingPreview
            width: content.width - left.width - content.spacing
            height: 210
            // The longer layouts' schematics run past the page's foot.
            clip: true
            Accessible.ignored: true

            ContinuousRect {
                anchors.fill: parent
                radius: Metrics.radius.popover
                color: Tok.win
                borderColor: Tok.border
                borderWidth: Metrics.dim.hairline
            }

            Column {
                x: Metrics.space.block
                y: Metrics.space.block
                spacing: Metrics.space.s

                Repeater {
                    model: root.presenter.rows
                    delegate: Row {
                        id: previewRow

                        required property summaryPreviewRow modelData

                        spacing: Metrics.space.s

                        Repeater {
                            model: previewRow.modelData.blocks
                            delegate: Item {
                                id: block

                                required property summaryPreviewBlock modelData
                                readonly property bool shown: modelData.index < root.presenter.visibleBlocks
                                readonly property bool newest: modelData.index === root.presenter.visibleBlocks - 1

                                width: modelData.width * preview.innerWidth
                                height: modelData.height
                                opacity: block.shown ? 1 : 0
                                transform: Translate {
                                    y: block.shown ? 0 : 6

                                    Behavior on y {
                                        enabled: root.animates
                                        NumberAnimation { duration: 450; easing.type: Easing.OutQuad }
                                    }
                                }

                                Behavior on opacity {
                                    enabled: root.animates
                                    NumberAnimation { duration: 450; easing.type: Easing.OutQuad }
                                }

                                ContinuousRect {
                                    anchors.fill: parent
                                    radius: block.modelData.kind <= 1 ? 3 : 7
                                    color: block.modelData.kind === 0 ? Tok.alpha("t3", 0.55)
                                           : block.modelData.kind === 2 || block.modelData.kind === 4 ? Tok.accentSoft
                                           : block.modelData.kind === 3 ? Tok.localSoft : Tok.fill
                                    opacity: block.newest && preview.pulsing ? preview.pulse : 1
                                }
                            }
                        }
                    }
                }
            }

            // The newest block's pulse, only where motion is allowed.
            SequentialAnimation {
                running: preview.pulsing
                loops: Animation.Infinite
                NumberAnimation {
                    target: preview
                    property: "pulse"
                    from: 1
                    to: 0.45
                    duration: 900
                    easing.type: Easing.InOutQuad
                }
                NumberAnimation {
                    target: preview
                    property: "pulse"
                    to: 1
                    duration: 900
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }
}
