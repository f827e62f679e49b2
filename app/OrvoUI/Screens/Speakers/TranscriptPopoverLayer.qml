import QtQuick
import Orvo.Screens

// A transcript's popover layer with the rename popover in it.
SpeakerPopoverLayer {
    popover: Qt.resolvedUrl("RenameSpeakerPopover.qml")
}
