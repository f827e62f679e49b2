pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem

// The app's segmented control: a rounded track of segments, the selected
// one a raised pill. A click (or Space, Return, an assistive press) writes
// `selection` and emits `selected(index)`, also for the segment already
// selected; a selection outside the options marks none. Segments take the
// focus from Tab only, never from a click.
//
// With a `dropHandler` (index, text) => bool every segment takes drops of
// the listed private drag types that came from this process; the handler
// gets the first string and its answer is the drop's acceptance.
//
//     SegmentedControl {
//         options: [{label: qsTr("All"), badge: "12"}, {label: qsTr("Mine"), icon: "person"}]
//         selection: view.filter; onSelected: (index) => view.filter = index
//         segmentHeight: 24; fontSize: 12; paddingX: 12; radius: 7
//     }
Item {
    id: root

    // {label, icon (raw name, optional), badge (text, optional)} each.
    required property var options
    property int selection: -1
    property real segmentHeight: Metrics.dim.smallControl
    property real fontSize: Type.size(Type.Secondary)
    property real paddingX: Metrics.space.m
    property real radius: Metrics.radius.button
    property bool fullWidth: false
    // The identifier of each segment by index; later segments have none.
    property var segmentIDs: []
    property bool iconOnly: false
    // The widest a segment's text runs before it elides, its whole text then
    // in the segment's tooltip; no bound by default.
    property real labelMaximumWidth: Infinity
    property var dropHandler: null
    property var dropTypes: ["application/x-orvo-lines"]
    readonly property int dropTarget: dropState.target
    signal selected(int index)

    readonly property int count: options ? options.length : 0

    // Only indices inside the list have an identifier.
    function segmentID(index) {
        const ids = root.segmentIDs;
        return Array.isArray(ids) && index < ids.length ? String(ids[index]) : "";
    }

    function pick(index) {
        root.selection = index;
        root.selected(index);
    }

    // The first string of an acceptable payload the event carries, or
    // null: plain text and other processes' payloads carry none.
    function droppedString(event) {
        const data = {};
        for (const type of root.dropTypes) {
            if (event.formats.indexOf(type) >= 0) {
                data[type] = event.getDataAsString(type);
            }
        }
        const text = ControlRules.firstDroppedString(root.dropTypes, data);
        return text === undefined ? null : text;
    }

    width: fullWidth && parent ? parent.width : implicitWidth
    // How far the segments stand in from the track's edge.
    readonly property real trackInset: Metrics.space.xxs
    implicitWidth: row.implicitWidth + trackInset * 2
    implicitHeight: segmentHeight + trackInset * 2

    SegmentDropState { id: dropState }

    ContinuousRect {
        anchors.fill: parent
        radius: root.radius
        color: Tok.fill
    }
    Row {
        id: row
        x: root.trackInset
        y: root.trackInset
        spacing: Metrics.space.xxs

        Repeater {
            model: root.count

            Item {
                id: segment

                required property int index
                readonly property var option: root.options[index]
                readonly property bool isSelected: root.selection === index
                readonly property string optionIcon: option.icon ? option.icon : ""
                readonly property string optionBadge: option.badge !== undefined && option.badge !== null
                                                      ? String(option.badge) : ""
                readonly property real naturalWidth: button.implicitWidth
                readonly property alias label: label
                readonly property alias dropRing: dropRing

                width: root.fullWidth && root.count > 0
                       ? (root.width - 4 - 2 * (root.count - 1)) / root.count : naturalWidth
                height: root.segmentHeight

                // A tab button underneath, for the role and the checked
                // state Qt 6.4 reports from the control itself; it is held
                // at `selection`, so a click alone never marks it.
                T.TabButton {
                    id: button
                    objectName: root.segmentID(segment.index)
                    readonly property int segmentIndex: segment.index

                    anchors.fill: parent
                    autoExclusive: false
                    // Tab and the keys reach a segment; a click leaves the
                    // focus where it was, so that the window's keys (Space
                    // for the player) still reach what they did before.
                    focusPolicy: Qt.TabFocus
                    hoverEnabled: true
                    leftPadding: root.paddingX
                    rightPadding: root.paddingX
                    topPadding: 0
                    bottomPadding: 0
                    implicitWidth: content.implicitWidth + leftPadding + rightPadding
                    // A sibling that Tab reached gives up the keys to a
                    // click, or its ring would stay and Space choose it
                    // again; they go back to the window.
                    onPressed: {
                        const held = button.Window.activeFocusItem;
                        let within = held;
                        while (within && within !== root)
                            within = within.parent;
                        if (within === root && held !== button)
                            held.focus = false;
                    }
                    onClicked: root.pick(segment.index)
                    Keys.onReturnPressed: root.pick(segment.index)
                    Keys.onEnterPressed: root.pick(segment.index)
                    Accessible.role: Accessible.PageTab
                    Accessible.name: segment.option.label
                    Accessible.selectable: true
                    Accessible.selected: segment.isSelected
                    // Qt 6.4 runs no press action of a button: it takes a
                    // click's path.
                    Accessible.onPressAction: if (button.enabled) button.clicked()
                    ToolTip.visible: (root.iconOnly || label.truncated) && hovered
                    ToolTip.delay: ComponentRules.tooltipDelay
                    ToolTip.text: segment.option.label

                    HeldCheck { control: button; value: segment.isSelected }

                    background: Item {
                        visible: segment.isSelected
                        ShadowImage {
                            look: ShadowImages.drop(root.radius - 2, 0.14, 1, 1)
                        }
                        ContinuousRect {
                            anchors.fill: parent
                            radius: root.radius - root.trackInset
                            color: Tok.elev
                            borderColor: Tok.border
                            borderWidth: 0.5
                        }
                        FocusRing {
                            anchors.fill: parent
                            radius: root.radius - root.trackInset
                            visible: button.visualFocus
                        }
                    }
                    contentItem: Item {
                        FocusRing {
                            anchors.fill: parent
                            anchors.leftMargin: -root.paddingX
                            anchors.rightMargin: -root.paddingX
                            radius: root.radius - root.trackInset
                            visible: button.visualFocus && !segment.isSelected
                        }
                    }
                }
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: Metrics.space.tight

                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: segment.optionIcon.length > 0
                        icon: segment.optionIcon.length > 0 ? segment.optionIcon : "check"
                        size: 14
                        color: Tok.t1
                    }
                    Text {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !(root.iconOnly && segment.optionIcon.length > 0)
                        width: Math.min(implicitWidth, root.labelMaximumWidth)
                        text: segment.option.label
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font: ComponentRules.font(false, root.fontSize,
                                                  segment.isSelected ? Font.DemiBold : Font.Normal)
                        color: Tok.t1
                        Accessible.ignored: true
                    }
                    CountBadge {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: segment.optionBadge.length > 0
                        text: segment.optionBadge
                        size: 15
                    }
                }
                ContinuousRect {
                    id: dropRing
                    anchors.fill: parent
                    visible: root.dropTarget === segment.index
                    radius: root.radius - root.trackInset
                    color: "transparent"
                    borderColor: Tok.accent
                    borderWidth: 1.5
                }
                DropArea {
                    anchors.fill: parent
                    enabled: root.dropHandler !== null
                    onEntered: (drag) => {
                        if (root.droppedString(drag) === null) {
                            drag.accepted = false;
                            return;
                        }
                        dropState.enter(segment.index);
                    }
                    onExited: dropState.leave(segment.index)
                    onDropped: (drop) => {
                        dropState.leave(segment.index);
                        const text = root.droppedString(drop);
                        if (text === null || root.dropHandler === null) {
                            drop.accepted = false;
                            return;
                        }
                        drop.accepted = root.dropHandler(segment.index, text) === true;
                    }
                }
            }
        }
    }
}
