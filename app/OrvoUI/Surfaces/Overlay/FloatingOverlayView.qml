pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Surfaces

// The floating overlay's content in its three modes: the compact pill, the
// standard panel with the latest lines and "Catch me up", and the ask mode
// with the catch-up card. The host window takes its size; every text and
// rule comes from the FloatingOverlayModel.
Item {
    id: root

    // "compact", "standard" or "ask"; the host sets it from the model.
    property string mode: "standard"
    readonly property FloatingOverlayModel presenter: overlayModel
    readonly property bool isCompact: mode === "compact"
    readonly property real cornerRadius: isCompact ? 22 : 14
    readonly property real targetWidth: isCompact ? 440 : 340
    readonly property real targetHeight: isCompact ? 44 : panel.implicitHeight
    readonly property int motionDuration: Environment.motionAllowed ? 180 : 0

    objectName: AccessibilityID.overlayRoot
    implicitWidth: targetWidth
    implicitHeight: targetHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: overlayModel.accessibleLabel
    // Escape puts the overlay away from wherever the keys are in it; the
    // host gives it the window's keys.
    Keys.onEscapePressed: (event) => {
        overlayModel.close();
        event.accepted = true;
    }

    Behavior on implicitWidth {
        enabled: root.motionDuration > 0
        NumberAnimation { duration: root.motionDuration; easing.type: Easing.OutQuad }
    }
    Behavior on implicitHeight {
        enabled: root.motionDuration > 0
        NumberAnimation { duration: root.motionDuration; easing.type: Easing.OutQuad }
    }

    FloatingOverlayModel {
        id: overlayModel
        bridge: AppBridge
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

    Item {
        anchors.fill: parent
        clip: true

        // Compact: one row.
        RowLayout {
            visible: root.isCompact
            anchors.fill: parent
            anchors.leftMargin: Metrics.space.block
            anchors.rightMargin: Metrics.space.s
            spacing: Metrics.space.group

            Repeater {
                // Made anew when the state moves: the dot decides once.
                model: [overlayModel.recording]
                LiveDot {
                    required property bool modelData
                    size: 8
                    animated: modelData
                }
            }
            OverlayClock {
                text: overlayModel.clock
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    visible: overlayModel.latestName.length > 0
                    font: Type.ui(Type.size(Type.Body) * Environment.uiScale, Font.Bold)
                    color: Tok.t1
                    textFormat: Text.PlainText
                    text: overlayModel.latestName + ": "
                }
                Text {
                    Layout.fillWidth: true
                    Styled.textStyle: Type.Body
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                    color: overlayModel.compactPlaceholder.length > 0 ? Tok.t2 : Tok.t1
                    text: overlayModel.compactPlaceholder.length > 0
                          ? overlayModel.compactPlaceholder : overlayModel.latestText
                }
            }
            IconButton {
                iconName: "unfold_more"
                size: 16
                frame: 26
                color: Tok.t2
                help: qsTr("Expand")
                onActivated: overlayModel.expand()
            }
        }

        ColumnLayout {
            id: panel
            visible: !root.isCompact
            width: 340
            spacing: 0

            // Header.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 38
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: Metrics.space.m
                    anchors.rightMargin: Metrics.space.snug
                    spacing: Metrics.space.snug
                    Repeater {
                        model: [overlayModel.recording]
                        LiveDot {
                            required property bool modelData
                            size: 8
                            animated: modelData
                        }
                    }
                    OverlayClock {
                        text: overlayModel.clock
                    }
                    Text {
                        Layout.fillWidth: true
                        Styled.textStyle: Type.Secondary
                        color: Tok.t2
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                        text: overlayModel.title
                    }
                    IconButton {
                        iconName: "bookmark_add"
                        size: 16
                        frame: 26
                        color: Tok.t1
                        help: overlayModel.bookmarkHelp
                        onActivated: overlayModel.bookmark()
                    }
                    IconButton {
                        iconName: overlayModel.pauseIcon
                        size: 17
                        frame: 26
                        color: Tok.t1
                        help: overlayModel.pauseHelp
                        onActivated: overlayModel.togglePause()
                    }
                    IconButton {
                        objectName: AccessibilityID.overlayStop
                        iconName: "stop_circle"
                        size: 17
                        frame: 26
                        color: Tok.live
                        help: qsTr("Stop")
                        onActivated: overlayModel.stop()
                    }
                    IconButton {
                        iconName: "unfold_less"
                        size: 16
                        frame: 26
                        color: Tok.t1
                        help: qsTr("Compact")
                        onActivated: overlayModel.compact()
                    }
                    IconButton {
                        iconName: "open_in_full"
                        size: 15
                        frame: 26
                        color: Tok.t1
                        help: qsTr("Open main window")
                        onActivated: overlayModel.openMainWindow()
                    }
                }
                Hairline {
                    edge: Qt.BottomEdge
                }
            }

            // Standard: the lines block, then the bottom row.
            ColumnLayout {
                visible: root.mode === "standard"
                Layout.fillWidth: true
                Layout.topMargin: Metrics.space.group
                Layout.leftMargin: Metrics.space.block
                Layout.rightMargin: Metrics.space.block
                Layout.bottomMargin: Metrics.space.xs
                spacing: 9

                Repeater {
                    model: overlayModel.lines
                    OverlayLine {
                        required property overlayLineFace modelData
                        Layout.fillWidth: true
                        initials: modelData.initials
                        slot: modelData.slot
                        name: modelData.name
                        nameMarkup: modelData.nameMarkup
                        textMarkup: modelData.textMarkup
                        dim: modelData.dim
                    }
                }
                Text {
                    visible: overlayModel.standardPlaceholder.length > 0
                    Layout.fillWidth: true
                    Styled.textStyle: Type.Control
                    color: Tok.t2
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: overlayModel.standardPlaceholder
                }
            }
            RowLayout {
                visible: root.mode === "standard"
                Layout.fillWidth: true
                Layout.topMargin: Metrics.space.snug
                Layout.leftMargin: Metrics.space.block
                Layout.rightMargin: Metrics.space.group
                Layout.bottomMargin: Metrics.space.group
                spacing: Metrics.space.s

                T.AbstractButton {
                    id: catchUp
                    objectName: AccessibilityID.overlayCatchUp
                    Layout.fillWidth: true
                    implicitHeight: Metrics.dim.hitTarget
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Catch me up")
                    // Qt 6.4 runs no press action of a button: it takes a click's path.
                    Accessible.onPressAction: if (catchUp.enabled) catchUp.clicked()
                    onClicked: overlayModel.catchMeUp()
                    Keys.onReturnPressed: overlayModel.catchMeUp()
                    Keys.onEnterPressed: overlayModel.catchMeUp()
                    background: FocusedFill {
                        radius: 8
                        color: Tok.fill
                        borderColor: Tok.border
                        borderWidth: Metrics.dim.hairline
                        focused: catchUp.visualFocus
                    }
                    contentItem: RowLayout {
                        spacing: Metrics.space.snug
                        IconView {
                            Layout.leftMargin: Metrics.space.s
                            icon: "auto_awesome"
                            size: 15
                            color: Tok.accentText
                        }
                        Text {
                            Layout.fillWidth: true
                            Layout.rightMargin: Metrics.space.s
                            Styled.textStyle: Type.Secondary
                            color: Tok.t3
                            textFormat: Text.PlainText
                            text: qsTr("Catch me up")
                        }
                    }
                }
                Row {
                    visible: overlayModel.sample
                    spacing: Metrics.space.xs
                    ToolTip.visible: opacityHover.hovered
                    ToolTip.text: qsTr("Opacity")
                    HoverHandler {
                        id: opacityHover
                    }
                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "opacity"
                        size: 14
                        color: Tok.t3
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        Styled.textStyle: Type.Footnote
                        color: Tok.t3
                        textFormat: Text.PlainText
                        text: "85%"
                        Accessible.name: qsTr("Opacity")
                    }
                }
            }

            OverlayAskCard {
                visible: root.mode === "ask"
                Layout.fillWidth: true
                presenter: overlayModel
            }
        }
    }
}
