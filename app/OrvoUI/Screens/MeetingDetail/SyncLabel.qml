import QtQuick
import Orvo.DesignSystem

// Whether an action item went out of the app: its sync label (the external
// key once sent), with the icon and colour of its state.
StatusLabel {
    id: root

    required property string label
    required property string syncIcon
    required property string tone

    icon: root.syncIcon
    text: root.label
    tint: Tok[root.tone]
    weight: Font.Normal
}
