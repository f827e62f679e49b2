pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvo.App
import Orvo.DesignSystem

// A turn's speaker header, the place where the user corrects who spoke: it
// takes dragged speakers and lines (the highlight 3 points beyond it), can
// itself be dragged onto another header, and has a menu (right click, the
// Menu key or Shift+F10) to merge the speaker into one of `choices` or to
// open the rename popover at this turn. What each part allows comes from
// the speaker key; "pending" gets none of them.
//
//     SpeakerHeaderEditing {
//         speakerID: "s2"; scope: speakers.meetingScope(id); speakers: speakers
//         turnID: "t.l4"; firstLineID: "l4"; choices: speakers.choices(scope)
//         SpeakerHeader { ... }
//     }
Item {
    id: root

    required property string speakerID
    required property speakerScope scope
    // The transcript's speaker editing, from the view that shows it.
    required property SpeakersPresenter speakers
    required property string turnID
    required property string firstLineID
    // In menu order.
    property list<speakerChoiceFace> choices: []
    default property alias header: slot.data
    readonly property speakerAllowance allowance: root.speakers.allowance(speakerID)
    readonly property alias targeted: dropTarget.targeted
    // `revision` is used, so that a compiled binding keeps the read.
    readonly property string speakerName: {
        const revision = root.speakers.revision;
        return revision >= 0 ? root.speakers.displayName(speakerID, scope) : "";
    }

    // The menu as it is now; nothing for a key without one.
    function openMenu() {
        if (!root.allowance.menu)
            return;
        const menu = menuComponent.createObject(root) as Menu;
        if (menu !== null)
            menu.popup(root, 0, root.height);
    }

    objectName: AccessibilityID.speakerHeader(firstLineID)
    implicitWidth: dropTarget.implicitWidth
    implicitHeight: dropTarget.implicitHeight
    activeFocusOnTab: allowance.menu
    Accessible.role: allowance.menu ? Accessible.Button : Accessible.StaticText
    Accessible.name: speakerName
    Accessible.description: allowance.menu ? qsTr("Merge or rename speaker") : ""
    Accessible.onPressAction: openMenu()
    Keys.onPressed: (event) => {
        if (MenuKeys.opensMenu(event)) {
            root.openMenu();
            event.accepted = true;
        }
    }

    SpeakerDropTarget {
        id: dropTarget
        speakerID: root.speakerID
        scope: root.scope
        speakers: root.speakers
        radius: Metrics.radius.button
        inset: -3

        SpeakerDragSource {
            speakerID: root.speakerID
            scope: root.scope
            speakers: root.speakers

            Item {
                id: slot
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: root.allowance.menu
        onTapped: root.openMenu()
    }
    FocusRing {
        anchors.fill: parent
        anchors.margins: -3
        radius: Metrics.radius.button
        visible: root.activeFocus
    }

    // The menus in the theme's colours, light or dark.
    component ThemedMenu: Menu {
        palette.window: Tok.pop
        palette.windowText: Tok.t1
        palette.light: Tok.accentSoft
        palette.midlight: Tok.accentSoft
        palette.dark: Tok.border
        palette.mid: Tok.border
    }
    component NameItem: MenuItem {
        id: nameItem
        // Qt 6.4 runs no press action of a button: it takes a click’s path.
        Accessible.onPressAction: if (enabled) clicked()
        contentItem: Text {
            leftPadding: nameItem.mirrored ? 0 : nameItem.indicator ? nameItem.indicator.width : 0
            text: nameItem.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: nameItem.font
            color: nameItem.palette.windowText
            verticalAlignment: Text.AlignVCenter
            opacity: nameItem.enabled ? 1 : 0.4
        }
    }

    Component {
        id: choiceItem
        NameItem {
            id: choice
            property string choiceID
            Accessible.role: Accessible.MenuItem
            Accessible.name: text
            onTriggered: root.speakers.merge(root.speakerID, choice.choiceID, root.scope)
        }
    }
    Component {
        id: menuComponent
        ThemedMenu {
            id: menu
            objectName: AccessibilityID.speakerMenu
            readonly property list<speakerChoiceFace> mergeTargets: root.speakers.mergeChoices(
                root.choices, root.speakerID)
            onClosed: menu.destroy()
            Component.onCompleted: {
                if (!root.allowance.rename)
                    menu.removeItem(renameItem);
                if (!root.allowance.merge) {
                    menu.removeMenu(mergeMenu);
                } else {
                    for (const choice of menu.mergeTargets) {
                        mergeMenu.addItem(choiceItem.createObject(mergeMenu.contentItem, {
                            objectName: AccessibilityID.speakerMenuChoice(choice.id),
                            choiceID: choice.id,
                            text: choice.name
                        }) as Item);
                    }
                    const item = menu.itemAt(0);
                    item.enabled = menu.mergeTargets.length > 0;
                    item.objectName = AccessibilityID.speakerMenuMerge;
                }
            }

            ThemedMenu {
                id: mergeMenu
                title: qsTr("Merge into")
            }
            MenuItem {
                id: renameItem
                objectName: AccessibilityID.speakerMenuRename
                text: qsTr("Rename…")
                Accessible.role: Accessible.MenuItem
                Accessible.name: text
                Accessible.onPressAction: if (enabled) clicked()
                onTriggered: AppBridge.navigation.renamePopoverGroup = root.turnID
            }
        }
    }
}
