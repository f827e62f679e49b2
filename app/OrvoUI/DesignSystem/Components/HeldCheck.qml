import QtQuick
import QtQuick.Templates as T

// Holds a checkable control's own `checked` at the owner's `value`. Qt 6.4
// reports a control's role and checked state to assistive tools from the
// control itself (a radio button, a tab button, a checkable button), and
// toggles that state on a click; this puts it back at once, so that only
// the owner's value moves it.
//
//     T.RadioButton { id: chip; autoExclusive: false; HeldCheck { control: chip; value: chip.selected } }
QtObject {
    id: root

    required property T.AbstractButton control
    property bool value: false

    function hold() {
        if (root.control && root.control.checked !== root.value)
            root.control.checked = root.value;
    }

    onValueChanged: hold()
    Component.onCompleted: {
        root.control.checkable = true;
        root.hold();
    }

    readonly property Connections toggles: Connections {
        target: root.control
        function onToggled() { root.hold(); }
    }
}
