import QtQuick
import Orvo.DesignSystem

// A meeting's waveform across the view: bars coloured by speaker, dimmed
// from the playhead on, under the transcript's visible range (the
// viewport), the bookmarks' diamonds on the top edge and the playhead. All
// positions are fractions of the meeting. The viewport and the playhead
// reach past the top and the bottom. Callers that seek lay their own input
// over it.
//
//     WaveformView { bars: meeting.waveform; position: player.fraction
//                    bookmarks: [0.25]; viewport: [0.2, 0.3]; spacing: 1 }
Item {
    id: root

    // Objects of height, speakerID and x (WaveBar).
    property var bars: []
    property real position: 0
    property list<real> bookmarks
    // [lower, upper], or null.
    property var viewport: null
    property real spacing: 0
    // A speaker id to its colour.
    property var colorFor: speakerID => Tok.speakerColor(speakerID)

    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Audio waveform")
    Accessible.description: qsTr("Playhead at %1 percent").arg(
                                String(Indicators.truncatedPercent(position)))

    WaveformBars {
        id: painted
        objectName: AccessibilityID.waveformBars
        anchors.fill: parent
        bars: root.bars
        position: root.position
        spacing: root.spacing
        viewport: root.viewport
        bookmarks: root.bookmarks
        speakerColors: Array.from(speakerIDs, speakerID => root.colorFor(speakerID))
    }

    ContinuousRect {
        objectName: AccessibilityID.waveformViewport
        visible: painted.hasViewport
        x: painted.viewportRect.x
        y: painted.viewportRect.y
        width: painted.viewportRect.width
        height: painted.viewportRect.height
        radius: 3
        color: Tok.alpha("accent", 0.16)
        borderColor: Tok.accent
        borderWidth: 1.5
    }

    Repeater {
        model: painted.bookmarkCentres

        BookmarkDiamond {
            required property point modelData

            size: 8
            x: modelData.x - size / 2
            y: modelData.y - size / 2
            Accessible.ignored: true
        }
    }

    ContinuousRect {
        objectName: AccessibilityID.waveformPlayhead
        x: painted.playheadRect.x
        y: painted.playheadRect.y
        width: painted.playheadRect.width
        height: painted.playheadRect.height
        radius: 1
        color: Tok.t1
    }
}
