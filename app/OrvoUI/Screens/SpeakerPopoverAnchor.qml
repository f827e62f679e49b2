import QtQuick
import Orvo.App

// Reports its content, the speaker header of one transcript turn, to the
// transcript's popover layer while that turn's rename popover is open, so
// the layer places the popover below it. Other headers report nothing and
// never evaluate `lineCount`.
Item {
    id: root

    required property SpeakerPopoverLayer layer
    required property string turnID
    required property string speakerID
    // Called when the header reports.
    property var lineCount: () => 0
    default property alias content: holder.data
    readonly property bool open: AppBridge.navigation.renamePopoverGroup === turnID

    function refresh() {
        if (root.layer === null)
            return;
        if (root.open)
            root.layer.registry.report(root.turnID, root, root.speakerID, root.lineCount());
        else
            root.layer.registry.withdraw(root.turnID, root);
    }

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    onOpenChanged: refresh()
    onSpeakerIDChanged: refresh()
    Component.onCompleted: refresh()
    Component.onDestruction: {
        if (root.layer !== null)
            root.layer.registry.withdraw(root.turnID, root);
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
