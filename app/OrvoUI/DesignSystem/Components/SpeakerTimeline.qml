import QtQuick
import Orvo.DesignSystem

// Who spoke when: coloured spans on a thin Tok.fill track with round ends,
// a hairline apart, with an optional bookmark tick (Tok.accent) and mark
// tick (Tok.t1) whose leading edges stand at their positions. Positions
// are fractions of the meeting and are not clamped. The caller gives the
// height; the view takes the width it is offered.
//
//     SpeakerTimeline { height: 6; segments: live.timeline
//                       colorFor: speakerID => Tok.speakerColor(speakerID) }
Item {
    id: root

    // Objects of speakerID, start and end (TimelineSegment).
    property var segments: []
    // Applied to every span (the item's own opacity fades the track too).
    property real spanOpacity: 1
    // A fraction, or null for no tick.
    property var bookmark: null
    property var mark: null
    // A speaker id to its colour.
    required property var colorFor

    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Speaker timeline")

    ContinuousRect {
        anchors.fill: parent
        radius: height / 2
        color: Tok.fill
    }

    TimelineSpans {
        id: painted
        objectName: AccessibilityID.timelineSpans
        anchors.fill: parent
        segments: root.segments
        spanOpacity: root.spanOpacity
        bookmark: root.bookmark
        mark: root.mark
        speakerColors: Array.from(speakerIDs, speakerID => root.colorFor(speakerID))
    }

    ContinuousRect {
        objectName: AccessibilityID.timelineBookmark
        visible: painted.hasBookmarkTick
        x: painted.bookmarkTick.x
        y: painted.bookmarkTick.y
        width: painted.bookmarkTick.width
        height: painted.bookmarkTick.height
        radius: 1
        color: Tok.accent
    }

    ContinuousRect {
        objectName: AccessibilityID.timelineMark
        visible: painted.hasMarkTick
        x: painted.markTick.x
        y: painted.markTick.y
        width: painted.markTick.width
        height: painted.markTick.height
        radius: 2
        color: Tok.t1
    }
}
