pragma ComponentBehavior: Bound

import QtQuick
import Orvo.DesignSystem
import Orvo.Surfaces

// The translation target as a pop-up face with the translate icon; a
// press opens a popover headed "TRANSLATE TO" with one row per choice, the
// selected one checked on the accent wash. Choosing a row, the selected one
// too, hands it to `selected` and closes the popover; a press outside or
// Escape only closes it. Whether it is open is the picker's own.
ToolbarPopover {
    id: root

    // The current target's label, and the choices.
    required property string selectionLabel
    required property list<settingsDestinationChoice> choices
    // What a row reads before the count removes it; never set.
    property settingsDestinationChoice noChoice
    // The row's title, its accessible name.
    property string title: ""
    property bool showing: false
    signal selected(int index)

    bordered: false
    popoverWidth: 190
    isPresented: root.showing
    onPresentedChangeRequested: (presented) => root.showing = presented
    leftPadding: 0
    rightPadding: 0
    Accessible.role: Accessible.ComboBox
    Accessible.name: root.title
    Accessible.description: root.selectionLabel

    background: Item {
        FocusRing {
            anchors.fill: parent
            visible: root.visualFocus
        }
    }

    label: PopupButton {
        title: root.selectionLabel
        iconName: "translate"
        fieldHeight: Metrics.dim.smallControl
    }

    Text {
        width: parent ? parent.width : implicitWidth
        leftPadding: 7
        topPadding: Metrics.space.xxs
        bottomPadding: Metrics.space.xs
        text: qsTr("TRANSLATE TO")
        textFormat: Text.PlainText
        font: Type.ui(10.5, Font.DemiBold)
        color: Tok.t3
        Accessible.role: Accessible.Heading
        Accessible.name: qsTr("Translate to")
    }
    Repeater {
        model: root.choices.length

        PopoverRow {
            id: choice
            required property int index
            // Fewer choices reach the rows before the count removes the
            // last ones.
            readonly property settingsDestinationChoice entry:
                index < root.choices.length ? root.choices[index] : root.noChoice
            title: entry.label
            selected: entry.selected
            implicitHeight: 28
            Accessible.name: entry.label
            // Qt 6.4 reports the state from the row itself: a checkable row,
            // held at the chosen one, reads as checked only there.
            Accessible.onToggleAction: if (choice.enabled) choice.clicked()
            HeldCheck { control: choice; value: choice.selected }
            onActivated: {
                root.selected(choice.index);
                root.showing = false;
            }

            background: ContinuousRect {
                radius: Metrics.radius.control
                color: choice.selected || choice.hovered || choice.visualFocus ? Tok.accentSoft
                                                                               : Tok.alpha("accentSoft", 0)
            }
            IconView {
                visible: choice.selected
                icon: "check"
                size: 13
                color: Tok.accentText
            }
        }
    }
}
