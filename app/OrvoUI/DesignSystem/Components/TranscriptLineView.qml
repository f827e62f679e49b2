import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// One finished transcript line as a row: its time column, its text with
// glossary terms underlined and fillers faded or left out, the language tag,
// the tints and marks of its state, and the line toolbar while hovered.
// `line` has the fields of TranscriptLine, `lineState` those of LineState,
// `metrics` those of TranscriptMetrics (TranscriptRules.standard, …).
// `tappable` says a tap does something: only then does a tap emit
// `tapped()` and the pointer tint the row. Keyboard: Return or Space taps,
// Shift+F10, the menu key or a right click opens the line's menu, which
// holds every action (Qt 6.4's accessibility offers no showMenu action).
// `actionKeys` are the command table's keys the toolbar's tooltips name.
Item {
    id: root

    required property var line
    property var lineState: ({})
    property var metrics: TranscriptRules.standard
    property bool showFiller: false
    property bool showsActions: true
    property bool tappable: false
    property var actionKeys: ({})
    signal bookmark()
    signal highlight()
    signal ask()
    signal tapped()

    readonly property bool hovering: hover.hovered
    readonly property string tintName: TranscriptRules.tint(lineState, hovering, tappable)
    readonly property string tips: TranscriptRules.tooltip(line, Environment.glossaryTips)
    readonly property real fontSize: metrics.fontSize
    readonly property alias menu: lineMenu
    readonly property alias toolbar: actions
    readonly property alias textItem: lineText
    readonly property alias marker: markerBar
    readonly property alias timeLabel: time
    readonly property alias editFrame: editFrame

    function tap() {
        if (root.tappable)
            root.tapped();
    }
    function openMenu() {
        lineMenu.popup(root, 0, root.height);
    }

    objectName: AccessibilityID.transcriptLine(line.id ?? "")
    implicitWidth: metrics.gutter + lineText.implicitWidth + root.textTrailing
    implicitHeight: Math.max(metrics.timeLineHeight, lineText.height + textPad * 2) + 6
    opacity: lineState.dimmed === true ? 0.3 : 1
    activeFocusOnTab: true

    readonly property real textPad: fontSize * 0.21
    // Room kept after the text, and how far the bookmark's bar stands in
    // from the line's top and bottom.
    readonly property real textTrailing: 14
    readonly property real markerInsetY: 6

    Accessible.role: Accessible.StaticText
    Accessible.name: TranscriptRules.accessibleLabel(line, showFiller)
    Accessible.description: TranscriptRules.accessibilityValue(lineState)
    // Only a row that can be tapped offers press.
    Connections {
        target: root.tappable ? root.Accessible : null
        function onPressAction() {
            root.tap();
        }
    }
    Keys.onPressed: (event) => {
        if (MenuKeys.opensMenu(event)) {
            root.openMenu();
            event.accepted = true;
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                   || event.key === Qt.Key_Space) {
            root.tap();
            event.accepted = root.tappable;
        }
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: root.tap()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.openMenu()
    }

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.button
        visible: root.tintName.length > 0
        color: root.tintName === "accentSoft" ? Tok.accentSoft
             : root.tintName === "warnSoft" ? Tok.warnSoft
             : root.tintName === "hover" ? Tok.hover : "transparent"
    }

    // A time past the first hour is wider than the column leaves it.
    TextMetrics {
        id: timeWidth
        text: time.text
        font: ComponentRules.font(true, root.metrics.timeSize, Font.Medium)
    }
    readonly property var timeFit: TranscriptRules.fitTimeLabel(root.metrics, timeWidth.advanceWidth)

    Text {
        id: time
        y: 3
        x: root.timeFit.x
        // The type shrinks to the room before the text where it must.
        width: root.timeFit.room
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: 4
        height: root.metrics.timeLineHeight
        verticalAlignment: Text.AlignVCenter
        text: root.metrics.showsTime ? TranscriptRules.timeText(root.line) : ""
        textFormat: Text.PlainText
        font: ComponentRules.font(true, root.metrics.timeSize, Font.Medium)
        color: root.lineState.playing === true ? Tok.accentText : Tok.t3
        Accessible.ignored: true
    }

    Item {
        id: textPart
        x: root.metrics.gutter
        y: 3
        width: Math.max(0, root.width - root.metrics.gutter)
        height: lineText.height + root.textPad * 2
        ToolTip.visible: textHover.hovered && root.tips.length > 0
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: root.tips

        HoverHandler {
            id: textHover
        }
        LineTextItem {
            id: lineText
            y: root.textPad
            width: Math.max(0, textPart.width - root.textTrailing)
            height: implicitHeight
            text: root.line.text ?? ""
            language: root.line.language ?? ""
            showFiller: root.showFiller
            fontSize: root.fontSize
            lineSpacing: root.fontSize * 0.42
            baseColor: Tok.t1
            fadedColor: Tok.t3
            colorScheme: Environment.colorScheme
        }
    }

    ContinuousRect {
        id: markerBar
        visible: root.lineState.bookmarked === true || root.lineState.playing === true
        x: 2
        y: root.markerInsetY
        width: 3
        height: Math.max(0, root.height - root.markerInsetY * 2)
        radius: 2
        color: Tok.accent
    }

    ContinuousRect {
        id: editFrame
        anchors.fill: parent
        visible: root.lineState.editing === true
        radius: Metrics.radius.button
        color: "transparent"
        borderColor: Tok.borderStrong
        borderWidth: Metrics.dim.hairline
    }

    LineActions {
        id: actions
        visible: root.showsActions && root.hovering
        anchors.right: parent.right
        anchors.rightMargin: Metrics.space.xs
        y: -16
        z: 2
        lineState: root.lineState
        keys: root.actionKeys
        onBookmark: root.bookmark()
        onHighlight: root.highlight()
        onAsk: root.ask()
    }

    FocusRing {
        anchors.fill: parent
        radius: Metrics.radius.button
        visible: root.activeFocus
    }

    // In the theme's colours, light or dark. Qt 6.4 runs no press action of a
    // menu item: each takes a click's path.
    Menu {
        id: lineMenu
        palette.window: Tok.pop
        palette.windowText: Tok.t1
        palette.light: Tok.accentSoft
        palette.midlight: Tok.accentSoft
        palette.dark: Tok.border
        palette.mid: Tok.border

        MenuItem {
            text: qsTr("Play from Here")
            visible: root.tappable
            height: visible ? implicitHeight : 0
            onTriggered: root.tap()
            Accessible.onPressAction: clicked()
        }
        MenuItem {
            text: qsTr("Bookmark")
            onTriggered: root.bookmark()
            Accessible.onPressAction: clicked()
        }
        MenuItem {
            text: qsTr("Highlight")
            onTriggered: root.highlight()
            Accessible.onPressAction: clicked()
        }
        MenuItem {
            text: qsTr("Ask About This")
            onTriggered: root.ask()
            Accessible.onPressAction: clicked()
        }
    }
}
