pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets
import Orvo.Surfaces

// One settings row: the icon badge, the label and its sub text (in the
// danger colour when it reports a problem), the control at the trailing
// edge, and under it the inline sign-in form while the row carries it.
// The line itself is no button; the row's action runs through its control.
// In a key list (`keyed`) the row is the list's focus while current: it
// shows the ring and is read as its label and its value.
Item {
    id: root

    required property SettingsViewModel viewModel
    required property int groupIndex
    required property int index
    required property string label
    required property string sub
    required property bool subDanger
    required property string icon
    required property string kind
    required property string key
    required property string text
    required property bool mono
    required property bool danger
    required property int tone
    required property string buttonTitle
    required property var options
    required property int selected
    required property real sliderValue
    required property string identifier
    required property bool signInForm
    required property bool hasAction
    required property bool disabled
    property bool keyed: false
    // How far the card reaches past the row on each side: the ring spans it.
    property real ringInset: 0

    // The room above and below the row's content.
    readonly property real padY: 10
    // The icon badge's side at the standard scale.
    readonly property real badgeSide: 28
    // Where what stands under the texts begins: past the badge and the gap
    // after it.
    readonly property real textIndent: badgeSide + Metrics.space.m

    implicitHeight: column.implicitHeight + padY * 2
    Accessible.role: Accessible.ListItem
    Accessible.name: root.text !== "" ? root.label + ", " + root.text : root.label
    Accessible.focusable: root.keyed
    Accessible.ignored: !root.keyed

    SettingsRowControls {
        id: rowControls
        viewModel: root.viewModel
    }

    HSeparator {
        width: parent.width
        visible: root.index > 0
    }
    // Within the card: the next row would cover a ring drawn outside.
    FocusRing {
        anchors.fill: parent
        anchors.leftMargin: -root.ringInset
        anchors.rightMargin: -root.ringInset
        radius: Metrics.radius.control
        inside: true
        visible: root.keyed && root.activeFocus
    }

    Column {
        id: column
        y: root.padY
        width: parent.width
        spacing: Metrics.space.s

        // A control too wide to share the line goes under the texts.
        GridLayout {
            id: line
            width: parent.width
            columns: trailing.implicitWidth > root.width * 0.5 ? 1 : 2
            columnSpacing: Metrics.space.m
            rowSpacing: Metrics.space.s

            RowLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.m

                Rectangle {
                    Layout.preferredWidth: root.badgeSide * Environment.uiScale
                    Layout.preferredHeight: Layout.preferredWidth
                    Layout.alignment: Qt.AlignVCenter
                    visible: root.icon !== ""
                    radius: Metrics.radius.button
                    color: Tok.fill

                    IconView {
                        anchors.centerIn: parent
                        icon: root.icon !== "" ? root.icon : "settings"
                        size: 17
                    }
                }
                Column {
                    Layout.fillWidth: true
                    Layout.minimumHeight: 22
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 1

                    Text {
                        width: parent.width
                        text: root.label
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Type.font(Type.Body, Environment.uiScale)
                        lineHeight: 1.4 * 13 * Environment.uiScale
                        lineHeightMode: Text.FixedHeight
                        color: Tok.t1
                    }
                    Text {
                        width: parent.width
                        visible: root.sub !== ""
                        text: root.sub
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Type.font(Type.Meta, Environment.uiScale)
                        color: root.subDanger ? Tok.danger : Tok.t2
                        // The explanation, or what went wrong, is read after
                        // the row's controls.
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.ignored: !visible
                    }
                }
            }
            SettingsTrailing {
                id: trailing
                Layout.alignment: line.columns === 1 ? Qt.AlignLeft : Qt.AlignVCenter | Qt.AlignRight
                Layout.maximumWidth: root.width
                row: root
                viewModel: root.viewModel
                controls: rowControls
            }
        }
        SettingsBelow {
            width: parent.width
            row: root
            controls: rowControls
        }
        Item {
            width: parent.width
            height: form.count > 0 ? form.itemAt(0).implicitHeight : 0
            visible: root.signInForm

            MadeWhile {
                id: form
                when: root.signInForm
                delegate: SignInForm {
                    x: root.textIndent
                    width: Math.min(360, root.width - root.textIndent)
                    context: "settings"
                    autofocus: true
                    allowsRegistration: false
                    trigger: AppEnums.SignInTrigger.Settings
                    // Without a model the view's own account is the one shown.
                    submitter: rowControls.hasModel
                               ? null : (draft) => root.viewModel.signInOwnAccount(draft)
                    account: rowControls.hasModel ? AppBridge.account : root.viewModel.ownAccount
                }
            }
        }
    }
}
