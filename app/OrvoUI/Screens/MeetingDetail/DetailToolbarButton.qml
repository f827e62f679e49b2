import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// A button of the meeting's toolbar: its icon with the title the width
// allows, the name assistive tools hear (`spokenTitle`) and an optional
// tooltip; dimmed while disabled.
ToolbarTextButton {
    id: toolbarButton
    property string help: ""
    property string spokenTitle: ""
    // The pointer rests on the button, told by an enabled item around it
    // (a greyed button hears no hover itself).
    property bool pointed: false
    fontSize: Type.size(Type.Control)
    iconColor: Tok.t1
    opacity: enabled ? 1 : 0.45
    Layout.alignment: Qt.AlignVCenter
    Accessible.name: toolbarButton.spokenTitle
    ToolTip.visible: (toolbarButton.hovered || toolbarButton.pointed) && toolbarButton.help.length > 0
    ToolTip.text: toolbarButton.help
}
