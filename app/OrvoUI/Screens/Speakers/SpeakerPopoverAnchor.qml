import QtQuick
import Orvo.App

// Reports its content, the speaker header of one transcript turn, to the
// transcript's popover layer while that turn's rename popover is open, so
// the layer places the popover below it. Other headers report nothing and
// never evaluate `lineCount`.
Item {
    id: root

    required property SpeakerPopoverLayer popoverLayer
    required property string turnID
    required property string speakerID
    // Called when the header reports.
    property var lineCount: () => 0
    default property alias content: holder.data
    readonly property bool open: AppBridge.navigation.renamePopoverGroup === turnID

    function refresh() {
        if (root.popoverLayer === null)
            return;
        if (root.open) {
            const count = root.lineCount;
            root.popoverLayer.registry.report(root.turnID, root, root.speakerID, count());
        }
        else
            root.popoverLayer.registry.withdraw(root.turnID, root);
    }

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    onOpenChanged: refresh()
    onSpeakerIDChanged: refresh()
    Component.onCompleted: refresh()
    Component.onDestruction: {
        if (root.popoverLayer !== null)
            root.popoverLayer.registry.withdraw(root.turnID, root);
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
