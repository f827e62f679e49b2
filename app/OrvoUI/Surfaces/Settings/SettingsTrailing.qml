pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Surfaces

// The control at the end of a settings row, by the row's kind, with the
// design system's plain controls: a switch, a segmented choice, a button,
// a read-only value, a status with its button, a command with its copy
// button, and for the settings that find their own data the model's value
// through the bridge. The row's identifier goes on the control.
Item {
    id: root

    // The SettingsRowView it ends.
    required property var row
    required property SettingsViewModel viewModel
    required property SettingsRowControls controls

    readonly property string kind: row.kind
    readonly property string rowID: row.identifier
    // The widest a value or a command runs before it wraps.
    readonly property real textWidth: 280
    // The room between a control's status or text and its button.
    readonly property real buttonGap: 10

    function press() {
        root.viewModel.press(root.row.groupIndex, root.row.index);
    }

    implicitWidth: controls.implicitWidth
    implicitHeight: controls.implicitHeight

    // One control, by the row's kind; the others make nothing, and so do
    // the kinds that read the model through the bridge while there is none.
    // (A Loader cannot make a component of a file that binds its components,
    // so a Repeater of at most one.)
    Row {
        id: controls
        readonly property var components: ({
            toggle: toggleControl,
            segment: segmentControl,
            button: buttonControl,
            value: valueControl,
            status: statusControl,
            command: commandControl,
            slider: sliderControl,
            meter: meterControl,
            swatches: swatchesControl,
            popup: popupControl,
            uiScale: uiScaleControl,
            keepAudio: modelMenuControl,
            speakerEngine: modelMenuControl,
            noiseFilter: modelMenuControl,
            translationDisplay: modelMenuControl,
            modelThreads: modelMenuControl,
            serverRegion: modelMenuControl,
            updateStatus: updateStatusControl,
            translationEngine: translationEngineControl,
            translationStorage: translationStorageControl,
            modelBudget: modelBudgetControl,
            translationPlan: translationPlanControl,
            translationDestination: translationDestinationControl
        })
        readonly property var modelKinds: ["uiScale", "keepAudio", "speakerEngine", "noiseFilter",
            "translationDisplay", "modelThreads", "serverRegion", "translationEngine",
            "translationStorage", "modelBudget", "translationPlan", "translationDestination"]
        readonly property Component control:
            root.controls.hasModel || !controls.modelKinds.includes(root.kind)
            ? controls.components[root.kind] ?? null : null
        anchors.verticalCenter: parent.verticalCenter

        MadeWhile {
            when: controls.control
            delegate: controls.control
        }

        Component {
            id: toggleControl

            OrvoToggle {
                // Every switch answers to its key, whatever the row's identifier.
                objectName: AccessibilityID.settingsToggle(root.row.key)
                label: root.row.label
                enabled: !root.row.disabled
                isOn: root.viewModel.toggles[root.row.key] === true
                onToggled: (on) => root.viewModel.setToggle(root.row.key, on)
            }
        }

        Component {
            id: segmentControl

            SegmentedControl {
                id: segments

                function shown(): int {
                    return root.viewModel.segments[root.row.key] !== undefined
                        ? root.viewModel.segments[root.row.key] : root.row.selected;
                }

                objectName: root.rowID
                // The cadence is the account's: it changes only while signed in.
                enabled: root.row.key !== "cadence" || root.controls.signedIn
                segmentIDs: root.row.key === "webLayout" && root.controls.hasModel
                            ? ["brief", "report", "dashboard", "free"].map(
                                  (layout) => AccessibilityID.settingsWebLayout(layout))
                            : []
                options: root.row.options.map((label) => ({label: label}))
                selection: segments.shown()
                // A change the settings refuse (AI on without consent or a
                // service) leaves the segment they keep selected.
                onSelected: (index) => {
                    root.viewModel.setSegment(root.row.key, index);
                    segments.selection = Qt.binding(() => segments.shown());
                }
                Accessible.name: root.row.label
            }
        }

        Component {
            id: buttonControl

            SmallButton {
                objectName: root.rowID
                text: root.row.text
                kind: root.row.danger ? "destructive" : "secondary"
                enabled: !root.row.disabled
                // The row's title first: the button's word alone ("Delete…")
                // does not say what it acts on.
                Accessible.name: root.row.label + ": " + root.row.text
                onActivated: root.press()
            }
        }

        Component {
            id: valueControl

            Text {
                objectName: root.rowID
                text: root.row.text
                textFormat: Text.PlainText
                width: Math.min(implicitWidth, root.textWidth)
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.Wrap
                font: root.row.mono ? Type.mono(Type.size(Type.Secondary) * Environment.uiScale)
                                    : Type.font(Type.Secondary, Environment.uiScale)
                color: Tok.t2
                Accessible.role: Accessible.StaticText
                Accessible.name: root.row.label + ": " + text
            }
        }

        Component {
            id: statusControl

            Row {
                id: status
                readonly property settingsToneFace face: root.controls.statusTone(root.row.tone)
                readonly property settingsStatusIDs ids: root.controls.statusIDs(root.rowID)
                objectName: root.rowID
                spacing: root.buttonGap

                StatusLabel {
                    objectName: status.ids.status
                    anchors.verticalCenter: parent.verticalCenter
                    size: 12
                    weight: Font.DemiBold
                    icon: status.face.icon
                    text: root.row.text
                    tint: Tok[status.face.ink]
                    Accessible.name: root.row.label + ": " + root.row.text
                }
                SmallButton {
                    objectName: status.ids.button
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.row.buttonTitle !== ""
                    text: root.row.buttonTitle
                    Accessible.name: root.row.label + ": " + root.row.buttonTitle
                    onActivated: root.press()
                }
            }
        }

        Component {
            id: commandControl

            Row {
                spacing: root.buttonGap

                Text {
                    // The mono face without its ligatures: "--" must read
                    // as the two characters the command holds.
                    readonly property font face: Type.mono(12 * Environment.uiScale)
                    objectName: root.rowID
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.row.text
                    textFormat: Text.PlainText
                    width: Math.min(implicitWidth, root.textWidth)
                    horizontalAlignment: Text.AlignRight
                    // At the space before the option where it can: a
                    // long path alone breaks anywhere.
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font.family: face.family
                    font.pointSize: face.pointSize
                    font.weight: face.weight
                    font.preferShaping: false
                    color: Tok.t1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: root.row.label + ": " + text
                }
                SmallButton {
                    objectName: AccessibilityID.settingsShortcutsCommandCopy
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Copy")
                    Accessible.name: qsTr("Copy the command")
                    onActivated: root.press()
                }
            }
        }

        // Pictures of the mock table: a slider, an input level and the
        // colour dots.
        Component {
            id: sliderControl

            SliderLook {
                fraction: root.row.sliderValue
                value: root.row.text
                label: root.row.label
            }
        }
        Component {
            id: meterControl

            LevelMeter {
                width: 46
                level: 0.5
                label: qsTr("Input")
            }
        }
        Component {
            id: swatchesControl

            Row {
                rightPadding: Metrics.space.xs
                spacing: Metrics.space.snug
                Accessible.role: Accessible.Graphic
                Accessible.name: root.row.label

                Repeater {
                    model: root.controls.swatches
                    delegate: Item {
                        id: swatch
                        required property color modelData
                        required property int index
                        width: 18
                        height: 26

                        Rectangle {
                            anchors.centerIn: parent
                            width: swatch.width
                            height: width
                            radius: width / 2
                            color: swatch.modelData
                        }
                        // The first dot is the chosen one.
                        Rectangle {
                            anchors.centerIn: parent
                            visible: swatch.index === 0
                            width: swatch.height
                            height: width
                            radius: width / 2
                            color: "transparent"
                            border.width: 2
                            border.color: Tok.accent
                        }
                    }
                }
            }
        }

        Component {
            id: popupControl

            // no press action: a picture of the row's choice, which no click opens either.
            T.AbstractButton {
                objectName: root.rowID
                implicitWidth: face.implicitWidth
                implicitHeight: face.implicitHeight
                focusPolicy: Qt.TabFocus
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

        Component {
            id: uiScaleControl

            Row {
                id: stepper
                readonly property int percent: AppBridge.layout.uiScalePercent
                objectName: root.rowID.length > 0 ? root.rowID : AccessibilityID.settingsUIScale
                spacing: Metrics.space.tight
                Accessible.role: Accessible.Grouping
                Accessible.name: root.row.label
                Accessible.description: stepper.percent + " percent"

                OrvoButton {
                    objectName: AccessibilityID.settingsUIScaleMinus
                    text: "\u2212"
                    kind: "secondary"
                    styleHeight: 26
                    paddingX: 9
                    fontSize: Type.size(Type.Secondary)
                    radius: Metrics.radius.control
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
                    font: Type.mono(Type.size(Type.Secondary), Font.DemiBold)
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
                    fontSize: Type.size(Type.Secondary)
                    radius: Metrics.radius.control
                    enabled: stepper.percent < 130
                    Accessible.name: qsTr("Larger")
                    onActivated: AppBridge.layout.adjustUIScale(0.1)
                }
            }
        }

        // The pop-up menus of the model's settings (the models' threads among
        // them), and the service region.
        Component {
            id: modelMenuControl

            SettingsPopupMenu {
                objectName: root.rowID
                label: root.row.label
                menu: root.kind === "keepAudio" ? root.controls.keepAudioMenu
                    : root.kind === "speakerEngine" ? root.controls.speakerEngineMenu
                    : root.kind === "noiseFilter" ? root.controls.noiseFilterMenu
                    : root.kind === "translationDisplay" ? root.controls.translationDisplayMenu
                    : root.kind === "modelThreads" ? root.controls.modelThreadsMenu
                    : root.controls.regionMenu
                onChosen: (index) => root.controls.choose(root.kind, index)
            }
        }

        Component {
            id: updateStatusControl

            Row {
                id: update
                readonly property settingsUpdateFace face: root.controls.updateStatus
                spacing: root.buttonGap

                UpdateStatusLabel {
                    objectName: AccessibilityID.settingsUpdatesStatus
                    anchors.verticalCenter: parent.verticalCenter
                    face: update.face
                }
                SettingsDownloadBar {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: update.face.showsBar
                    width: 150
                    known: update.face.hasProgress
                    fraction: update.face.progress
                    label: qsTr("App update download")
                }
                SmallButton {
                    objectName: AccessibilityID.settingsUpdatesCheck
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Check for Updates…")
                    enabled: update.face.checkEnabled
                    Accessible.name: text
                    onActivated: root.press()
                }
            }
        }

        // The local translation engine: its badge and what its state allows.
        Component {
            id: translationEngineControl

            Row {
                id: engine
                readonly property settingsEngineFace face: root.controls.translationEngine
                spacing: Metrics.space.s

                ReadinessBadge {
                    objectName: root.rowID
                    anchors.verticalCenter: parent.verticalCenter
                    text: engine.face.badge
                    tone: engine.face.tone
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: engine.face.showsProgress
                    spacing: 3

                    Text {
                        anchors.right: parent.right
                        text: engine.face.progressLine
                        textFormat: Text.PlainText
                        font: Type.font(Type.Meta, Environment.uiScale)
                        color: Tok.t2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    SettingsDownloadBar {
                        width: 120
                        known: engine.face.hasFraction
                        fraction: engine.face.fraction
                        label: qsTr("Translation model download")
                    }
                }
                OrvoButton {
                    // Download and the Cancel that replaces it answer to one name.
                    objectName: engine.face.buttonID
                    anchors.verticalCenter: parent.verticalCenter
                    visible: engine.face.action !== "none"
                    text: engine.face.actionTitle
                    kind: engine.face.primary ? "primary" : "secondary"
                    styleHeight: Metrics.dim.smallControl
                    paddingX: Metrics.space.m
                    fontSize: Type.size(Type.Control)
                    radius: Metrics.radius.button
                    Accessible.name: text
                    onActivated: root.controls.pressTranslationEngine(engine.face.action)
                }
            }
        }

        // The stored translations, deleted all at once after a question.
        Component {
            id: translationStorageControl

            Row {
                id: storage
                readonly property settingsStoredTranslationsFace face: root.controls.storedTranslations
                spacing: Metrics.space.s

                Text {
                    objectName: root.rowID
                    anchors.verticalCenter: parent.verticalCenter
                    text: storage.face.text
                    textFormat: Text.PlainText
                    font: Type.font(Type.Secondary, Environment.uiScale)
                    color: Tok.t2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: root.row.label
                    Accessible.description: String(storage.face.count)
                }
                OrvoButton {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Clear…")
                    kind: "secondary"
                    styleHeight: Metrics.dim.smallControl
                    paddingX: Metrics.space.m
                    fontSize: Type.size(Type.Control)
                    radius: Metrics.radius.button
                    enabled: storage.face.clearEnabled
                    Accessible.name: qsTr("Clear stored translations")
                    onActivated: question.open()
                }
                SettingsQuestion {
                    id: question
                    title: qsTr("Delete all stored translations?")
                    message: qsTr("Transcripts are kept. Translations are made again when you ask for them.")
                    action: qsTr("Delete Translations")
                    onConfirmed: root.controls.clearStoredTranslations()
                }
            }
        }

        // How much memory the models may take, on seven stops.
        Component {
            id: modelBudgetControl

            Column {
                id: budget
                readonly property settingsBudgetFace face: root.controls.modelBudget
                spacing: Metrics.space.xs

                Text {
                    objectName: AccessibilityID.settingsModelBudgetValue
                    anchors.right: parent.right
                    text: budget.face.label
                    textFormat: Text.PlainText
                    font: Type.font(Type.Mono, 1)
                    color: Tok.t1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: qsTr("Memory for models")
                    Accessible.description: text
                }
                SettingsBudgetSlider {
                    objectName: root.rowID
                    label: root.row.label
                    valueText: budget.face.label
                    lastPosition: budget.face.lastPosition
                    position: budget.face.position
                    onMovedTo: (position) => root.controls.setBudgetPosition(position)
                }
            }
        }

        Component {
            id: translationPlanControl

            Text {
                readonly property settingsPlanFace face: root.controls.translationPlan
                objectName: root.rowID
                width: Math.min(implicitWidth, root.textWidth)
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.Wrap
                text: face.text
                textFormat: Text.PlainText
                font: Type.font(Type.Secondary, Environment.uiScale)
                color: face.warning ? Tok.warnText : Tok.t2
                Accessible.role: Accessible.StaticText
                Accessible.name: root.row.label
                Accessible.description: text
            }
        }

        Component {
            id: translationDestinationControl

            TranslationDestinationPicker {
                readonly property settingsDestinationFace face: root.controls.translationDestination
                objectName: root.rowID
                title: root.row.label
                selectionLabel: face.label
                choices: face.choices
                onSelected: (index) => root.controls.chooseDestination(index)
            }
        }
    }
}
