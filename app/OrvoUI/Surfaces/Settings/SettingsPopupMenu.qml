pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Surfaces

// A settings row's pop-up menu: the current value's text on a pop-up face,
// and a menu of on/off items, one per option, the current one on. Turning
// an item on chooses its option; turning the one that is on off does
// nothing, so it stays on. Return or Space opens it.
AbstractButton {
    id: root

    // One of SettingsRowControls' menus.
    required property settingsMenuFace menu
    required property string label
    // Called with the chosen item's index.
    signal chosen(int index)

    readonly property string faceText: menu.face

    implicitWidth: contentItem.implicitWidth
    implicitHeight: contentItem.implicitHeight
    padding: 0
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: root.label
    Accessible.description: root.faceText
    Accessible.onPressAction: if (enabled) clicked()
    onClicked: options.popup(root, 0, root.height)
    Keys.onReturnPressed: options.popup(root, 0, root.height)

    contentItem: PopupButton {
        title: root.faceText
    }
    background: FocusRing {
        visible: root.visualFocus
    }

    OrvoMenu {
        id: options

        // The widest entry's whole text: some options ("Standard (speech
        // detection only)") are longer than the standard card is wide.
        property real entriesWidth: 0
        // The most the window leaves a card, kept `margins` inside it.
        readonly property real roomWidth: root.Window.width - options.margins * 2

        function measure() {
            options.entriesWidth = options.widestEntry();
        }

        cardWidth: Math.min(Math.max(options.standardWidth,
                                     options.entriesWidth + options.leftPadding
                                     + options.rightPadding),
                            options.roomWidth)
        margins: Metrics.space.s
        onAboutToShow: options.measure()
        // The keyboard goes on from the face, not from nowhere.
        onClosed: root.forceActiveFocus()

        Instantiator {
            model: root.menu.items
            delegate: MenuItem {
                id: entry
                required property string modelData
                required property int index
                readonly property bool current: entry.index === root.menu.checked
                text: modelData
                checkable: true
                // The item flips itself when clicked; the binding is put back
                // so that it always shows the model's value.
                checked: entry.current
                implicitHeight: Metrics.dim.menuRow
                Accessible.role: Accessible.CheckBox
                Accessible.name: text
                Accessible.checked: entry.current
                Accessible.onPressAction: if (enabled) clicked()
                onTriggered: {
                    entry.checked = Qt.binding(() => entry.current);
                    const choose = !entry.current;
                    const index = entry.index;
                    // Closed first: a choice renews the items, and the menu
                    // would stay open on items that were not chosen.
                    options.close();
                    if (choose) root.chosen(index);
                }
                indicator: IconView {
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    visible: entry.current
                    icon: "check"
                    size: 13
                    color: entry.highlighted ? Tok.onAccent : Tok.t1
                }
                // Narrower than its text only in a window too narrow for the
                // card: then it ends in an ellipsis.
                contentItem: Text {
                    leftPadding: 20
                    text: entry.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: entry.highlighted ? Tok.onAccent : Tok.t1
                    Styled.textStyle: Type.Control
                }
                background: ContinuousRect {
                    radius: Metrics.radius.menuEntry
                    color: entry.highlighted ? Tok.accent : "transparent"
                }
            }
            onObjectAdded: (index, object) => {
                options.insertItem(index, object);
                options.measure();
            }
            onObjectRemoved: (index, object) => {
                options.removeItem(object);
                options.measure();
            }
        }
    }
}
