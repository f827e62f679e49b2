import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem

// The single-line field of the sheets: 30 high, borderless but for the ring
// that turns accent (and 1.5 wide) while it has focus, with `placeholder`
// drawn over it while it is empty; Tab into it selects its text. The caller
// names it for assistive technologies:
//
//     SheetTextField { placeholder: qsTr("Class, client or project")
//                      Accessible.name: qsTr("Workspace name") }
TextField {
    id: root

    property string placeholder: ""

    implicitHeight: 30
    leftPadding: 9
    rightPadding: 9
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    color: Tok.t1
    selectionColor: Tok.accent
    selectedTextColor: Tok.onAccent
    Styled.textStyle: Type.Body
    Accessible.role: Accessible.EditableText

    // Reached by Tab or Shift+Tab, the field offers its whole text to be
    // typed over, as a desktop's line edits do; a click places the caret.
    onActiveFocusChanged: {
        const byTab = focusReason === Qt.TabFocusReason || focusReason === Qt.BacktabFocusReason;
        if (activeFocus && byTab)
            selectAll();
    }

    background: ContinuousRect {
        radius: Metrics.radius.button
        color: Tok.win
        borderColor: root.activeFocus ? Tok.accent : Tok.controlEdge
        borderWidth: root.activeFocus ? 1.5 : Metrics.dim.hairline

        FieldPlaceholder {
            target: root
            x: root.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            visible: shown && root.placeholder.length > 0
            text: root.placeholder
            Styled.textStyle: Type.Body
        }
    }
}
