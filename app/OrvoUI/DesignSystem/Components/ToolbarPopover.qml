import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvo.DesignSystem

// A toolbar button that opens a popover below itself, its arrow pointing
// at the button. The owner keeps whether it is open: a click asks for the
// flipped flag and a press outside or Escape asks for false, through
// `presentedChangeRequested`; the owner writes `isPresented`. A press on
// the button itself leaves an open popover to the click, which closes it.
// The card is `popoverWidth` wide, its 6-point padding included, and stays
// inside the window. The label is the caller's item; bordered, the button
// has the secondary button look, whose text colour and font it offers to
// the label.
//
//     ToolbarPopover {
//         isPresented: page.menuOpen
//         onPresentedChangeRequested: (presented) => page.menuOpen = presented
//         label: IconView { icon: "translate"; size: 16 }
//         PopoverSectionTitle { title: qsTr("Display") }
//         PopoverRow { title: qsTr("Originals"); PopoverSwitch { isOn: page.originals } }
//     }
T.AbstractButton {
    id: root

    property bool isPresented: false
    property real popoverWidth: 260
    property bool bordered: true
    property Item label: null
    default property alias content: column.data
    signal presentedChangeRequested(bool presented)

    readonly property alias popup: popup
    readonly property alias column: column
    readonly property buttonLookFace look: ControlRules.buttonLook(
        "secondary", "", enabled, pressed, hovered, visualFocus, Environment.colorScheme,
        Environment.increasedContrast, Environment.reduceTransparency)
    readonly property color labelColor: bordered ? look.text : Tok.t2
    readonly property font labelFont: ComponentRules.font(false, 13 * Environment.uiScale,
                                                          Font.Normal)

    function follow() {
        if (root.isPresented && !popup.visible) {
            popup.open();
        } else if (!root.isPresented && popup.visible) {
            popup.close();
        }
    }

    function holdLabel() {
        if (root.label) {
            root.label.parent = labelSlot;
            root.label.anchors.centerIn = labelSlot;
        }
    }

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: leftPadding + rightPadding + (label ? label.implicitWidth : 0)
    implicitHeight: bordered ? 26 * Environment.uiScale
                             : topPadding + bottomPadding + (label ? label.implicitHeight : 0)
    leftPadding: bordered ? Metrics.space.group * Environment.uiScale : 0
    rightPadding: leftPadding
    topPadding: 0
    bottomPadding: 0
    onClicked: root.presentedChangeRequested(!root.isPresented)
    Keys.onReturnPressed: root.presentedChangeRequested(!root.isPresented)
    Keys.onEnterPressed: root.presentedChangeRequested(!root.isPresented)
    onIsPresentedChanged: follow()
    onLabelChanged: holdLabel()
    Component.onCompleted: {
        holdLabel();
        follow();
    }
    Accessible.role: Accessible.ButtonMenu
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()

    contentItem: labelSlot

    // Holds the caller's label; apart from `contentItem` so that it has an
    // id.
    Item {
        id: labelSlot
        implicitWidth: root.label ? root.label.implicitWidth : 0
        implicitHeight: root.label ? root.label.implicitHeight : 0
    }

    background: Item {
        visible: root.bordered

        ContinuousRect {
            anchors.fill: parent
            radius: Metrics.radius.control * Environment.uiScale
            color: root.look.fill
            borderColor: root.look.border
            borderWidth: Metrics.dim.hairline
        }
        FocusRing {
            anchors.fill: parent
            radius: Metrics.radius.control * Environment.uiScale
            visible: root.look.focusRing
        }
    }

    Popup {
        id: popup

        // Where the arrow's tip is, across the card: under the button's
        // centre, however far the window's edge pushed the card aside.
        property real arrowX: width / 2

        function placeArrow() {
            const centre = root.mapToItem(popup.background, root.width / 2, 0).x;
            popup.arrowX = centre;
        }

        x: (root.width - width) / 2
        y: root.height + Metrics.space.s
        width: root.popoverWidth
        margins: Metrics.space.s
        padding: Metrics.space.snug
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onOpened: placeArrow()
        onXChanged: placeArrow()
        onClosed: {
            if (root.isPresented) {
                root.presentedChangeRequested(false);
            }
        }

        Column {
            id: column
            width: popup.availableWidth
        }

        background: Item {
            PopShadow {
                anchors.fill: parent
                radius: Metrics.radius.popover

                ContinuousRect {
                    anchors.fill: parent
                    radius: Metrics.radius.popover
                    color: Tok.pop
                }
            }
            PopoverArrow {
                tipX: popup.arrowX
            }
        }
    }
}
