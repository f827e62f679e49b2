import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The live toolbar's translation: the button says whether live translation
// is on and what the engine does (a dot, a ring, a warning dot or a
// spinner); the popover offers the model's download or its progress with
// Cancel while the model is missing, downloading or failed, else the
// switch, the display mode, the target and "Translate all lines". Whether
// it is open is the screen model's `translationOpen`, which a start opens
// by itself while the model is missing.
ToolbarPopover {
    id: root

    property LiveScreenModel live: null
    readonly property bool open: root.live ? root.live.translationOpen : false

    function setOpen(open) {
        if (root.live)
            root.live.translationOpen = open;
    }

    objectName: AccessibilityID.liveTranslation
    bordered: false
    popoverWidth: 280
    isPresented: root.open
    onPresentedChangeRequested: (presented) => root.setOpen(presented)
    leftPadding: Metrics.space.snug
    rightPadding: Metrics.space.xs
    implicitHeight: Metrics.dim.compactControl
    ToolTip.visible: hovered && !root.open
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: menus.translationHelp
    Accessible.name: qsTr("Translation")
    Accessible.description: menus.translationValue

    LiveMenusModel {
        id: menus
        bridge: AppBridge
        // The screen model reads the window; a loaded slot has no layout of
        // its own until it is placed.
        windowWidth: root.live ? root.live.windowSize.width : WindowLayout.context.width
    }

    background: FocusedFill {
        radius: height / 2
        color: menus.translationOn ? Tok.translationSoft : "transparent"
        focused: root.visualFocus
    }

    label: Row {
        spacing: Metrics.space.tight
        height: Metrics.dim.compactControl

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: menus.translationIcon
            size: 15
            color: menus.translationTinted ? Tok.translation : Tok.t2
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: menus.translationText !== ""
            text: menus.translationText
            textFormat: Text.PlainText
            color: Tok.t1
            Styled.textStyle: Type.Control
        }
        Item {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            visible: menus.translationMark !== "none"
            width: 10
            height: width
            ToolTip.visible: markHover.hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: menus.translationMarkTooltip

            HoverHandler {
                id: markHover
            }
            Rectangle {
                anchors.centerIn: parent
                visible: menus.translationMark === "dot" || menus.translationMark === "warningDot"
                width: 6
                height: width
                radius: width / 2
                color: menus.translationMark === "warningDot" ? Tok.warn : Tok.translation
            }
            Rectangle {
                anchors.centerIn: parent
                visible: menus.translationMark === "ring"
                width: 7
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 1.5
                border.color: Tok.translation
            }
            Loader {
                anchors.centerIn: parent
                active: menus.translationMark === "spinner"
                sourceComponent: Spinner {
                    size: 10
                }
            }
        }
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "expand_more"
            size: 14
            color: Tok.t3
        }
    }

    component TrailingWord: Text {
        textFormat: Text.PlainText
        Styled.textStyle: Type.Meta
        font.weight: Font.DemiBold
    }

    PopoverRow {
        objectName: AccessibilityID.liveTranslationDownload
        visible: menus.translationContent === "downloadRow"
        iconName: "download"
        title: qsTr("Download translation files")
        detail: qsTr("Optional. Recording continues while it downloads.")
        onActivated: menus.downloadModel()

        TrailingWord {
            text: qsTr("Download")
            color: Tok.accentText
        }
    }
    PopoverRow {
        objectName: AccessibilityID.liveTranslationDownloadCancel
        visible: menus.translationContent === "downloadingRow"
        iconName: "downloading"
        title: qsTr("Translation downloading")
        detail: menus.downloadDetail
        onActivated: menus.cancelDownload()

        TrailingWord {
            text: qsTr("Cancel")
            color: Tok.t2
        }
    }

    Column {
        width: parent ? parent.width : 0
        visible: menus.translationContent === "fullMenu"

        PopoverRow {
            objectName: AccessibilityID.liveTranslationToggle
            iconName: "translate"
            title: qsTr("Live translation")
            detail: menus.translationToggleDetail
            selected: menus.translationOn
            Accessible.name: qsTr("Live translation")
            Accessible.description: menus.translationOn ? qsTr("On") : qsTr("Off")
            onActivated: menus.toggleTranslation()

            PopoverSwitch {
                isOn: menus.translationOn
            }
        }
        PopoverDivider {}
        PopoverSectionTitle {
            title: qsTr("Display")
        }
        Item {
            width: parent.width
            implicitHeight: modes.implicitHeight + Metrics.space.xs

            SegmentedControl {
                id: modes
                objectName: AccessibilityID.liveTranslationMode
                x: 8
                width: parent.width - x * 2
                options: [
                    {label: qsTr("Inline")},
                    {label: qsTr("Side by side")},
                    {label: qsTr("Only")},
                    {label: qsTr("Off")}
                ]
                selection: menus.displaySegment
                segmentHeight: 26
                fontSize: Type.size(Type.Secondary)
                paddingX: 6
                radius: Metrics.radius.button
                fullWidth: true
                onSelected: (index) => menus.setDisplaySegment(index)
            }
        }
        PopoverSectionTitle {
            title: qsTr("Translate to")
        }
        Repeater {
            model: menus.targets
            // Connected here, where the presenter is in scope.
            onItemAdded: (index, item) => {
                const code = menus.targets[index].code;
                item.activated.connect(() => menus.setTarget(code));
            }

            PopoverRow {
                id: targetRow
                required property translationChoice modelData
                objectName: AccessibilityID.liveTranslationTarget(targetRow.modelData.code)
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
            objectName: AccessibilityID.liveTranslateAll
            iconName: "subtitles"
            title: qsTr("Translate all lines")
            onActivated: {
                root.setOpen(false);
                menus.translateAllLines();
            }
        }
    }
}
