import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// A cited time stamp that jumps to its line: active (solid) when filled
// or under the pointer. The whole rectangle is the hit area. Laid out
// narrower than its caption, its prefix elides and the time stays whole.
Item {
    id: root

    required property string time
    property var label: null
    property var prefix: null
    required property real size
    property bool filled: false
    property bool showsPlay: false
    signal action()
    readonly property bool hovering: hover.hovered
    readonly property bool active: filled || hovering
    readonly property color tint: active ? Tok.onAccent : Tok.accentText
    // Only the keyboard focuses it (a tap acts without taking the focus).
    readonly property bool showsFocusRing: root.activeFocus

    function press() {
        root.action();
    }

    // From the captions' own widths, not the row's: the prefix's follows
    // the chip's. Whole points, so a layout's rounding never elides it.
    implicitWidth: Math.ceil(row.x + (showsPlay ? play.implicitWidth + row.spacing : 0)
                             + prefixCaption.implicitWidth + caption.implicitWidth
                             + (showsPlay ? Metrics.space.snug : Metrics.space.tight))
    implicitHeight: row.implicitHeight + Metrics.space.xxs
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: ComponentRules.chipName(time, label, prefix)
    Accessible.onPressAction: press()
    Keys.onSpacePressed: press()
    Keys.onReturnPressed: press()
    Keys.onEnterPressed: press()

    ContinuousRect {
        anchors.fill: parent
        radius: root.showsPlay ? Metrics.radius.chip : Metrics.radius.tag
        color: root.active ? Tok.accentButton : Tok.accentSoft
    }
    FocusRing {
        anchors.fill: parent
        radius: root.showsPlay ? Metrics.radius.chip : Metrics.radius.tag
        visible: root.showsFocusRing
    }
    Row {
        id: row
        x: root.showsPlay ? 3 : Metrics.space.tight
        anchors.verticalCenter: parent.verticalCenter
        spacing: Metrics.space.xxs
        IconView {
            id: play
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsPlay
            icon: "play_arrow"
            size: 10
            color: root.tint
        }
        // The captions side by side, the rest right after the prefix as
        // drawn, elided or not.
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: caption.x + caption.width
            height: caption.implicitHeight
            Text {
                id: prefixCaption
                readonly property bool given: root.prefix !== null && root.prefix !== undefined
                anchors.verticalCenter: parent.verticalCenter
                visible: prefixCaption.given
                // What the chip's width leaves after the rest of it.
                width: Math.max(0, Math.min(implicitWidth,
                                            root.width - root.implicitWidth + implicitWidth))
                text: prefixCaption.given ? root.prefix : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: caption.font
                color: root.tint
                Accessible.ignored: true
            }
            Text {
                id: caption
                x: prefixCaption.given ? prefixCaption.contentWidth : 0
                anchors.verticalCenter: parent.verticalCenter
                text: (prefixCaption.given ? " · " : "")
                    + ComponentRules.chipCaption(root.time, root.label, null)
                textFormat: Text.PlainText
                font: ComponentRules.font(true, root.size, Font.Medium)
                color: root.tint
                Accessible.ignored: true
            }
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: root.press() }
    ToolTip.visible: hover.hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Jump to line and play")
}
