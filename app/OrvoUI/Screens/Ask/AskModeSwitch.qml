pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// The Ask screen's switch between asking ("Ask") and the agent ("Agent"):
// two capsules on a fill, the current one raised. Its titles keep their
// size whatever the interface scale. Choosing writes the model's mode.
//
//     AskModeSwitch { mode: screen.mode; onChosen: m => screen.chooseMode(m) }
Rectangle {
    id: root

    // "ask" or "agent".
    required property string mode
    signal chosen(string mode)

    implicitWidth: row.implicitWidth + row.x * 2
    implicitHeight: Metrics.dim.compactControl
    radius: height / 2
    color: Tok.fill
    Accessible.role: Accessible.PageTabList
    Accessible.name: qsTr("Mode")

    Row {
        id: row
        x: Metrics.space.xxs
        y: Metrics.space.xxs
        spacing: Metrics.space.xxs

        Repeater {
            model: [{ mode: "ask", title: "Ask" }, { mode: "agent", title: "Agent" }]

            T.TabButton {
                id: segment
                required property var modelData
                readonly property bool current: segment.modelData.mode === root.mode

                objectName: AccessibilityID.askModeButton(segment.modelData.mode)
                implicitWidth: title.implicitWidth + Metrics.space.group * 2
                implicitHeight: Metrics.dim.compactControl - row.y * 2
                focusPolicy: Qt.TabFocus
                autoExclusive: false
                onClicked: root.chosen(segment.modelData.mode)
                Keys.onReturnPressed: root.chosen(segment.modelData.mode)
                Accessible.role: Accessible.PageTab
                Accessible.name: segment.modelData.title
                Accessible.selected: segment.current
                Accessible.onPressAction: root.chosen(segment.modelData.mode)

                HeldCheck { control: segment; value: segment.current }

                background: Rectangle {
                    radius: height / 2
                    color: segment.current ? Tok.win : "transparent"
                    Behavior on color {
                        enabled: !Environment.reduceMotion && !Environment.staticMotion
                        ColorAnimation { duration: Metrics.motion.fastDuration; easing.type: Easing.OutCubic }
                    }
                    FocusRing {
                        anchors.fill: parent
                        radius: height / 2
                        visible: segment.visualFocus
                    }
                }
                Text {
                    id: title
                    anchors.centerIn: parent
                    text: segment.modelData.title
                    textFormat: Text.PlainText
                    // Scale 1: the switch does not follow the interface scale.
                    font.family: Type.font(Type.Secondary, 1).family
                    font.pixelSize: Type.font(Type.Secondary, 1).pixelSize
                    font.weight: Font.DemiBold
                    color: segment.current ? Tok.t1 : Tok.t2
                }
            }
        }
    }
}
