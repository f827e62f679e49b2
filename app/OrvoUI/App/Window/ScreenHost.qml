pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.App

// The current screen of the main window: the view `routes` registers for
// the model's screen, on the window's background, carrying "screen.<name>",
// faded in over the last for what is left of the tenth of a second a switch
// may take once the new screen is made, or at once when little is left
// (RootRules.screenFade), under reduce motion, for still frames and where
// the window draws in software, whose every frame of a fade costs as much as
// the switch itself.
// Another meeting, tab or person of the same kind keeps the view and hands
// it the new screen; another kind replaces it with a fresh one.
Item {
    id: host

    // A RootRoutes.
    property var routes: null
    readonly property screen screen: AppBridge.navigation.screen
    readonly property bool fades: !Environment.reduceMotion && !Environment.staticMotion
                                  && GraphicsInfo.api !== GraphicsInfo.Software
    // When the switch under way began, and the fade its screen leaves room
    // for: set as the screen's view is made, which is before its transition
    // starts.
    property real switchStarted: 0
    property int fade: 0
    readonly property alias stack: stack

    function route(kind: int): Component {
        const name = RootRules.screenName(kind);
        if (!host.routes || !host.routes.screens)
            return null;
        // A file is compiled when its screen is first shown.
        return host.routes.component(host.routes.screens[name]);
    }
    function show(rebuild: bool) {
        const shown = stack.currentItem;
        if (!rebuild && shown && host.shownKind === host.screen.kind) {
            shown["screen"] = host.screen;
            return;
        }
        host.shownKind = host.screen.kind;
        const properties = {
            kind: host.screen.kind,
            screen: host.screen,
            route: host.route(host.screen.kind)
        };
        host.switchStarted = Date.now();
        host.fade = 0;
        if (stack.depth === 0)
            stack.push(frame, properties, StackView.Immediate);
        else
            stack.replace(frame, properties,
                          host.fades && !rebuild ? StackView.Transition : StackView.Immediate);
    }

    property bool ready: false
    property int shownKind: -1

    onScreenChanged: {
        if (host.ready)
            host.show(false);
    }
    onRoutesChanged: {
        if (host.ready)
            host.show(true);
    }
    // The first screen comes a turn after the host: until then the root
    // view's layouts, the rail and the menu bar size the host a few times
    // over, and a screen made at once would be laid out again at each size,
    // every text of it each time. The first frame follows that turn.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            host.ready = true;
            host.show(false);
        }
    }

    Component {
        id: frame

        // A focus scope, so that the stack's focus on the shown screen goes
        // on to what the screen holds focused (a field a request opened)
        // rather than stopping at the frame.
        FocusScope {
            id: screenFrame

            required property int kind
            property screen screen
            property Component route: null
            readonly property alias view: body.item

            objectName: AccessibilityID.screen(RootRules.screenName(screenFrame.kind))
            Accessible.role: Accessible.Pane
            // Announced by the title it shows, not its identifier; a view
            // that shows a title of its own (a meeting's) gives it as
            // `screenTitle`.
            Accessible.name: {
                const own = body.item ? body.item["screenTitle"] : undefined;
                return typeof own === "string" && own.length > 0
                       ? own : RootRules.screenTitle(screenFrame.kind);
            }

            Rectangle {
                anchors.fill: parent
                color: Tok.win
            }
            Loader {
                id: body
                anchors.fill: parent
                focus: true
                sourceComponent: screenFrame.route
                onLoaded: {
                    if ("screen" in body.item)
                        body.item["screen"] = Qt.binding(() => screenFrame.screen);
                    if (host.fades)
                        host.fade = RootRules.screenFade(Date.now() - host.switchStarted);
                }
            }
        }
    }

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
        replaceEnter: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: host.fade
                easing.type: Easing.OutQuad
            }
        }
        replaceExit: Transition {
            NumberAnimation {
                property: "opacity"
                from: 1
                to: 0
                duration: host.fade
                easing.type: Easing.OutQuad
            }
        }
    }
}
