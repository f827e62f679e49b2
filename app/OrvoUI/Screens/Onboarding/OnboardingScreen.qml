pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The first run over the whole window: the header strip with the step
// text, the page of the current step (its variant for the demo library)
// with the continue arrow under it, and the footer of Back, the step dots,
// the skip control and Continue. Which controls show, the header and the
// forward move's busy window come from `OnboardingPresenter`; each press is
// one call on it. Every step change shows the new page afresh, slid in
// from the side it came from (a fade under reduce motion, at once under
// static motion). Return presses Continue unless a text field has the
// focus or the speech files still need a decision.
FocusScope {
    id: root

    readonly property alias presenter: presenter
    property bool reduceMotion: Environment.reduceMotion
    readonly property bool animates: !Environment.staticMotion
    readonly property onboardingFooter footer: presenter.footer
    readonly property int step: presenter.step
    readonly property real padX: AppBridge.layout.sizeClass <= AppEnums.SizeClass.S ? 28 : 64
    readonly property real padTop: AppBridge.layout.sizeClass <= AppEnums.SizeClass.S ? 8 : 10

    function advance() {
        root.presenter.advance(root.reduceMotion);
    }
    function typing() {
        const item = root.Window.activeFocusItem;
        return item instanceof TextInput || item instanceof TextEdit;
    }
    function revealPage() {
        entrance.stop();
        if (!root.animates) {
            page.opacity = 1;
            page.shift = 0;
            page.lift = 0;
            page.scale = 1;
            return;
        }
        page.opacity = 0;
        page.shift = root.reduceMotion ? 0 : 40 * root.presenter.navigationDirection;
        page.lift = root.reduceMotion ? 0 : 24;
        page.scale = root.reduceMotion ? 1 : 0.88;
        entrance.start();
    }

    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: root.presenter.header

    Keys.onReturnPressed: event => root.returnPressed(event)
    Keys.onEnterPressed: event => root.returnPressed(event)
    function returnPressed(event) {
        event.accepted = true;
        if (root.typing() || root.presenter.speechDecisionRequired || !root.footer.continueShown)
            return;
        root.advance();
    }

    // A new step makes its page anew, each with what it reads.
    function loadPage() {
        const page = root.presenter.page;
        const sample = root.presenter.sample;
        const pages = {
            "welcome": ["OnbWelcome.qml", { reduceMotion: root.reduceMotion }],
            "permissions": sample ? ["OnbPermissions.qml", { presenter: root.presenter }]
                                  : ["OnbRealPermissions.qml", { presenter: root.presenter }],
            "speechModel": sample ? ["OnbModel.qml", {}]
                                  : ["OnbRealModel.qml", { presenter: root.presenter }],
            "languages": ["OnbLanguages.qml", { presenter: root.presenter }],
            "glossary": ["OnbGlossary.qml", {}],
            "aiFeatures": ["OnbAI.qml", { presenter: root.presenter }]
        };
        const chosen = pages[page] !== undefined
            ? pages[page] : ["OnbReady.qml", { presenter: root.presenter, sample: sample }];
        pageLoader.setSource(Qt.resolvedUrl(chosen[0]), chosen[1]);
    }

    // Set once the screen is complete; the step its presenter reads before
    // then is not yet a change.
    property bool shown: false

    onStepChanged: {
        if (!root.shown)
            return;
        root.focusToSettle = root.Window.activeFocusItem;
        root.loadPage();
        root.presenter.stepShown();
        root.revealPage();
        focusSettler.restart();
    }
    // The control with the keys hiding with what it did (Download as its
    // download starts, a download's bar as the other takes over or the
    // download ends) would keep them where no one sees them.
    Connections {
        target: root.Window.activeFocusItem
        function onVisibleChanged() {
            const held = root.Window.activeFocusItem;
            if (held && !held.visible) {
                root.focusToSettle = held;
                focusSettler.restart();
            }
        }
    }
    // Once the footer and the new page show what the step offers.
    Timer {
        id: focusSettler
        interval: 0
        onTriggered: root.settleFocus()
    }
    // A step change can hide the control the keyboard was on (the skip of
    // the step left, Continue while a decision is open) or leave the keyboard
    // on the screen itself, which a screen reader heard with the step left;
    // a control of the page can hide with what it did. The keyboard goes to
    // where the page keeps it, else to the page's first control, else to
    // Continue or what stands for it. Return pressed on the screen itself
    // goes on as it did: it presses Continue, step after step.
    property Item focusToSettle: null
    function settleFocus() {
        const before = root.focusToSettle;
        root.focusToSettle = null;
        const held = root.Window.activeFocusItem;
        if (!root.visible || !before || before === root || !held
                || (held !== root && held.visible))
            return;
        let inScreen = false;
        for (let at = held; at; at = at.parent)
            if (at === root)
                inScreen = true;
        if (!inScreen)
            return;
        const page = pageLoader.item as Item;
        const speech = pageLoader.item as OnbRealModel;
        const kept = speech ? speech.keysHolder : null;
        let first = kept && kept.visible ? kept : page ? page.nextItemInFocusChain(true) : null;
        let inPage = false;
        for (let at = first; at && !inPage; at = at.parent)
            if (at === page)
                inPage = true;
        if (!inPage)
            first = continueButton.visible ? continueButton : root.continueStandIn();
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason);
    }
    // Where Continue hides for a decision, the page's own way on, else the
    // footer's skip.
    function continueStandIn() {
        const speech = pageLoader.item as OnbRealModel;
        const primary = speech ? speech.primaryControl : null;
        if (primary && primary.visible && primary.enabled)
            return primary;
        return speechSkipButton.visible ? speechSkipButton : null;
    }
    // It fills the window: its keys are the window's from the start.
    Component.onCompleted: {
        root.forceActiveFocus();
        root.shown = true;
        root.loadPage();
        root.presenter.stepShown();
        root.revealPage();
    }

    OnboardingPresenter {
        id: presenter
        bridge: AppBridge
    }

    Rectangle {
        anchors.fill: parent
        color: Tok.win
    }

    Item {
        id: header
        width: root.width
        height: 40

        TitleBarArea {
            anchors.fill: parent
        }
        Text {
            objectName: AccessibilityID.onboardingStep
            anchors.right: parent.right
            anchors.rightMargin: Metrics.space.l
            anchors.verticalCenter: parent.verticalCenter
            text: root.presenter.header
            textFormat: Text.PlainText
            color: Tok.t3
            Styled.textStyle: Type.Meta
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // Where the room between the header and the footer cannot hold the
    // page and the arrow under it, the arrow stays put above the footer and
    // the page scrolls above it, so that the footer never hides it.
    readonly property real room: root.height - header.height - footerBar.height
    readonly property bool arrowPinned: root.footer.arrowShown
                                        && pageBlock.height + continueArrow.height > root.room

    Flickable {
        id: scroller
        y: header.height
        width: root.width
        height: root.room - (root.arrowPinned ? arrowArea.height : 0)
        clip: true
        contentWidth: width
        contentHeight: pageColumn.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }
        // Tab reaches controls below the footer on a short window.
        FocusFollower {
            flickable: scroller
            before: root.padTop
            after: Metrics.space.l
        }

        Column {
            id: pageColumn
            width: scroller.width

            Item {
                id: pageBlock
                width: pageColumn.width
                height: page.height + root.padTop + Metrics.space.l

                Item {
                    id: page

                    property real shift: 0
                    property real lift: 0

                    x: root.padX + page.shift
                    y: root.padTop + page.lift
                    width: pageColumn.width - root.padX * 2
                    height: pageLoader.item ? (pageLoader.item as Item).implicitHeight : 0

                    Loader {
                        id: pageLoader
                        width: page.width
                        onLoaded: (pageLoader.item as Item).width = Qt.binding(() => page.width)
                    }
                }
            }
            // The arrow's room under the page while it scrolls with it: its
            // margin below only as far as the view has room, so that a page
            // the arrow just fits under does not scroll for the margin alone.
            Item {
                width: pageColumn.width
                height: Math.max(continueArrow.height,
                                 Math.min(arrowArea.height, root.room - pageBlock.height))
                visible: root.footer.arrowShown && !root.arrowPinned
            }
        }
    }

    Item {
        id: arrowArea
        y: root.arrowPinned ? scroller.y + scroller.height
                            : scroller.y + pageBlock.height - scroller.contentY
        width: root.width
        height: 56 + 28
        visible: root.footer.arrowShown

        OnboardingContinueArrow {
            id: continueArrow
            objectName: AccessibilityID.onboardingContinueArrow
            anchors.horizontalCenter: parent.horizontalCenter
            presenter: root.presenter
            advancing: root.presenter.arrowTravel
            reduceMotion: root.reduceMotion
            enabled: root.footer.arrowEnabled
            opacity: root.footer.arrowOpacity
            onActivated: root.advance()
        }
    }

    ParallelAnimation {
        id: entrance
        readonly property motionAnimation motion: Metrics.motion.spring(0.52, 0.68, false)
        readonly property int fade: root.reduceMotion ? 150 : 200

        SequentialAnimation {
            PauseAnimation {
                duration: 40
            }
            ParallelAnimation {
                NumberAnimation {
                    target: page
                    property: "opacity"
                    to: 1
                    duration: entrance.fade
                    easing.type: Easing.OutQuad
                }
                NumberAnimation {
                    target: page
                    properties: "shift,lift"
                    to: 0
                    duration: root.reduceMotion ? 0 : entrance.motion.duration
                    easing: entrance.motion.easing
                }
                NumberAnimation {
                    target: page
                    property: "scale"
                    to: 1
                    duration: root.reduceMotion ? 0 : entrance.motion.duration
                    easing: entrance.motion.easing
                }
            }
        }
    }

    Rectangle {
        id: footerBar
        // Too narrow for the dots between the buttons, they get a row of
        // their own above them.
        readonly property bool stacked: (footerBar.width - dots.width) / 2
                                         < 24 + Math.max(back.width, actions.width) + 12
        y: root.height - footerBar.height
        width: root.width
        height: footerBar.stacked ? 88 : 64
        color: Tok.win

        Hairline {
            edge: Qt.TopEdge
            color: Tok.border
        }
        FooterButton {
            id: back
            objectName: AccessibilityID.onboardingBack
            x: 24
            y: footerBar.height - 32 - height / 2
            visible: root.footer.back
            text: qsTr("Back")
            onActivated: root.presenter.back()
        }
        Row {
            id: dots
            x: (footerBar.width - dots.width) / 2
            y: footerBar.stacked ? 14 : (footerBar.height - dots.height) / 2
            spacing: Metrics.space.snug

            Repeater {
                model: root.presenter.dots
                delegate: Item {
                    id: dot

                    required property int step
                    required property string name
                    required property string label
                    required property bool current
                    required property bool reached

                    objectName: AccessibilityID.onboardingDot(dot.step)
                    width: dot.current ? 20 : 7
                    height: 7
                    activeFocusOnTab: true
                    ToolTip.visible: dotMouse.containsMouse
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: dot.name
                    Accessible.role: Accessible.Button
                    // The current step is told in the name as well: not every
                    // screen reader speaks a button's selected state.
                    Accessible.name: dot.current ? qsTr("%1, current step").arg(dot.label) : dot.label
                    Accessible.selected: dot.current
                    Accessible.onPressAction: root.presenter.jump(dot.step)
                    Keys.onSpacePressed: root.presenter.jump(dot.step)

                    // Painted: the software renderer draws a Rectangle's
                    // round ends from whole-point corner tiles, so at a
                    // fractional device pixel ratio a dot this small comes
                    // out lumpy, or crossed where its translucent parts
                    // overlap.
                    ContinuousRect {
                        anchors.fill: parent
                        radius: height / 2
                        color: dot.reached ? Tok.accent
                             : Environment.colorScheme === "dark" ? Qt.rgba(1, 1, 1, 0.1)
                                                                  : Qt.rgba(0, 0, 0, 0.075)
                    }
                    FocusRing {
                        anchors.fill: parent
                        radius: height / 2
                        visible: dot.activeFocus
                    }
                    MouseArea {
                        id: dotMouse
                        anchors.fill: parent
                        anchors.margins: -Metrics.space.xs
                        hoverEnabled: true
                        onClicked: root.presenter.jump(dot.step)
                    }
                }
            }
        }
        Row {
            id: actions
            x: footerBar.width - 24 - actions.width
            y: footerBar.height - 32 - actions.height / 2
            spacing: Metrics.space.group

            OrvoButton {
                id: speechSkipButton
                objectName: AccessibilityID.onboardingSpeechSkip
                anchors.verticalCenter: parent.verticalCenter
                visible: root.footer.skip === "speech"
                text: root.footer.skipLabel
                kind: "secondary"
                styleHeight: 32
                paddingX: 14
                fontSize: Type.size(Type.Body)
                fontWeight: Font.Normal
                radius: Metrics.radius.control
                onActivated: root.presenter.skip()
            }
            // A plain text button in the secondary colour.
            Text {
                id: plainSkip
                objectName: AccessibilityID.onboardingSkip
                anchors.verticalCenter: parent.verticalCenter
                visible: root.footer.skip === "plain"
                leftPadding: Metrics.space.group
                rightPadding: Metrics.space.group
                topPadding: Metrics.space.snug
                bottomPadding: Metrics.space.snug
                text: root.footer.skipLabel
                textFormat: Text.PlainText
                color: Tok.t2
                font.pixelSize: Type.size(Type.Body) * Environment.uiScale
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: plainSkip.text
                Accessible.onPressAction: root.presenter.skip()
                Keys.onSpacePressed: root.presenter.skip()
                Keys.onReturnPressed: root.presenter.skip()

                FocusRing {
                    anchors.fill: parent
                    radius: Metrics.radius.control
                    visible: plainSkip.activeFocus
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.presenter.skip()
                }
            }
            OrvoButton {
                id: continueButton
                objectName: AccessibilityID.onboardingContinue
                anchors.verticalCenter: parent.verticalCenter
                visible: root.footer.continueShown
                text: qsTr("Continue")
                kind: "primary"
                styleHeight: 36
                paddingX: 24
                fontSize: Type.size(Type.Body)
                fontWeight: Font.DemiBold
                radius: Metrics.radius.control
                onActivated: root.advance()
            }
        }
    }
}
