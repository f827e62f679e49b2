import QtQuick
import Orvo.Screens

// The stored transcript's popover layer with the rename popover in it. A
// file of its own, without bound components, so that the layer may make
// the popover in its own context.
SpeakerPopoverLayer {
    popover: Component {
        RenameSpeakerPopover {}
    }
}
