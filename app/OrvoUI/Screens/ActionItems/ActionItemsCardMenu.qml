pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// A board card's menu: the moves to the other columns, then its source
// line. It belongs to the screen, not to the card, which a move takes to
// another column while it closes.
OrvoMenu {
    id: menu

    required property ActionItemsScreenModel screenModel
    property var card: ({menu: [], id: "", sourceTime: "", meetingID: ""})
    // The widest entry's whole text: the source line's time made it wider
    // than the standard card.
    property real entriesWidth: 0

    function measure() {
        menu.entriesWidth = menu.widestEntry();
    }

    cardWidth: Math.max(menu.standardWidth, menu.entriesWidth + Metrics.inset.menu * 2)

    // The moves, then the source line, placed by index: entries a
    // repeater makes join a menu in the order they are made.
    Instantiator {
        model: menu.card.menu.concat([{
            label: qsTr("Open source line at %1").arg(menu.card.sourceTime),
            status: -1
        }])
        delegate: MenuEntry {
            required property var modelData
            text: modelData.label
            glyph: modelData.status < 0 ? "play_arrow" : ""
            onTriggered: {
                if (modelData.status < 0)
                    menu.screenModel.openSource(menu.card.meetingID);
                else
                    menu.screenModel.moveTo(menu.card.id, modelData.status);
            }
        }
        onObjectAdded: (index, object) => {
            menu.insertItem(index, object as Item);
            menu.measure();
        }
        onObjectRemoved: (index, object) => {
            menu.removeItem(object as Item);
            menu.measure();
        }
    }
}
