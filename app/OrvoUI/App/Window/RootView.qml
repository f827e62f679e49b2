pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App

// The whole content of the main window. It keeps the model's width class in
// step with the window (written only when the class changes; leaving xs and
// s also drops the floating sidebar, which would otherwise reopen on
// narrowing) and fills the window with the first that holds: the account
// gate, the settings content, the onboarding pages, or the frame of
// sidebar (docked full or as a rail, hidden behind "Show sidebar", or
// floating over a scrim), screen, one sheet over a scrim and the toolbar
// strip. The toast floats at the bottom over all of these but the
// end-of-meeting sheet. While a consent request is open its card lies over
// everything, and the rest takes no input and is hidden from assistive
// tools. The window manager decorates, moves and resizes the window.
//
// What it shows of other modules comes from `routes` (RootRoutes.qml).
Rectangle {
    id: root

    // A RootRoutes; none shows nothing but the named empty areas.
    property QtObject routes: null
    readonly property QtObject noRoutes: RootRoutes {}
    // Gone with the shell that made it, before the window.
    readonly property var table: root.routes ? root.routes : root.noRoutes
    // As registered: a Component or a file, compiled once its layer is made.
    readonly property var gate: root.table ? root.table.gate : null

    // A `rootLayout`.
    readonly property var frame: RootRules.derive(root.width, root.height,
                                                  AppBridge.layout.sidebarOverlay,
                                                  AppBridge.layout.hasSidebarOverride,
                                                  AppBridge.layout.sidebarOverride,
                                                  AppBridge.layout.panelWidths)
    // Apart from `frame`, whose layout the writes below feed back into.
    readonly property int sizeClass: RootRules.sizeClassOf(root.width)
    readonly property int content: RootRules.content(AppBridge.gate.kind,
                                                     AppBridge.navigation.screen.kind)
    readonly property bool inFrame: root.content === RootRules.Frame
    readonly property bool consentOpen: rootPresenter.access.requestOpen
    readonly property bool sheetShown: AppBridge.navigation.sheetOpen
                                       && RootRules.showsSheet(root.content)
    readonly property bool toastShown: RootRules.showsToast(root.content, AppBridge.toast.shown,
                                                            AppBridge.navigation.sheetOpen,
                                                            AppBridge.navigation.sheet)
    readonly property int panelDuration: Environment.staticMotion
                                         ? 0 : Metrics.motion.panel(Environment.reduceMotion).duration

    function writeSizeClass() {
        if (AppBridge.layout.sizeClass !== root.sizeClass)
            AppBridge.layout.sizeClass = root.sizeClass;
        if (root.sizeClass > AppEnums.SizeClass.S && AppBridge.layout.sidebarOverlay)
            AppBridge.layout.sidebarOverlay = false;
    }
    function closeFloatingSidebar() {
        AppBridge.layout.sidebarOverlay = false;
    }

    color: Tok.win
    implicitWidth: RootRules.minimumWidth
    implicitHeight: RootRules.minimumHeight
    WindowLayout.size: Qt.size(root.width, root.height)
    WindowLayout.contentWidth: root.inFrame ? root.frame.contentWidth : root.width

    // Under the card the shell hides once a frame of it was drawn: its rows
    // then know which of their children hide by themselves.
    function coverShell() {
        if (!root.consentOpen) {
            shell.covered = false;
            return;
        }
        shell.grabToImage(() => shell.covered = root.consentOpen, Qt.size(1, 1));
    }

    onSizeClassChanged: root.writeSizeClass()
    onConsentOpenChanged: root.coverShell()
    Component.onCompleted: {
        root.writeSizeClass();
        root.coverShell();
    }

    // What fills the window.
    Item {
        id: shell

        // Set while it lies hidden under the card.
        property bool covered: false

        objectName: AccessibilityID.rootShell
        anchors.fill: parent
        enabled: !root.consentOpen
        // Assistive tools would still reach the children of an ignored
        // item, so under the card the shell is hidden and drawn by
        // `shellPicture` instead.
        visible: !shell.covered
        Accessible.ignored: root.consentOpen

        // Each layer is made only while it fills the window.
        MadeWhile {
            when: root.content === RootRules.Gate
            delegate: Item {
                width: shell.width
                height: shell.height

                Loader {
                    anchors.fill: parent
                    focus: true
                    active: root.gate !== null
                    sourceComponent: root.gate !== null ? root.table.component(root.gate) : null
                }
                Rectangle {
                    objectName: AccessibilityID.screen("accountGate")
                    anchors.fill: parent
                    visible: root.gate === null
                    color: Tok.win
                    Accessible.role: Accessible.Pane
                    Accessible.name: qsTr("Sign in to Orvo")
                }
            }
        }
        // The settings or onboarding content: one container named
        // "screen.<name>", empty until a view is registered.
        Repeater {
            model: root.content === RootRules.Settings ? ["settings"]
                 : root.content === RootRules.Onboarding ? ["onboarding"] : []
            delegate: Rectangle {
                id: layer

                required property string modelData

                objectName: AccessibilityID.screen(layer.modelData)
                width: shell.width
                height: shell.height
                color: Tok.win
                Accessible.role: Accessible.Pane
                Accessible.name: layer.modelData === "settings" ? qsTr("Settings") : qsTr("Welcome")

                Loader {
                    anchors.fill: parent
                    focus: true
                    sourceComponent: !root.table ? null
                                   : root.table.component(layer.modelData === "settings"
                                                          ? root.table.settings
                                                          : root.table.onboarding)
                }
            }
        }
        MadeWhile {
            when: root.inFrame
            delegate: normalFrame
        }

        // Offset by the docked sidebar, so it centres over the content.
        // Made while a toast shows, which then fades in.
        MadeWhile {
            when: root.toastShown
            delegate: Item {
                id: toastRow

                property bool appeared: false

                objectName: AccessibilityID.rootToastRow
                x: root.inFrame ? root.frame.sidebarWidth : 0
                width: shell.width - x
                height: shell.height
                Component.onCompleted: toastRow.appeared = true

                ToastView {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Metrics.space.xl
                    maximumWidth: toastRow.width - Metrics.space.l * 2
                    message: AppBridge.toast.text
                    failure: AppBridge.toast.failure
                    guidance: AppBridge.toast.guidance
                    undoable: AppBridge.toast.hasUndo || AppBridge.toast.opens
                    actionLabel: AppBridge.toast.opens ? qsTr("Open") : qsTr("Undo")
                    hasCountdown: AppBridge.toast.hasUndo
                    countdownStart: AppBridge.toast.countdown.start
                    countdownSeconds: AppBridge.toast.countdown.seconds
                    onUndo: AppBridge.toast.opens ? AppBridge.toast.openToast()
                                                  : AppBridge.toast.dismissToast(true)
                    opacity: toastRow.appeared ? 1 : 0
                    Behavior on opacity {
                        NumberAnimation {
                            duration: root.panelDuration
                        }
                    }
                }
            }
        }
    }

    // What opened the window's popups: a sheet opened from a menu's entry
    // gives the focus back to the menu's control, and the keys that close a
    // popup show the ring where the focus comes back.
    PopupOpener {
        id: popupOpener
        overlay: root.T.Overlay.overlay
    }

    // The window's one tooltip, kept to what the open sheet shows; set up
    // once the first frame is shown.
    TooltipHost {
        id: tooltips
        ready: !AppBridge.launching
    }

    // The hidden shell as it is drawn now, not a still of it: a recording
    // under the card goes on, and its timer and meters with it.
    ShaderEffectSource {
        id: shellPicture
        anchors.fill: parent
        sourceItem: root.consentOpen ? shell : null
        live: true
        visible: root.consentOpen
        Accessible.ignored: true
    }

    // The consent card, made afresh for each request; under it a blocker
    // takes every click and wheel turn the card leaves.
    Item {
        objectName: AccessibilityID.rootConsent
        anchors.fill: parent
        visible: root.consentOpen

        MouseArea {
            objectName: AccessibilityID.rootConsentBlocker
            anchors.fill: parent
            enabled: root.consentOpen
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
            Accessible.ignored: true
        }
        Repeater {
            // A new request is a new model, so a new card with fresh state.
            model: root.consentOpen ? [rootPresenter.access.request] : []
            delegate: Item {
                id: slot

                required property aiAccessRequest modelData

                width: root.width
                height: root.height
                Component.onCompleted: {
                    const card = root.table ? root.table.component(root.table.consentCard) : null;
                    if (!card)
                        return;
                    const made = card.createObject(slot, { request: slot.modelData });
                    if (!made)
                        return;
                    made.width = Qt.binding(() => slot.width);
                    made.height = Qt.binding(() => slot.height);
                    made.forceActiveFocus();
                }
                NumberAnimation on opacity {
                    from: 0
                    to: 1
                    duration: root.panelDuration
                    running: root.panelDuration > 0
                }
            }
        }
    }

    Component {
        id: normalFrame
        Item {
            id: normal

            width: shell.width
            height: shell.height

            // Beside a docked sidebar, not under it: its tone is translucent,
            // and the strip's band and hairline showed through it, the line
            // crossing the sidebar's rows.
            TitleBarArea {
                objectName: AccessibilityID.rootTitleStrip
                x: root.frame.sidebarWidth
                width: normal.width - x
                height: root.frame.stripHeight
            }

            SidebarView {
                id: docked
                presenter: rootPresenter.sidebar
                visible: root.frame.docked
                height: normal.height
                mode: root.frame.mode
                sizeClass: root.frame.sizeClass
                userWidth: root.frame.full ? root.frame.sidebarWidth : NaN
                meetingsSection: root.table ? root.table.meetingsSection : ""
                foldersSection: root.table ? root.table.foldersSection : ""
            }

            ScreenHost {
                id: screenHost
                x: root.frame.sidebarWidth
                width: normal.width - root.frame.sidebarWidth
                height: normal.height
                focus: true
                routes: root.table
                Chrome.toolbarLeadingInset: root.frame.toolbarInset
            }

            // "Show sidebar" while the sidebar is hidden; the screen's
            // toolbar leaves room for it.
            Item {
                objectName: AccessibilityID.rootWindowControls
                visible: root.frame.controlGroup
                width: RootRules.controlGroupWidth
                height: RootRules.controlGroupHeight

                IconButton {
                    objectName: AccessibilityID.rootShowSidebar
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "side_navigation"
                    size: 18
                    frame: 28
                    color: Tok.t2
                    help: CommandKeys.hint(qsTr("Show sidebar"), "toggleSidebar")
                    Accessible.name: qsTr("Show sidebar")
                    // The drawer it opens holds the keys and gives them back
                    // to the control that opened it, clicked or not.
                    focusPolicy: Qt.StrongFocus
                    onActivated: AppBridge.layout.toggleSidebarIn(root.frame.sizeClass)
                }
            }

            MadeWhile {
                when: root.frame.floatingSidebar
                delegate: floating
            }

            MadeWhile {
                when: root.sheetShown
                delegate: sheetLayer
            }

            // Over the content it covers, the floating sidebar holds the
            // keys as a modal drawer does: it takes the focus on its first
            // stop (ring shown when the keys opened it), Tab past its last
            // stop comes round to its first and Shift+Tab before its first
            // to its last, and when it goes, what had the focus before has
            // it back; after a click outside, the screen clicked has them,
            // where it keeps them. A sheet, the consent card or a popup
            // over it keeps its own focus.
            Component {
                id: floating
                Item {
                    id: drawer

                    // What had the focus when the sidebar floated in, and
                    // its window.
                    property Item opener: null
                    property QtObject openerWindow: null
                    // The keys are in use: the focus moved by the drawer
                    // shows its ring.
                    property bool keyed: false
                    // A sheet or the consent card over the sidebar, which
                    // keeps the focus when the sidebar goes under it.
                    readonly property bool covered: root.sheetShown || root.consentOpen

                    // The sidebar's first or last stop, the one beside a
                    // fence; none when it has no stop at all.
                    function edge(first: bool): Item {
                        const stop = first ? before.nextItemInFocusChain(true)
                                           : after.nextItemInFocusChain(false);
                        return stop && ControlRules.within(stop, sidebar) ? stop : null;
                    }
                    // Tab or Shift+Tab reached a fence: on to the sidebar's
                    // first stop, or its last going backwards. On the next
                    // turn, while the fence still has the focus: the move
                    // that focused it is still being made and would take the
                    // focus back to it.
                    function goRound(fence: Item, reason: int) {
                        if (reason !== Qt.TabFocusReason && reason !== Qt.BacktabFocusReason)
                            return;
                        drawer.keyed = true;
                        const stop = drawer.edge(reason === Qt.TabFocusReason);
                        if (!stop)
                            return;
                        Qt.callLater(() => {
                            if (fence.activeFocus && stop.visible)
                                stop.forceActiveFocus(reason);
                        });
                    }

                    width: normal.width
                    height: normal.height
                    Component.onCompleted: {
                        const window = drawer.Window.window;
                        const item = window ? window.activeFocusItem : null;
                        if (item && item !== window.contentItem) {
                            const control = item as T.Control;
                            drawer.opener = item;
                            drawer.openerWindow = window;
                            drawer.keyed = control !== null && control.visualFocus;
                        }
                        const first = drawer.edge(true);
                        if (first)
                            first.forceActiveFocus(drawer.keyed ? Qt.TabFocusReason : Qt.OtherFocusReason);
                    }
                    // On the turn after the layer goes, reading nothing of
                    // it, and now nothing of the root view: the layer is
                    // mid-deletion, and all of the view when the window
                    // itself goes. An opener taken away, hidden or disabled
                    // meanwhile is passed over.
                    Component.onDestruction: {
                        const back = drawer.opener;
                        const window = drawer.openerWindow;
                        const reason = drawer.keyed ? Qt.TabFocusReason : Qt.OtherFocusReason;
                        drawer.opener = null;
                        if (!back || !window || drawer.covered)
                            return;
                        Qt.callLater(() => {
                            if (back && back.Window.window === window && back.visible && back.enabled)
                                back.forceActiveFocus(reason);
                        });
                    }

                    Rectangle {
                        objectName: AccessibilityID.rootSidebarScrim
                        anchors.fill: parent
                        color: Tok.scrim
                        Accessible.ignored: true

                        MouseArea {
                            anchors.fill: parent
                            // Not back to the opener: the show button, which
                            // a click focuses, would take the next Space and
                            // open the sidebar again.
                            onClicked: {
                                drawer.opener = screenHost.stack.currentItem ?? screenHost.stack;
                                drawer.openerWindow = drawer.Window.window;
                                drawer.keyed = false;
                                root.closeFloatingSidebar();
                            }
                        }
                    }
                    // The fences on either side of the sidebar in the focus
                    // chain, drawn as nothing: Tab onto either goes on to the
                    // sidebar's first stop, Shift+Tab to its last.
                    T.Control {
                        id: before
                        focusPolicy: Qt.TabFocus
                        Accessible.ignored: true
                        onActiveFocusChanged: {
                            if (before.activeFocus)
                                drawer.goRound(before, before.focusReason);
                        }
                    }
                    PopShadow {
                        objectName: AccessibilityID.rootFloatingSidebar
                        width: sidebar.width
                        height: parent.height

                        // The sidebar's tone lets through what lies under
                        // it; over the content it stands on the window's.
                        Rectangle {
                            width: sidebar.width
                            height: parent.height
                            color: Tok.win
                        }
                        SidebarView {
                            id: sidebar
                            presenter: rootPresenter.sidebar
                            height: parent.height
                            mode: AppEnums.SidebarMode.Full
                            sizeClass: root.frame.sizeClass
                            meetingsSection: root.table ? root.table.meetingsSection : ""
                            foldersSection: root.table ? root.table.foldersSection : ""
                        }
                    }
                    T.Control {
                        id: after
                        focusPolicy: Qt.TabFocus
                        Accessible.ignored: true
                        onActiveFocusChanged: {
                            if (after.activeFocus)
                                drawer.goRound(after, after.focusReason);
                        }
                    }
                    // A sheet or card over the sidebar takes its own Escape.
                    Shortcut {
                        sequence: "Escape"
                        enabled: !drawer.covered
                        onActivated: {
                            drawer.keyed = true;
                            root.closeFloatingSidebar();
                        }
                    }
                }
            }

            Component {
                id: sheetLayer
                Item {
                    width: normal.width
                    height: normal.height

                    Rectangle {
                        objectName: AccessibilityID.rootSheetScrim
                        anchors.fill: parent
                        color: Tok.scrim
                        Accessible.ignored: true

                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                if (RootRules.scrimCloses(AppBridge.navigation.sheet))
                                    AppBridge.navigation.closeSheet();
                            }
                        }
                    }
                    SheetHost {
                        id: sheetHost
                        objectName: AccessibilityID.rootSheetRow
                        x: root.frame.sidebarWidth
                        width: parent.width - root.frame.sidebarWidth
                        height: parent.height
                        focus: true
                        routes: root.table
                        popupOpener: popupOpener
                        sheet: AppBridge.navigation.sheet
                        Component.onCompleted: tooltips.sheet = sheetHost
                        Component.onDestruction: {
                            if (tooltips.sheet === sheetHost)
                                tooltips.sheet = null;
                        }
                    }
                }
                }
        }
    }

    // The window's one presenter; the sidebars and the consent card read
    // their parts of it.
    RootPresenter {
        id: rootPresenter
        bridge: AppBridge
    }
}
