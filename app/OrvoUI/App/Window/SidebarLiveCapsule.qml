import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App

// The sidebar's way back to the recording, while one runs or is paused:
// "Recording" with its status pill in the full column, the live dot on the
// rail.
T.AbstractButton {
    id: capsule

    // The full column names the recording and shows its clock; the rail
    // keeps the dot.
    required property bool full
    // The screen shown; on the live screen the capsule is selected. The
    // view hands it in after the capsule's own bindings first run.
    required property var screen

    readonly property bool onLive: capsule.screen !== undefined
                                  && capsule.screen.kind === AppEnums.Screen.Live

    function goLive() {
        AppBridge.navigation.goToSection(AppEnums.NavSection.Live);
    }
    readonly property bool recording: AppBridge.statusCard.liveState === "recording"
    readonly property string clock: AppBridge.statusCard.liveClock

    objectName: AccessibilityID.sidebar("live")
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
        leftPadding: capsule.full ? Metrics.space.s : 0
    rightPadding: capsule.full ? Metrics.space.s : 0
    topPadding: Metrics.space.xs
    bottomPadding: Metrics.space.xs
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: capsule.goLive()
    Keys.onReturnPressed: capsule.goLive()
    Keys.onEnterPressed: capsule.goLive()
    Accessible.role: Accessible.Button
    // A steady name with the clock beside it: a name that changes every
    // second is read again every second to whoever is on the capsule.
    Accessible.name: qsTr("Live, recording")
    Accessible.description: capsule.clock
    Accessible.selectable: capsule.onLive
    Accessible.selected: capsule.onLive
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (capsule.enabled) capsule.clicked()
    ToolTip.visible: capsule.hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Back to the recording · %1").arg(capsule.clock)

    contentItem: capsuleContent

    Item {
        id: capsuleContent

        implicitHeight: Metrics.dim.sidebarRow
        Accessible.ignored: true

        Text {
            visible: capsule.full
            anchors.left: parent.left
            anchors.right: pill.left
            anchors.rightMargin: Metrics.space.s
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Recording")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Tok.t1
            Styled.typeStyle: Type.BodyEmphasis
        }
        StatusPill {
            id: pill
            visible: capsule.full
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            phase: AppBridge.statusCard.liveState === "paused" ? "paused" : "recording"
            time: capsule.clock
            animated: capsule.recording
        }
        LiveDot {
            visible: !capsule.full
            anchors.centerIn: parent
            size: 9
            animated: capsule.recording
        }
    }
    background: FocusedFill {
        radius: Metrics.radius.button
        color: capsule.onLive ? Tok.liveSoft : Tok.fill
        focused: capsule.visualFocus
    }
}
