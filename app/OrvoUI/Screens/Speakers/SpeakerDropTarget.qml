import QtQuick
import Orvo.App
import Orvo.DesignSystem

// Makes its content, a view standing for one speaker, take a dragged
// speaker (merged into this one) or dragged lines (moved to it), from this
// process only; a rounded highlight, `inset` outside the content (negative:
// larger than it), shows while such a drag hovers. Keys that take nothing
// ("pending", "unknown") leave the content as it is.
Item {
    id: root

    required property string speakerID
    required property speakerScope scope
    // The transcript's speaker editing, from the view that shows it.
    required property SpeakersPresenter speakers
    property real radius: Metrics.radius.button
    property real inset: 0
    // A drag this target would take hovers over it.
    property bool targeted: false
    default property alias content: holder.data
    readonly property bool takesDrops: root.speakers.allowance(speakerID).drop

    // The offered drop types' bytes.
    function dropData(event): var {
        const data = {};
        for (const type of root.speakers.dropTypes) {
            if (event.formats.indexOf(type) >= 0)
                data[type] = event.getDataAsString(type);
        }
        return data;
    }

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    ContinuousRect {
        objectName: AccessibilityID.speakerDropFill
        visible: root.takesDrops
        anchors.fill: parent
        anchors.margins: root.inset
        radius: root.radius
        color: root.targeted ? Tok.accentSoft : Tok.alpha("accentSoft", 0)
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    // Painted items take no pointer input: clicks and drags reach the content.
    ContinuousRect {
        objectName: AccessibilityID.speakerDropRing
        visible: root.takesDrops
        anchors.fill: parent
        anchors.margins: root.inset
        radius: root.radius
        color: "transparent"
        borderColor: root.targeted ? Tok.accent : Tok.alpha("accent", 0)
        borderWidth: 1.5
    }
    DropArea {
        anchors.fill: parent
        enabled: root.takesDrops
        onEntered: (drag) => {
            if (!root.speakers.takesDrop(root.dropData(drag))) {
                drag.accepted = false;
                return;
            }
            root.targeted = true;
        }
        onExited: root.targeted = false
        onDropped: (drop) => {
            root.targeted = false;
            drop.accepted = root.speakers.drop(root.dropData(drop), root.speakerID,
                                                    root.scope);
        }
    }
}
