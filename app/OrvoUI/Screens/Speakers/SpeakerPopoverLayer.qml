import QtQuick
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// Over a transcript: draws the rename popover (the `popover` file the
// screen hands it) just below the header of the open turn, as its anchor
// reports it, kept inside the layer, and fades it in and out. The popover's
// root takes the transcript's speaker editing as its `speakers` and
// declares `speakerID`, `scope`, `lineCount` and `maximumHeight`, which the
// layer sets; the last keeps it above the layer's bottom edge.
Item {
    id: root

    required property speakerScope scope
    // The transcript's speaker editing, from the view that shows it.
    required property SpeakersPresenter speakers
    property url popover
    readonly property SpeakerPopoverRegistry registry: SpeakerPopoverRegistry {
        layer: root
        openTurn: AppBridge.navigation.renamePopoverGroup
    }
    readonly property bool shown: registry.shown && String(popover) !== ""
    // Where the box stands; kept while it fades out.
    property point origin: Qt.point(8, 8)

    readonly property point placement: root.speakers.popoverOrigin(
        Qt.size(root.width, root.height), root.registry.rect)
    // What had the keys while no popover showed, and what had them as this
    // one opened: the popover takes them into its field, and when it goes
    // with them they go back there (the speaker header whose Return opened
    // it), not out of the window.
    property Item keysBefore: null
    property Item opener: null

    function within(item: Item, outer: Item): bool {
        for (let at = item; at !== null; at = at.parent) {
            if (at === outer)
                return true;
        }
        return false;
    }
    // Whether `item` is in the popover.
    function holds(item: Item): bool {
        return item !== null && root.within(item, box);
    }

    onShownChanged: {
        if (root.shown) {
            root.opener = root.keysBefore;
            return;
        }
        const opener = root.opener;
        root.opener = null;
        const window = root.Window.window;
        if (opener === null || !opener.visible || window === null)
            return;
        // Left where it fell when the field went: nowhere, in the card, or
        // on a scope around the opener.
        const now = window.activeFocusItem;
        if (now === null || root.holds(now) || root.within(opener, now))
            opener.forceActiveFocus(Qt.OtherFocusReason);
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const now = root.Window.window?.activeFocusItem ?? null;
            if (!root.shown && now !== null && !root.holds(now))
                root.keysBefore = now;
        }
    }

    Binding on origin {
        when: root.shown
        value: root.placement
        restoreMode: Binding.RestoreNone
    }

    Item {
        id: box
        objectName: AccessibilityID.renameSpeakerPopover
        x: root.origin.x
        y: root.origin.y
        z: 100
        width: 300
        height: content.item !== null ? (content.item as Item).implicitHeight : 0
        opacity: root.shown ? 1 : 0
        visible: opacity > 0
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("Rename speaker")

        Behavior on opacity {
            enabled: !Environment.staticMotion
            NumberAnimation {
                duration: Metrics.motion.fast * 1000
            }
        }

        Loader {
            id: content
            active: root.shown || box.opacity > 0

            // By file, so that the popover is made with the transcript's
            // speaker editing.
            function load() {
                if (String(root.popover) !== "")
                    content.setSource(root.popover, {speakers: root.speakers});
                else
                    content.source = "";
            }
            Component.onCompleted: content.load()
            Connections {
                target: root
                function onPopoverChanged() {
                    content.load();
                }
            }
        }
        Binding {
            target: content.item
            when: root.shown && content.item !== null
            property: "speakerID"
            value: root.registry.speakerID
            restoreMode: Binding.RestoreNone
        }
        Binding {
            target: content.item
            when: root.shown && content.item !== null
            property: "lineCount"
            value: root.registry.lineCount
            restoreMode: Binding.RestoreNone
        }
        Binding {
            target: content.item
            when: content.item !== null
            property: "maximumHeight"
            value: root.height - root.origin.y - Metrics.space.s
            restoreMode: Binding.RestoreNone
        }
        Binding {
            target: content.item
            when: content.item !== null
            property: "scope"
            value: root.scope
            restoreMode: Binding.RestoreNone
        }
    }
}
