import QtQuick
import Orvo.DesignSystem

// The card large sheets put their content in: `cardWidth` wide, never
// wider than the window's content less 16; in the xs and s width classes a
// floating card rounded all round, 34 (short windows) or 46 below the top;
// from m up it hangs from the top edge, square there and rounded below.
// The content brings its own padding and sets its own height:
//
//     SheetCard { cardWidth: 560; title: qsTr("Export"); Column { ... } }
//
// The sheet host places the card; the card has no state of its own and
// does not animate a change of width class.
FocusScope {
    id: root

    property real cardWidth: 560
    // What assistive technologies call the dialog.
    property string title
    default property alias content: holder.data

    readonly property bool hanging: WindowLayout.context.atLeastM
    readonly property real topSpace: root.hanging
        ? 0 : (WindowLayout.context.isShort ? 34 : 46)
    readonly property real cornerRadius: 14
    readonly property alias surface: surface

    width: Math.min(root.cardWidth, WindowLayout.context.contentWidth - 16)
    height: root.topSpace + holder.height
    Accessible.role: Accessible.Dialog
    Accessible.name: root.title

    Item {
        id: surface
        y: root.topSpace
        width: root.width
        height: holder.height

        PopShadow {
            anchors.fill: parent
            visible: !root.hanging
            radius: root.cornerRadius

            ContinuousRect {
                anchors.fill: parent
                radius: root.cornerRadius
                color: Tok.pop
            }
        }

        // Square at the top: the rounded card reaches above the top edge,
        // which cuts it and its shadow off.
        Item {
            readonly property real spill: 40

            visible: root.hanging
            x: -spill
            width: parent.width + 2 * spill
            height: parent.height + spill
            clip: true

            PopShadow {
                x: parent.spill
                y: -root.cornerRadius
                width: surface.width
                height: surface.height + root.cornerRadius
                radius: root.cornerRadius

                ContinuousRect {
                    anchors.fill: parent
                    radius: root.cornerRadius
                    color: Tok.pop
                }
            }
        }

        Item {
            id: holder
            width: parent.width
            height: childrenRect.height
        }
    }
}
