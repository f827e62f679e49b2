import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.DesignSystem

// A clickable row: box, optional icon, title and optional detail. Like the
// box it only emits `activated`; disabled, the whole row dims and is
// silent. `note` is the tooltip.
T.CheckBox {
    id: root

    required property string label
    property string detail
    property string iconName
    property string note
    signal activated()

    readonly property alias box: box
    readonly property alias iconView: iconView
    readonly property alias titleText: titleText
    readonly property alias detailText: detailText

    function activate() {
        if (root.enabled) {
            root.activated();
        }
    }

    // A check box underneath, for the role and the checked state Qt 6.4
    // reports from the control itself; a click leaves `checked` to the owner.
    nextCheckState: function() { return checkState; }
    focusPolicy: Qt.TabFocus
    leftPadding: 0
    rightPadding: 0
    topPadding: 3
    bottomPadding: 3
    hoverEnabled: true
    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.4
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Accessible.role: Accessible.CheckBox
    Accessible.name: detail.length > 0 ? label + ", " + detail : label
    Accessible.checkable: true
    Accessible.checked: checked
    // Qt 6.4 runs no press or toggle action of a button: both take a
    // click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Accessible.onToggleAction: if (root.enabled) root.clicked()
    ToolTip.visible: hovered && note.length > 0
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: note

    Row {
        id: content
        y: root.topPadding
        spacing: 7

        CheckMark {
            id: box
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: width
            radius: Metrics.radius.tag
            checked: root.checked
            glyphSize: 9
        }
        IconView {
            id: iconView
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconName.length > 0
            icon: root.iconName.length > 0 ? root.iconName : "check"
            size: 14
            color: Tok.t2
        }
        Text {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: ComponentRules.font(false, Type.size(Type.Body), Font.Normal)
            color: Tok.t1
            Accessible.ignored: true
        }
        Text {
            id: detailText
            anchors.verticalCenter: parent.verticalCenter
            visible: root.detail.length > 0
            text: root.detail
            textFormat: Text.PlainText
            maximumLineCount: 1
            font: ComponentRules.font(false, Type.size(Type.Secondary), Font.Normal)
            color: Tok.t3
            Accessible.ignored: true
        }
    }
    background: FocusRing {
        radius: Metrics.radius.tag
        visible: root.visualFocus
    }
}
