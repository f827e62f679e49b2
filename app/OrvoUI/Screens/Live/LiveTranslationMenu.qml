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

    // The live screen's model, whose menus' presenter the three menus
    // share.
    required property LiveScreenModel live
    readonly property LiveMenusModel presenter: root.live.menus
    readonly property bool open: root.live.translationOpen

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
    ToolTip.text: root.presenter.translationHelp
    Accessible.name: qsTr("Translation")
    Accessible.description: root.presenter.translationValue

    // The width the toolbar's row follows, as the screen reads it: a
    // loaded slot has no layout of its own until it is placed.
    Binding {
        target: root.presenter
        property: "windowWidth"
        value: root.live.contentWidth
        restoreMode: Binding.RestoreNone
    }

    background: FocusedFill {
        radius: height / 2
        color: root.presenter.translationOn ? Tok.translationSoft : "transparent"
        focused: root.visualFocus
    }

    label: Row {
        spacing: Metrics.space.tight
        height: Metrics.dim.compactControl

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: root.presenter.translationIcon
            size: 15
            color: root.presenter.translationTinted ? Tok.translation : Tok.t2
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.presenter.translationText !== ""
            text: root.presenter.translationText
            textFormat: Text.PlainText
            color: Tok.t1
            Styled.textStyle: Type.Control
        }
        Item {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            visible: root.presenter.translationMark !== "none"
            width: 10
            height: width
            ToolTip.visible: markHover.hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: root.presenter.translationMarkTooltip

            HoverHandler {
                id: markHover
            }
            Rectangle {
                anchors.centerIn: parent
                visible: root.presenter.translationMark === "dot" || root.presenter.translationMark === "warningDot"
                width: 6
                height: width
                radius: width / 2
                color: root.presenter.translationMark === "warningDot" ? Tok.warn : Tok.translation
            }
            Rectangle {
                anchors.centerIn: parent
                visible: root.presenter.translationMark === "ring"
                width: 7
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 1.5
                border.color: Tok.translation
            }
            Loader {
                anchors.centerIn: parent
                active: root.presenter.translationMark === "spinner"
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
        visible: root.presenter.translationContent === "downloadRow"
        iconName: "download"
        title: qsTr("Download translation files")
        detail: qsTr("Optional. Recording continues while it downloads.")
        onActivated: root.presenter.downloadModel()

        TrailingWord {
            text: qsTr("Download")
            color: Tok.accentText
        }
    }
    PopoverRow {
        objectName: AccessibilityID.liveTranslationDownloadCancel
        visible: root.presenter.translationContent === "downloadingRow"
        iconName: "downloading"
        title: qsTr("Translation downloading")
        detail: root.presenter.downloadDetail
        onActivated: root.presenter.cancelDownload()

        TrailingWord {
            text: qsTr("Cancel")
            color: Tok.t2
        }
    }

    Column {
        width: parent ? parent.width : 0
        visible: root.presenter.translationContent === "fullMenu"

        PopoverRow {
            objectName: AccessibilityID.liveTranslationToggle
            iconName: "translate"
            title: qsTr("Live translation")
            detail: root.presenter.translationToggleDetail
            selected: root.presenter.translationOn
            Accessible.name: qsTr("Live translation")
            Accessible.description: root.presenter.translationOn ? qsTr("On") : qsTr("Off")
            onActivated: root.presenter.toggleTranslation()

            PopoverSwitch {
                isOn: root.presenter.translationOn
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
                selection: root.presenter.displaySegment
                segmentHeight: 26
                fontSize: Type.size(Type.Secondary)
                paddingX: 6
                radius: Metrics.radius.button
                fullWidth: true
                onSelected: (index) => root.presenter.setDisplaySegment(index)
            }
        }
        PopoverSectionTitle {
            title: qsTr("Translate to")
        }
        Repeater {
            model: root.presenter.targets
            // Connected here, where the presenter is in scope.
            onItemAdded: (index, item) => {
                const code = root.presenter.targets[index].code;
                item.activated.connect(() => root.presenter.setTarget(code));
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
                root.presenter.translateAllLines();
            }
        }
    }
}
