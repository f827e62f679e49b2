pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// The app's one tooltip (the controls' shared one, the engine's) in the
// design's look: light text on the strongest ink, 7 rounded, 12 type, at
// most 320 wide, line breaks kept, fading in and out in 0.12 s, below and
// right of the pointer (above it near the window's bottom, left of it near
// its right edge), in whichever window the control is: the overlay's
// buttons show theirs too. It opens only as its gate allows, and closes on
// a press, a key or the wheel. One for the app, in the main window, with
// `sheet` the open sheet:
//
//     TooltipHost { sheet: shownSheet; ready: !AppBridge.launching }
TooltipGate {
    id: gate

    // Reading the shared tooltip makes it, the style's whole control: a
    // window that is not `ready` (its first frame still being made) leaves
    // that for later, since no tooltip opens before the pointer rests.
    property bool ready: true
    // The shared tooltip once set up, else null.
    property T.ToolTip tip: null
    // Whether the tooltip opening now may show; a refused one closes unseen.
    property bool shows: false

    function setUp() {
        if (gate.tip !== null || !gate.ready)
            return;
        const tip = T.ToolTip.toolTip;
        // Opened before it had its look or its gate.
        if (tip.visible)
            tip.close();
        tip.padding = 0;
        tip.leftPadding = 8;
        tip.rightPadding = 8;
        tip.topPadding = 5;
        tip.bottomPadding = 5;
        tip.width = Qt.binding(() => Math.min(tip.implicitWidth, 320));
        tip.background = gate.ground;
        tip.contentItem = gate.words;
        tip.enter = fadeIn.createObject(tip);
        tip.exit = fadeOut.createObject(tip);
        gate.tip = tip;
    }

    moveWindow: ComponentRules.tooltipDelay + 400
    onInterrupted: {
        gate.shows = false;
        if (gate.tip !== null && gate.tip.visible)
            gate.tip.close();
    }
    onReadyChanged: gate.setUp()
    Component.onCompleted: gate.setUp()

    Connections {
        id: placing
        target: gate.tip

        function onAboutToShow() {
            const tip = gate.tip;
            // The text was taken when the delay began; the item's help may
            // have changed since (a click that switched what it does), and
            // only an open tooltip follows it by itself.
            if (tip.parent !== null)
                tip.text = tip.parent.T.ToolTip.text;
            gate.shows = tip.text.length > 0 && gate.allows(tip.parent);
            if (gate.shows)
                gate.shows = placing.place(tip);
            if (!gate.shows) {
                Qt.callLater(() => {
                    if (!gate.shows)
                        tip.close();
                });
            }
        }

        // Puts the tip beside the pointer, which is in the control's window
        // (maybe another than the host's). A window with no room above or
        // below the pointer (the compact overlay) would have it over the
        // pointer, taking the click meant for the control: then it is not
        // placed, and none shows.
        function place(tip: T.ToolTip): bool {
            const window = tip.parent.Window.window;
            const at = gate.pointer();
            let x = at.x + 12;
            if (window && x + tip.width > window.width - 8)
                x = Math.max(8, window.width - 8 - tip.width);
            let y = at.y + 18;
            if (window && y + tip.implicitHeight > window.height - 8)
                y = Math.max(8, at.y - tip.implicitHeight - 12);
            if (at.x >= x && at.x <= x + tip.width && at.y >= y && at.y <= y + tip.implicitHeight)
                return false;
            const spot = tip.parent.mapFromItem(null, x, y);
            tip.x = spot.x;
            tip.y = spot.y;
            return true;
        }
    }

    // The tooltip's faces, made without a parent item: the popup takes them
    // into its own item. Made inside another item (the gate), they stayed
    // there, drawn at the window's corner; made by a component with the
    // popup as parent, they were logged as left out of the scene.
    readonly property Item ground: ContinuousRect {
        objectName: AccessibilityID.tooltipGround
        // The button's corner, 7.
        radius: Metrics.radius.button
        color: Tok.t1
        visible: gate.shows
    }
    readonly property Item words: Text {
        objectName: AccessibilityID.tooltipText
        text: gate.tip !== null ? gate.tip.text : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tok.win
        font: ComponentRules.font(false, Type.size(Type.Secondary) * Environment.uiScale, Font.Normal)
        visible: gate.shows
    }
    Component {
        id: fadeIn
        Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: Environment.motionAllowed ? 120 : 0
            }
        }
    }
    Component {
        id: fadeOut
        Transition {
            NumberAnimation {
                property: "opacity"
                from: 1
                to: 0
                duration: Environment.motionAllowed ? 120 : 0
            }
        }
    }
}
