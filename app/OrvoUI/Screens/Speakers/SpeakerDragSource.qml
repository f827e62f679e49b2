pragma ComponentBehavior: Bound
import QtQuick
import Orvo.App
import Orvo.DesignSystem

// Makes its content draggable as its speaker, onto another speaker's drop
// target: the drag offers only the speaker's private type, under a small
// capsule of avatar and name built when the drag starts. "me" and "pending"
// cannot be dragged.
Item {
    id: root

    required property string speakerID
    required property speakerScope scope
    // The transcript's speaker editing, from the view that shows it.
    required property SpeakersPresenter speakers
    default property alias content: holder.data
    readonly property bool draggable: root.speakers.allowance(speakerID).drag

    // The capsule is made here rather than by a Loader: a Loader makes this
    // file's bound components in a context of its own, which the engine
    // refuses, and no drag would start.
    function beginDrag() {
        const capsule = previewComponent.createObject(root) as Item;
        if (capsule === null)
            return;
        const grabbing = capsule.grabToImage(result => {
            root.speakers.startDrag(root, root.speakerID, result.image);
            capsule.destroy();
        });
        if (!grabbing)
            capsule.destroy();
    }

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
    DragHandler {
        enabled: root.draggable
        target: null
        onActiveChanged: {
            if (active)
                root.beginDrag();
        }
    }
    Component {
        id: previewComponent

        // Laid out far outside the window: it is only ever grabbed.
        ContinuousRect {
            id: capsule
            x: -10000
            readonly property speakerPersonFace person: root.speakers.person(root.speakerID)
            width: previewRow.implicitWidth + previewRow.x * 2
            height: previewRow.implicitHeight + previewRow.y * 2
            radius: height / 2
            color: Tok.pop
            Row {
                id: previewRow
                x: Metrics.space.s
                y: Metrics.space.xs
                spacing: Metrics.space.snug
                SpeakerAvatar {
                    anchors.verticalCenter: parent.verticalCenter
                    initials: capsule.person.initials
                    slot: capsule.person.slot
                    size: 20
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.speakers.displayName(root.speakerID, root.scope)
                    textFormat: Text.PlainText
                    font: ComponentRules.font(false, Type.size(Type.Control), Font.Bold)
                    color: Tok.t1
                }
            }
        }
    }
}
