pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The card that ends a paused recording in three steps: name the speakers,
// choose the template, then finish with or without a summary. The step is
// the model's sheet case, the template the model's choice; the sheet owns
// only the typed names of the speakers step, which live as long as it does.
// The model's toast shows inside the card while it is open. There is no
// cancel and no Escape: the footer resumes or finishes the recording.
// Return presses the step's primary button unless a name field took it.
SheetCard {
    id: root

    property int step: 1
    // A case written without its page shows the first.
    readonly property int shownStep: Math.max(1, Math.min(3, root.step))
    readonly property alias sheetModel: sheetModel
    readonly property EndOfMeetingNamingDraft draft: sheetModel.draft
    readonly property alias stepArea: stepContent
    readonly property bool still: Environment.staticMotion

    objectName: AccessibilityID.endOfMeetingSheet
    cardWidth: 600
    title: sheetModel.heading
    focus: true
    visible: sheetModel.paused

    function primary() {
        if (root.shownStep === 3)
            sheetModel.finish(true);
        else
            root.next();
    }
    // Each step's view comes from its own file, made afresh with the
    // sheet's draft or model.
    function showStep() {
        const shown = root.shownStep;
        if (shown === stepContent.shown)
            return;
        stepContent.shown = shown;
        if (shown === 1)
            stepContent.setSource(Qt.resolvedUrl("EndOfMeetingSpeakersStep.qml"), {
                draft: root.draft
            });
        else
            stepContent.setSource(Qt.resolvedUrl(shown === 2 ? "EndOfMeetingTemplateStep.qml"
                                                             : "EndOfMeetingGenerateStep.qml"), {
                sheetModel: sheetModel
            });
    }
    function next() {
        if (root.shownStep === 1)
            root.draft.commitSpeakers();
        sheetModel.goToStep(root.shownStep + 1);
    }

    Keys.onReturnPressed: event => {
        event.accepted = true;
        root.primary();
    }
    Keys.onEnterPressed: event => {
        event.accepted = true;
        root.primary();
    }
    onShownStepChanged: root.showStep()
    Component.onCompleted: {
        root.showStep();
        sheetModel.reportShown();
        root.forceActiveFocus();
    }

    EndOfMeetingSheetModel {
        id: sheetModel
        bridge: AppBridge
    }

    component PlainButton: T.AbstractButton {
        id: plainButton
        implicitWidth: plainButton.implicitContentWidth + plainButton.leftPadding
            + plainButton.rightPadding
        implicitHeight: plainButton.implicitContentHeight + plainButton.topPadding
            + plainButton.bottomPadding
        focusPolicy: Qt.TabFocus
        leftPadding: Metrics.space.group
        rightPadding: Metrics.space.group
        topPadding: Metrics.space.tight
        bottomPadding: Metrics.space.tight
        Accessible.role: Accessible.Button
        Accessible.name: plainButton.text
        Accessible.onPressAction: plainButton.clicked()
        Keys.onReturnPressed: event => {
            event.accepted = true;
            plainButton.clicked();
        }
        Keys.onSpacePressed: event => {
            event.accepted = true;
            plainButton.clicked();
        }
        contentItem: Text {
            text: plainButton.text
            textFormat: Text.PlainText
            color: Tok.t2
            font: ComponentRules.font(false, Type.size(Type.Body), Font.Normal)
            verticalAlignment: Text.AlignVCenter
        }
        background: ContinuousRect {
            radius: Metrics.radius.control
            color: plainButton.hovered ? Tok.hover : "transparent"
            FocusRing {
                anchors.fill: parent
                radius: Metrics.radius.control
                visible: plainButton.visualFocus
            }
        }
    }

    Column {
        id: stack
        width: root.width

        // Header: what ended, and where in the three steps the user is.
        Item {
            width: stack.width
            height: header.implicitHeight + 30

            ColumnLayout {
                id: header
                x: Metrics.inset.sheetSide
                y: 18
                width: parent.width - x * 2
                spacing: Metrics.space.m

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.space.s

                    Text {
                        Layout.fillWidth: true
                        text: sheetModel.heading
                        textFormat: Text.PlainText
                        color: Tok.t1
                        font: ComponentRules.font(false, 16, Font.Bold)
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        Layout.maximumWidth: header.width / 2
                        text: sheetModel.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Tok.t2
                        Styled.textStyle: Type.Secondary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                RowLayout {
                    id: indicator
                    readonly property string spoken: qsTr("Step %1 of 3").arg(root.shownStep)

                    objectName: AccessibilityID.endOfMeetingIndicator
                    Layout.fillWidth: true
                    spacing: Metrics.space.snug
                    Accessible.role: Accessible.StaticText
                    Accessible.name: indicator.spoken

                    Repeater {
                        model: [qsTr("Name speakers"), qsTr("Choose template"), qsTr("Generate")]
                        delegate: ColumnLayout {
                            id: segment
                            required property string modelData
                            required property int index
                            readonly property int segmentStep: segment.index + 1
                            readonly property bool current: segment.segmentStep === root.shownStep
                            readonly property alias bar: bar
                            readonly property alias label: label

                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: Metrics.space.tight

                            Rectangle {
                                id: bar
                                Layout.fillWidth: true
                                implicitHeight: 3
                                radius: 1.5
                                color: segment.segmentStep <= root.shownStep ? Tok.accent : Tok.fill
                            }
                            Text {
                                id: label
                                Layout.fillWidth: true
                                text: segment.segmentStep + ". " + segment.modelData
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: segment.current ? Tok.t1 : Tok.t2
                                font: ComponentRules.font(false, Type.size(Type.Label),
                                                          segment.current ? Font.Bold : Font.Normal)
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
            Hairline {
                edge: Qt.BottomEdge
                color: Tok.border
            }
        }

        // The step's content, made afresh for each step; it rises into
        // place (only fades with reduce motion, neither under still frames).
        Loader {
            id: stepContent
            objectName: AccessibilityID.endOfMeetingContent
            width: stack.width
            height: stepContent.implicitHeight
            property int shown: 0
            transform: Translate {
                id: rise
            }
            onLoaded: {
                // The focused control may have gone with the last step;
                // the card keeps Return either way.
                if (root.visible)
                    root.forceActiveFocus();
                enter.stop();
                if (root.still) {
                    stepContent.opacity = 1;
                    rise.y = 0;
                    return;
                }
                stepContent.opacity = 0;
                rise.y = Environment.reduceMotion ? 0 : 8;
                enter.start();
            }
            readonly property alias rise: rise

            ParallelAnimation {
                id: enter
                NumberAnimation {
                    target: stepContent
                    property: "opacity"
                    to: 1
                    duration: Metrics.motion.standardDuration
                    easing: Metrics.motion.easeOut
                }
                NumberAnimation {
                    target: rise
                    property: "y"
                    to: 0
                    duration: Metrics.motion.standardDuration
                    easing: Metrics.motion.easeOut
                }
            }
        }

        // The model's toast, here rather than in the window while the card
        // covers it.
        Item {
            width: stack.width
            height: AppBridge.toast.shown ? toast.height + 10 : 0
            visible: AppBridge.toast.shown

            ToastView {
                id: toast
                x: Math.round((parent.width - width) / 2)
                message: AppBridge.toast.text
                failure: AppBridge.toast.failure
                guidance: AppBridge.toast.guidance
                undoable: AppBridge.toast.hasUndo
                hasCountdown: AppBridge.toast.hasUndo
                countdownStart: AppBridge.toast.countdown.start
                countdownSeconds: AppBridge.toast.countdown.seconds
                onUndo: AppBridge.toast.dismissToast(true)
            }
        }

        // Footer.
        Item {
            width: stack.width
            height: footer.implicitHeight + 28

            Hairline {
                edge: Qt.TopEdge
                color: Tok.border
            }
            RowLayout {
                id: footer
                x: Metrics.inset.sheetSide
                y: 12
                width: parent.width - x * 2
                spacing: Metrics.space.s

                PlainButton {
                    objectName: AccessibilityID.endOfMeetingSkipAI
                    visible: root.shownStep === 3
                    text: qsTr("Skip AI, keep transcript only")
                    onClicked: sheetModel.finish(false)
                }
                PlainButton {
                    objectName: AccessibilityID.endOfMeetingSkipNaming
                    visible: root.shownStep === 1
                    text: qsTr("Skip naming")
                    onClicked: {
                        root.draft.discard();
                        sheetModel.goToStep(2);
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                FooterButton {
                    objectName: AccessibilityID.endOfMeetingBack
                    visible: root.shownStep > 1
                    text: qsTr("Back")
                    Accessible.name: text
                    onActivated: sheetModel.goToStep(root.shownStep - 1)
                }
                FooterButton {
                    objectName: AccessibilityID.endOfMeetingResume
                    visible: root.shownStep === 1
                    text: qsTr("Resume recording")
                    Accessible.name: text
                    onActivated: sheetModel.resume()
                }
                FooterPrimaryButton {
                    objectName: AccessibilityID.endOfMeetingContinue
                    visible: root.shownStep < 3
                    text: qsTr("Continue")
                    Accessible.name: text
                    onActivated: root.next()
                }
                FooterPrimaryButton {
                    objectName: AccessibilityID.endOfMeetingOpenMeeting
                    visible: root.shownStep === 3
                    text: sheetModel.finishText
                    Accessible.name: text
                    onActivated: sheetModel.finish(true)
                }
            }
        }
    }
}
