import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The Summary tab's translation control: its label tells whether the
// summary is translated, being translated (with a line of its progress) or
// not; its popover offers the display, the target and the rows to
// translate or remove, or the translation model's download while it is
// missing. Whether the popover is open is the tab's `translationOpen`.
//
//     SummaryTranslationControl { tabState: tab.tabState }
ToolbarPopover {
    id: root

    required property DetailSummaryTabState tabState
    readonly property SummaryTranslationModel translation: translation
    readonly property bool still: Environment.reduceMotion || Environment.staticMotion

    objectName: AccessibilityID.summaryTranslationSettings
    bordered: true
    popoverWidth: 280
    isPresented: root.tabState.translationOpen
    onPresentedChangeRequested: (presented) => root.tabState.translationOpen = presented
    // Space opens it as a click does.
    Keys.onSpacePressed: root.presentedChangeRequested(!root.isPresented)
    Accessible.name: qsTr("Summary translation")
    Accessible.description: translation.labelText

    // Up and Down move through the popover's rows as Tab does.
    function step(forward: bool) {
        const current = root.Window.activeFocusItem;
        const next = current ? current.nextItemInFocusChain(forward) : null;
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason);
    }

    SummaryTranslationModel {
        id: translation
        tabState: root.tabState
    }

    label: Item {
        implicitWidth: face.implicitWidth
        implicitHeight: Metrics.dim.compactControl

        Row {
            id: face
            anchors.verticalCenter: parent.verticalCenter
            spacing: Metrics.space.snug

            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 15
                height: width

                Spinner {
                    anchors.centerIn: parent
                    visible: translation.labelSymbol === "spinner"
                    size: 13
                    color: Tok.translation
                    turning: visible && !root.still
                }
                IconView {
                    anchors.centerIn: parent
                    visible: translation.labelSymbol !== "spinner"
                    icon: translation.labelSymbol === "check" ? "check" : "translate"
                    size: 15
                    color: Tok.translation
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: translation.labelText
                textFormat: Text.PlainText
                color: Tok.t1
                Styled.textStyle: Type.Control
            }
            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "expand_more"
                size: 14
                color: Tok.t3
            }
        }

        // The draft's progress along the bottom edge, while it runs.
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 2
            visible: translation.labelLine
            clip: true

            Rectangle {
                height: parent.height
                radius: height / 2
                width: translation.lineWidth(parent.width, translation.fraction)
                color: Tok.translation
                Behavior on width {
                    enabled: !root.still
                    NumberAnimation { duration: 250 }
                }
            }
        }
    }

    // The model is missing or on its way.
    Column {
        width: parent ? parent.width : 0
        visible: translation.downloadPanel
        spacing: Metrics.space.group
        Keys.onDownPressed: root.step(true)
        Keys.onUpPressed: root.step(false)
        // In line with the section title.
        leftPadding: Metrics.space.s
        rightPadding: Metrics.space.s
        bottomPadding: Metrics.space.xs

        PopoverSectionTitle {
            title: qsTr("Translation")
        }
        Row {
            spacing: Metrics.space.s
            width: parent.width - parent.leftPadding - parent.rightPadding

            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: "download"
                size: 17
                color: Tok.translation
            }
            Column {
                width: parent.width - 25
                spacing: Metrics.space.xxs

                Text {
                    width: parent.width
                    text: qsTr("Translation files needed")
                    textFormat: Text.PlainText
                    color: Tok.t1
                    Styled.textStyle: Type.BodyStrong
                }
                Text {
                    width: parent.width
                    text: qsTr("Download once to translate this summary on this computer.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t2
                    Styled.textStyle: Type.Meta
                }
            }
        }
        Column {
            objectName: AccessibilityID.summaryTranslationDownloadProgress
            width: parent.width - parent.leftPadding - parent.rightPadding
            visible: translation.downloading
            spacing: Metrics.space.tight
            Accessible.role: Accessible.ProgressBar
            Accessible.name: translation.downloadText

            Text {
                text: translation.downloadText
                textFormat: Text.PlainText
                color: Tok.t2
                Styled.textStyle: Type.Meta
            }
            IndeterminateBar {
                width: parent.width
                height: 5
                visible: translation.downloadFraction < 0
                sweeping: visible
            }
            ProgressBar {
                width: parent.width
                height: 5
                visible: translation.downloadFraction >= 0
                fraction: Math.max(0, translation.downloadFraction)
                label: qsTr("Translation files download")
            }
        }
        CompactButton {
            objectName: AccessibilityID.summaryTranslationDownloadCancel
            visible: translation.downloading
            text: qsTr("Cancel")
            fontSize: Type.size(Type.Secondary)
            Accessible.name: text
            onActivated: translation.cancelDownload()
        }
        OrvoButton {
            objectName: AccessibilityID.summaryTranslationDownload
            visible: !translation.downloading
            text: qsTr("Download translation model")
            kind: "primary"
            styleHeight: 30
            paddingX: 12
            fontSize: Type.size(Type.Control)
            fontWeight: Font.DemiBold
            radius: Metrics.radius.control
            Accessible.name: text
            onActivated: translation.download()
        }
    }

    // The model is there (or cannot be had, which its toasts tell).
    Column {
        width: parent ? parent.width : 0
        visible: !translation.downloadPanel
        Keys.onDownPressed: root.step(true)
        Keys.onUpPressed: root.step(false)

        PopoverSectionTitle {
            title: qsTr("Display")
        }
        Item {
            width: parent.width
            implicitHeight: modes.implicitHeight + Metrics.space.xs

            SegmentedControl {
                id: modes
                objectName: AccessibilityID.summaryTranslationDisplay
                x: Metrics.space.s
                width: parent.width - Metrics.space.s * 2
                options: [
                    {label: qsTr("Inline")},
                    {label: qsTr("Side by side")},
                    {label: qsTr("Only")},
                    {label: qsTr("Off")}
                ]
                selection: translation.displaySegment
                segmentHeight: 26
                fontSize: Type.size(Type.Secondary)
                paddingX: 6
                radius: Metrics.radius.button
                fullWidth: true
                Accessible.name: qsTr("Display")
                onSelected: (index) => translation.chooseDisplay(index)
            }
        }
        PopoverSectionTitle {
            title: qsTr("Translate to")
        }
        Repeater {
            model: translation.targets
            // Connected here, where the presenter is in scope.
            onItemAdded: (index, item) => {
                const code = translation.targets[index].code;
                item.activated.connect(() => translation.chooseTarget(code));
            }

            PopoverRow {
                id: targetRow
                required property translationChoice modelData
                objectName: AccessibilityID.summaryTranslationTarget(targetRow.modelData.code)
                title: targetRow.modelData.label
                selected: targetRow.modelData.selected

                IconView {
                    visible: targetRow.modelData.selected
                    icon: "check"
                    size: 14
                    color: Tok.accentText
                }
            }
        }
        PopoverDivider {}
        PopoverRow {
            objectName: AccessibilityID.summaryTranslateDocument
            iconName: "translate"
            title: qsTr("Translate summary")
            enabled: !translation.busy
            onActivated: translation.translateDocument()
        }
        PopoverRow {
            objectName: AccessibilityID.summaryRemoveTranslation
            visible: translation.hasTranslation
            title: qsTr("Remove translation")
            onActivated: translation.removeTranslation(true)
        }
    }
}
