pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Sheets

// A short menu of labels, the `chosen` one checked (-1 for none); picking
// one emits its index.
OrvoMenu {
    id: root

    required property var labels
    property int chosen: -1
    signal picked(int index)

    cardWidth: 160

    Repeater {
        model: root.labels

        MenuEntry {
            required property int index
            required property string modelData
            text: modelData
            marked: index === root.chosen
            onTriggered: root.picked(index)
        }
    }
}
