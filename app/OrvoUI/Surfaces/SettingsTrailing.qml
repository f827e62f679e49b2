pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Surfaces

// The control at the end of a settings row, by the row's kind, with the
// design system's plain controls: a switch, a segmented choice, a button,
// a read-only value, a status with its button, and for the settings that
// find their own data the model's value through the bridge. The row's
// identifier goes on the control.
Item {
    id: root

    // The SettingsRowView it ends.
    required property var row
    required property SettingsViewModel viewModel
    required property SettingsRowControls controls

    readonly property string kind: row.kind
    readonly property string rowID: row.identifier

    function press() {
        root.viewModel.press(root.row.groupIndex, root.row.index);
    }

    implicitWidth: controls.implicitWidth
    implicitHeight: controls.implicitHeight

    // One control, by the row's kind; the others make nothing.
    Row {
        id: controls
        anchors.verticalCenter: parent.verticalCenter

        Repeater {
            model: root.kind === "toggle" ? 1 : 0
            delegate: OrvoToggle {
                // Every switch answers to its key, whatever the row's identifier.
                objectName: AccessibilityID.settingsToggle(root.row.key)
                label: root.row.label
                enabled: !root.row.disabled
                isOn: root.viewModel.toggles[root.row.key] === true
                onToggled: (on) => root.viewModel.setToggle(root.row.key, on)
            }
        }

        Repeater {
            model: root.kind === "segment" ? 1 : 0
            delegate: SegmentedControl {
                objectName: root.rowID
                // The cadence is the account's: it changes only while signed in.
                enabled: root.row.key !== "cadence" || root.controls.signedIn
                segmentIDs: root.row.key === "webLayout" && root.controls.hasModel
                            ? ["brief", "report", "dashboard", "free"].map(
                                  (layout) => AccessibilityID.settingsWebLayout(layout))
                            : []
                options: root.row.options.map((label) => ({label: label}))
                selection: root.viewModel.segments[root.row.key] !== undefined
                           ? root.viewModel.segments[root.row.key] : root.row.selected
                onSelected: (index) => root.viewModel.setSegment(root.row.key, index)
                Accessible.name: root.row.label
            }
        }

        Repeater {
            model: root.kind === "button" ? 1 : 0
            delegate: OrvoButton {
                objectName: root.rowID
                text: root.row.text
                kind: root.row.danger ? "destructive" : "secondary"
                styleHeight: 24
                paddingX: 10
                fontSize: 12
                radius: 6
                enabled: !root.row.disabled
                Accessible.name: root.row.text
                onActivated: root.press()
            }
        }

        Repeater {
            model: root.kind === "value" || root.kind === "slider" || root.kind === "preview" ? 1 : 0
            delegate: Text {
                objectName: root.rowID
                text: root.row.text
                textFormat: Text.PlainText
                width: Math.min(implicitWidth, 280)
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.Wrap
                font: root.row.mono ? Type.mono(12 * Environment.uiScale)
                                    : Type.font(Type.Secondary, Environment.uiScale)
                color: Tok.t2
                Accessible.role: Accessible.StaticText
                Accessible.name: root.row.label + ": " + text
            }
        }

        Repeater {
            model: root.kind === "status" ? 1 : 0
            delegate: Row {
                objectName: root.rowID
                spacing: 10
                Accessible.role: Accessible.StaticText
                Accessible.name: root.row.label + ": " + root.row.text

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.row.text
                    textFormat: Text.PlainText
                    font: Type.font(Type.Secondary, Environment.uiScale)
                    color: root.row.tone === 1 ? Tok.localText : root.row.tone === 2 ? Tok.danger : Tok.t2
                }
                OrvoButton {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.row.buttonTitle !== ""
                    text: root.row.buttonTitle
                    kind: "secondary"
                    styleHeight: 24
                    paddingX: 10
                    fontSize: 12
                    radius: 6
                    Accessible.name: root.row.buttonTitle
                    onActivated: root.press()
                }
            }
        }

        Repeater {
            model: root.kind === "popup" ? 1 : 0
            delegate: T.AbstractButton {
                objectName: root.rowID
                implicitWidth: face.implicitWidth
                implicitHeight: face.implicitHeight
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.ComboBox
                Accessible.name: root.row.label + ": " + root.row.text

                PopupButton {
                    id: face
                    title: root.row.text
                }
                FocusRing {
                    anchors.fill: parent
                    visible: parent.visualFocus
                }
            }
        }

        Repeater {
            model: root.kind === "uiScale" && root.controls.hasModel ? 1 : 0
            delegate: Row {
                id: stepper
                readonly property int percent: AppBridge.layout.uiScalePercent
                objectName: root.rowID.length > 0 ? root.rowID : AccessibilityID.settingsUIScale
                spacing: 5
                Accessible.role: Accessible.Grouping
                Accessible.name: root.row.label
                Accessible.description: stepper.percent + " percent"

                OrvoButton {
                    objectName: AccessibilityID.settingsUIScaleMinus
                    text: "\u2212"
                    kind: "secondary"
                    styleHeight: 26
                    paddingX: 9
                    fontSize: 12
                    radius: 6
                    enabled: stepper.percent > 80
                    Accessible.name: qsTr("Smaller")
                    onActivated: AppBridge.layout.adjustUIScale(-0.1)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    horizontalAlignment: Text.AlignHCenter
                    text: stepper.percent + "%"
                    textFormat: Text.PlainText
                    font: Type.mono(12, Font.DemiBold)
                    color: Tok.t1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: stepper.percent + " percent"
                }
                OrvoButton {
                    objectName: AccessibilityID.settingsUIScalePlus
                    text: "+"
                    kind: "secondary"
                    styleHeight: 26
                    paddingX: 9
                    fontSize: 12
                    radius: 6
                    enabled: stepper.percent < 130
                    Accessible.name: qsTr("Larger")
                    onActivated: AppBridge.layout.adjustUIScale(0.1)
                }
            }
        }

        // The pop-up menus of the model's settings, and the service region.
        Repeater {
            model: root.controls.hasModel && (root.kind === "keepAudio" || root.kind === "speakerEngine"
                                              || root.kind === "noiseFilter"
                                              || root.kind === "translationDisplay"
                                              || root.kind === "serverRegion") ? 1 : 0
            delegate: SettingsPopupMenu {
                objectName: root.rowID
                label: root.row.label
                menu: root.kind === "keepAudio" ? root.controls.keepAudioMenu
                    : root.kind === "speakerEngine" ? root.controls.speakerEngineMenu
                    : root.kind === "noiseFilter" ? root.controls.noiseFilterMenu
                    : root.kind === "translationDisplay" ? root.controls.translationDisplayMenu
                    : root.controls.regionMenu
                onChosen: (index) => root.controls.choose(root.kind, index)
            }
        }

        Repeater {
            model: root.kind === "updateStatus" ? 1 : 0
            delegate: Row {
                id: update
                readonly property var face: root.controls.updateStatus
                spacing: 10

                UpdateStatusLabel {
                    objectName: AccessibilityID.settingsUpdatesStatus
                    anchors.verticalCenter: parent.verticalCenter
                    face: update.face
                }
                ProgressBar {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: update.face.showsBar === true && update.face.hasProgress === true
                    width: 150
                    fraction: update.face.progress !== undefined ? update.face.progress : 0
                    label: qsTr("App update download")
                }
                IndeterminateBar {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: update.face.showsBar === true && update.face.hasProgress !== true
                    width: 150
                }
                OrvoButton {
                    objectName: AccessibilityID.settingsUpdatesCheck
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Check for Updates…")
                    kind: "secondary"
                    styleHeight: 24
                    paddingX: 10
                    fontSize: 12
                    radius: 6
                    enabled: update.face.checkEnabled === true
                    Accessible.name: text
                    onActivated: root.press()
                }
            }
        }

        Repeater {
            model: root.kind === "allowedLanguages" ? 1 : 0
            delegate: Text {
                text: AppBridge.settings.allowedLanguagesLabel
                textFormat: Text.PlainText
                font: Type.font(Type.Secondary, Environment.uiScale)
                color: Tok.t2
                Accessible.role: Accessible.StaticText
                Accessible.name: root.row.label + ": " + text
            }
        }
    }
}
