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
                objectName: root.rowID.length > 0 ? root.rowID : AccessibilityID.settingsToggle(root.row.key)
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
            model: root.kind === "uiScale" ? 1 : 0
            delegate: Row {
                objectName: root.rowID
                spacing: 6
                Accessible.role: Accessible.Grouping
                Accessible.name: root.row.label

                OrvoButton {
                    objectName: AccessibilityID.settingsUIScaleMinus
                    text: "−"
                    kind: "secondary"
                    styleHeight: 24
                    paddingX: 10
                    fontSize: 12
                    radius: 6
                    Accessible.name: qsTr("Smaller")
                    onActivated: AppBridge.layout.adjustUIScale(-0.1)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: AppBridge.layout.uiScalePercent + "%"
                    textFormat: Text.PlainText
                    font: Type.mono(12 * Environment.uiScale)
                    color: Tok.t2
                }
                OrvoButton {
                    objectName: AccessibilityID.settingsUIScalePlus
                    text: "+"
                    kind: "secondary"
                    styleHeight: 24
                    paddingX: 10
                    fontSize: 12
                    radius: 6
                    Accessible.name: qsTr("Larger")
                    onActivated: AppBridge.layout.adjustUIScale(0.1)
                }
            }
        }

        Repeater {
            model: root.kind === "keepAudio" ? 1 : 0
            delegate: SegmentedControl {
                readonly property var values: [AppEnums.AudioRetention.Week, AppEnums.AudioRetention.Month,
                                               AppEnums.AudioRetention.Quarter, AppEnums.AudioRetention.Forever]
                objectName: root.rowID
                options: [{label: qsTr("7 days")}, {label: qsTr("30 days")}, {label: qsTr("90 days")},
                          {label: qsTr("Forever")}]
                selection: values.indexOf(AppBridge.settings.audioRetention)
                onSelected: (index) => AppBridge.settings.audioRetention = values[index]
                Accessible.name: root.row.label
            }
        }

        Repeater {
            model: root.kind === "noiseFilter" ? 1 : 0
            delegate: SegmentedControl {
                readonly property var values: [AppEnums.NoiseFilter.Off, AppEnums.NoiseFilter.Deepfilternet,
                                               AppEnums.NoiseFilter.Rnnoise]
                objectName: root.rowID
                options: [{label: qsTr("Off")}, {label: qsTr("DeepFilterNet")}, {label: qsTr("RNNoise")}]
                selection: values.indexOf(AppBridge.settings.noiseFilter)
                onSelected: (index) => AppBridge.settings.noiseFilter = values[index]
                Accessible.name: root.row.label
            }
        }

        Repeater {
            model: root.kind === "speakerEngine" ? 1 : 0
            delegate: SegmentedControl {
                readonly property var values: [AppEnums.SpeakerEngine.Unified, AppEnums.SpeakerEngine.Hybrid]
                objectName: root.rowID
                options: [{label: qsTr("Standard")}, {label: qsTr("Earlier")}]
                selection: values.indexOf(AppBridge.settings.speakerEngine)
                onSelected: (index) => AppBridge.settings.speakerEngine = values[index]
                Accessible.name: root.row.label
            }
        }

        Repeater {
            model: root.kind === "updateStatus" ? 1 : 0
            delegate: OrvoButton {
                objectName: AccessibilityID.settingsUpdatesCheck
                text: qsTr("Check for Updates")
                kind: "secondary"
                styleHeight: 24
                paddingX: 10
                fontSize: 12
                radius: 6
                Accessible.name: text
                onActivated: root.press()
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
