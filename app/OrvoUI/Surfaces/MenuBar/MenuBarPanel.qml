pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Surfaces

// The tray panel: the idle section (start, readiness, recent meetings) or
// the recording section (clock, title, levels, pause and stop), then the
// fixed items. Rows go by the arrow keys and Tab; Escape puts the panel
// away, as running a row does. Every text and rule comes from the
// MenuBarPanelModel.
FocusScope {
    id: root

    readonly property MenuBarPanelModel presenter: panelModel
    // The host window cuts its corners at this radius.
    readonly property real cornerRadius: 11

    implicitWidth: 300
    implicitHeight: column.implicitHeight + Metrics.space.snug * 2
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Orvo")

    MenuBarPanelModel {
        id: panelModel
        bridge: AppBridge
    }

    // Up and Down move along the focus chain, as Tab and Shift+Tab do.
    function step(forward) {
        let item = root.Window.activeFocusItem;
        for (let i = 0; i < 64 && item; ++i) {
            item = item.nextItemInFocusChain(forward);
            if (item && item !== root && item.activeFocusOnTab) {
                item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
                return;
            }
        }
    }
    Keys.onUpPressed: (event) => {
        root.step(false);
        event.accepted = true;
    }
    Keys.onDownPressed: (event) => {
        root.step(true);
        event.accepted = true;
    }
    Keys.onEscapePressed: (event) => {
        panelModel.dismiss();
        event.accepted = true;
    }
    // The panel's window is kept between openings: each opening starts on
    // the first row again, not on the row the keys were on last, so that
    // Return at once never runs Quit or another row left from before.
    Connections {
        target: root.Window.window
        function onVisibleChanged() {
            const window = root.Window.window;
            if (!window || !window.visible)
                return;
            const first = root.nextItemInFocusChain(true);
            let within = first;
            while (within && within !== root)
                within = within.parent;
            if (first && within === root)
                first.forceActiveFocus();
        }
    }

    PopShadow {
        anchors.fill: parent
        radius: root.cornerRadius
        ContinuousRect {
            anchors.fill: parent
            radius: root.cornerRadius
            color: Tok.glass
        }
    }

    ColumnLayout {
        id: column
        x: Metrics.space.snug
        y: Metrics.space.snug
        width: 288
        spacing: 1

        // Recording section.
        ColumnLayout {
            visible: panelModel.active
            Layout.fillWidth: true
            Layout.topMargin: Metrics.space.s
            Layout.leftMargin: Metrics.space.s
            Layout.rightMargin: Metrics.space.s
            Layout.bottomMargin: Metrics.space.group
            spacing: Metrics.space.s

            RowLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.s
                Repeater {
                    model: panelModel.active ? [!panelModel.paused] : []
                    LiveDot {
                        required property bool modelData
                        size: 9
                        animated: modelData
                    }
                }
                Text {
                    Layout.fillWidth: true
                    Styled.textStyle: Type.BodyStrong
                    color: Tok.t1
                    textFormat: Text.PlainText
                    text: panelModel.paused ? qsTr("Paused") : qsTr("Recording")
                }
                Text {
                    font: ComponentRules.font(true, Type.size(Type.Secondary), Font.DemiBold)
                    color: Tok.danger
                    textFormat: Text.PlainText
                    text: panelModel.clock
                }
            }
            Text {
                Layout.fillWidth: true
                Styled.textStyle: Type.Secondary
                color: Tok.t2
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: panelModel.title
            }
            RowLayout {
                spacing: Metrics.space.block
                Repeater {
                    model: [
                        { label: qsTr("Me"), level: panelModel.levelMe },
                        { label: qsTr("Others"), level: panelModel.levelOthers }
                    ]
                    Row {
                        id: group
                        required property var modelData
                        spacing: Metrics.space.tight
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            Styled.textStyle: Type.Footnote
                            color: Tok.t2
                            textFormat: Text.PlainText
                            text: group.modelData.label
                        }
                        LevelMeter {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 46
                            level: group.modelData.level
                            label: group.modelData.label
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.snug
                PanelButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: panelModel.paused ? "play_arrow" : "pause"
                    label: panelModel.paused ? qsTr("Resume") : qsTr("Pause")
                    fill: Environment.colorScheme === "dark" ? Qt.rgba(1, 1, 1, 0.10)
                                                             : Qt.rgba(0, 0, 0, 0.075)
                    foreground: Tok.t1
                    onActivated: panelModel.togglePause()
                }
                PanelButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    iconName: "stop"
                    label: qsTr("Stop")
                    emphasis: true
                    fill: Tok.liveFill
                    foreground: "white"
                    onActivated: panelModel.stop()
                }
            }
        }

        // Idle section.
        ColumnLayout {
            visible: !panelModel.active
            Layout.fillWidth: true
            spacing: 1

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Metrics.space.s
                Layout.leftMargin: Metrics.space.s
                Layout.rightMargin: Metrics.space.s
                Layout.bottomMargin: Metrics.space.snug
                spacing: Metrics.space.s
                Text {
                    Layout.fillWidth: true
                    Styled.textStyle: Type.BodyStrong
                    color: Tok.t1
                    textFormat: Text.PlainText
                    text: qsTr("Orvo")
                }
                Text {
                    Styled.textStyle: Type.Meta
                    color: Tok.t2
                    textFormat: Text.PlainText
                    text: panelModel.readiness
                }
            }
            PanelMenuItem {
                Layout.fillWidth: true
                focus: true
                iconName: "radio_button_checked"
                label: qsTr("Start recording")
                keys: CommandKeys.keyText("toggleRecording")
                onActivated: panelModel.startRecording()
            }
            Repeater {
                model: panelModel.sample ? [panelModel.source, qsTr("Template: Auto-detect")] : []
                RowLayout {
                    id: submenu
                    required property string modelData
                    Layout.fillWidth: true
                    Layout.preferredHeight: 24
                    Layout.leftMargin: Metrics.space.xxl
                    Layout.rightMargin: Metrics.space.s
                    Text {
                        Layout.fillWidth: true
                        Styled.textStyle: Type.Body
                        color: Tok.t2
                        textFormat: Text.PlainText
                        text: submenu.modelData
                    }
                    IconView {
                        icon: "chevron_right"
                        size: 15
                        color: Tok.t2
                    }
                }
            }
            PanelRule {
                visible: panelModel.recent.length > 0
            }
            Text {
                visible: panelModel.recent.length > 0
                Layout.topMargin: Metrics.space.xs
                Layout.leftMargin: Metrics.space.s
                Layout.rightMargin: Metrics.space.s
                Layout.bottomMargin: Metrics.space.xxs
                Styled.textStyle: Type.Caption
                color: Tok.t3
                textFormat: Text.PlainText
                text: qsTr("Recent")
            }
            Repeater {
                model: panelModel.recent
                PanelMenuItem {
                    required property recentMeetingFace modelData
                    objectName: AccessibilityID.menubarRecent(modelData.id)
                    Layout.fillWidth: true
                    iconName: "description"
                    label: modelData.title
                    keys: modelData.duration
                    keysMono: false
                    onActivated: panelModel.openMeeting(modelData.id)
                }
            }
        }

        PanelRule {}

        PanelMenuItem {
            objectName: AccessibilityID.menubarItemOverlay
            Layout.fillWidth: true
            iconName: "picture_in_picture_alt"
            label: panelModel.overlayLabel
            keys: CommandKeys.keyText("toggleOverlay")
            onActivated: panelModel.toggleOverlay()
        }
        PanelMenuItem {
            Layout.fillWidth: true
            iconName: "web_asset"
            label: qsTr("Open Orvo")
            onActivated: panelModel.openOrvo()
        }
        PanelMenuItem {
            Layout.fillWidth: true
            iconName: panelModel.aiIcon
            label: panelModel.aiLabel
            onActivated: panelModel.changeAI()
        }
        PanelMenuItem {
            Layout.fillWidth: true
            iconName: "settings"
            label: qsTr("Settings…")
            keys: CommandKeys.keyText("settings")
            onActivated: panelModel.openSettings()
        }
        PanelMenuItem {
            Layout.fillWidth: true
            iconName: "power_settings_new"
            label: qsTr("Quit Orvo")
            keys: CommandKeys.keyText("quit")
            onActivated: panelModel.quit()
        }
    }
}
