import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// The floating overlay's background: the whole overlay is its drag handle,
// and the window stays at the anchor saved for its display. In UI-test runs
// (exposesDisplay) it carries the element UI tests read the display's
// visible frame from.
OverlayAnchorView {
    id: root

    Repeater {
        model: root.exposesDisplay ? [root.displayValue] : []
        delegate: Item {
            required property string modelData
            objectName: AccessibilityID.overlayDisplay
            Accessible.role: Accessible.StaticText
            Accessible.name: "Overlay display"
            Accessible.description: modelData
        }
    }
}
