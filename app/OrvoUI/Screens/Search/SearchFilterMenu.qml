pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// The options of one search filter (`filter`, an entry of the screen
// model's `filters`), as a popup menu or a submenu titled "Key: value".
OrvoMenu {
    id: root

    required property searchFilterFace filter
    required property SearchScreenModel search

    title: filter.key + ": " + filter.value
    cardWidth: 200

    Instantiator {
        model: root.filter.options
        delegate: SearchFilterOption {
            required property searchFilterOptionFace modelData
            required property int index

            option: modelData
            onTriggered: root.search.choose(root.filter.index, index)
        }
        onObjectAdded: (index, object) => root.insertItem(index, object)
        onObjectRemoved: (index, object) => root.removeItem(object)
    }
}
