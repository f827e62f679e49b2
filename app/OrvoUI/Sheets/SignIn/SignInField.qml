import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Sheets

// One labelled input box of the sign-in form: the caption over a 30-point
// field whose ring turns accent while it has focus, with the placeholder
// drawn over it while it is empty. The field carries the caption as its
// spoken name, a password field too, and hands assistive technologies the
// dots on screen, never the typed password.
//
// `text` is what the field shows: setting it replaces the content, and a
// binding on it survives typing. `typed` is what the field holds now; the
// owner reads it on `textEdited`.
FocusScope {
    id: root

    required property string caption
    property string placeholder: ""
    property string text: ""
    readonly property alias typed: field.typed
    property alias echoMode: field.echoMode
    property alias inputMethodHints: field.inputMethodHints
    readonly property alias field: field
    signal textEdited()
    signal accepted()

    implicitWidth: 240
    implicitHeight: column.implicitHeight

    onTextChanged: field.show(root.text)
    Component.onCompleted: field.show(root.text)

    // Qt reads an edit's spoken value from its `text` property and, while
    // an assistive technology runs, withholds the name of a password edit.
    // This field's `text` is what the screen shows (dots for a password)
    // and the typed content lives in `typed`; the name is the caption,
    // which never holds the password, so it is kept.
    component CaptionedField: SheetTextField {
        id: input

        readonly property string text: input.echoMode === TextInput.Normal ? input.typed
                                                                            : input.displayText
        property string typed: ""
        signal edited()

        function show(value) {
            if (value === input.typed) return;
            input.clear();
            input.insert(0, value);
            input.typed = value;
        }

        onTextEdited: {
            input.typed = input.getText(0, input.length);
            input.edited();
        }
        Accessible.onPasswordEditChanged: {
            if (input.Accessible.passwordEdit) input.Accessible.passwordEdit = false;
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: Metrics.space.xs

        Text {
            text: root.caption
            textFormat: Text.PlainText
            color: Tok.t2
            font: Type.ui(Type.size(Type.Secondary), Font.DemiBold)
            Accessible.ignored: true
        }
        CaptionedField {
            id: field
            Layout.fillWidth: true
            focus: true
            placeholder: root.placeholder
            Accessible.name: root.caption
            onEdited: root.textEdited()
            onAccepted: root.accepted()
        }
    }
}
