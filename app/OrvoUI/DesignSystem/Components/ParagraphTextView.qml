pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem

// The paragraph text item as views place it: the item itself, its hovered
// line's tooltip, its line menu (from a right click, Shift+F10, Ctrl+Return,
// the Menu key, a screen reader or showMenu(line)) and, for assistive
// technologies, one element per line and one for the partial text standing
// over their text. An element is made per line id, so it stays while the
// line's marks or text change; pressing it plays from its line (while the
// paragraph can be tapped) and its showMenu action opens its menu, which
// holds every other command. `actionKeys` are the command table's keys the
// menu names (LineActionKeys.keys).
ParagraphTextItem {
    id: root

    property var actionKeys: ({})
    // Who spoke the paragraph, as its turn's heading names them; "" leaves
    // the name out.
    property string speaker
    // The line menu while it is open.
    property TranscriptMenuPopup openMenu: null
    // The place of a line whose element has not come yet: none.
    property paragraphTextElement noElement

    Accessible.role: Accessible.Grouping
    // It takes the focus, so it is named: by speaker, time and words
    // ("Thanh Trieu, 12:41: …"); its lines keep their own elements.
    Accessible.name: root.speaker.length > 0 ? root.speaker + ", " + root.spokenSummary
                                             : root.spokenSummary
    ToolTip.text: root.toolTip
    // Of the text the tooltip has taken, not of the item's: bound to the
    // item's too, it could open before its text came, and a tooltip that
    // opens with none is refused.
    ToolTip.visible: ToolTip.text.length > 0
    onMenuRequested: (line, at) => {
        if (root.openMenu !== null)
            root.openMenu.close();
        const menu = menuComponent.createObject(root, {
            paragraph: root,
            line: line,
            keys: root.actionKeys
        }) as TranscriptMenuPopup;
        if (menu === null)
            return;
        root.openMenu = menu;
        menu.popup(root, at.x, at.y);
    }

    component Element: Item {
        required property paragraphTextElement place

        x: place.x
        y: place.y
        width: place.width
        height: place.height
    }

    Repeater {
        model: root.lineIDs

        delegate: Element {
            id: lineElement

            required property int index
            required property string modelData

            // Asked for by assistive technologies' showMenu action.
            function accessibleShowMenuAction() {
                root.showMenu(lineElement.index);
            }

            place: root.lineElements[index] ?? root.noElement
            objectName: AccessibilityID.transcriptLine(modelData)
            Accessible.role: place.button ? Accessible.Button : Accessible.StaticText
            Accessible.name: place.label
            Accessible.description: place.description

            // Only a line that can be tapped offers press.
            Connections {
                target: lineElement.place.button ? lineElement.Accessible : null
                function onPressAction() {
                    root.tap(lineElement.index);
                }
            }
        }
    }
    MadeWhile {
        when: root.hasPartial

        delegate: Element {
            place: root.partialElement
            objectName: AccessibilityID.livePartial
            Accessible.role: Accessible.StaticText
            Accessible.name: place.label
        }
    }

    // The paragraph takes Tab for its line menu's keys, and shows it.
    FocusRing {
        anchors.fill: parent
        radius: Metrics.radius.button
        visible: root.visualFocus
    }

    Component {
        id: menuComponent

        TranscriptMenuPopup {
            id: menu

            onClosed: {
                if (root.openMenu === menu)
                    root.openMenu = null;
                menu.destroy();
            }
        }
    }
}
