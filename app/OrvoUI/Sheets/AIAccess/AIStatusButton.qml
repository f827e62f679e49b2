import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// The capsule that shows whether AI is on for one target and switches it:
// on, a press turns AI off at once; off, it opens the consent sheet; a
// question scope has no switch of its own and always opens the picker.
// The target is a kind of AIAccessArea.TargetKind with the meeting or
// workspace id ("" for the others and for all meetings).
T.AbstractButton {
    id: root

    // The AI access presenter of the screen or sheet showing the button.
    required property AIAccessPresenter presenter
    required property int targetKind
    property string targetID: ""
    property string identifier: AccessibilityID.meetingAIAccess

    readonly property bool isScope: targetKind === AIAccessArea.Scope
    readonly property bool on: {
        // The flag is read again whenever it may have changed; the count is
        // used, so a compiled binding keeps the read.
        // The presenter is the screen's, which may go first as the screen
        // is taken down.
        const presenter = root.presenter;
        return presenter !== null && presenter.revision >= 0 && !root.isScope
               && presenter.enabled(root.targetKind, root.targetID);
    }
    readonly property color tint: root.isScope ? Tok.t2 : root.on ? Tok.accentText : Tok.localText
    readonly property string label: root.isScope ? qsTr("AI access") : root.on ? qsTr("AI on") : qsTr("AI off")
    readonly property string help: root.on ? qsTr("Turn off AI for this meeting") : qsTr("Review and enable AI access")
    readonly property string accessibleValue: root.isScope ? qsTr("Per-meeting permissions") : root.label

    objectName: root.identifier
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Metrics.dim.hitTarget
    topPadding: 0
    bottomPadding: 0
    leftPadding: 9
    rightPadding: 9
    onClicked: root.presenter.requestChangeFor(root.targetKind, root.targetID)
    Keys.onReturnPressed: root.presenter.requestChangeFor(root.targetKind, root.targetID)
    Accessible.role: Accessible.Button
    Accessible.name: root.isScope ? qsTr("Manage AI access") : qsTr("AI access")
    Accessible.description: root.accessibleValue
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    ToolTip.visible: root.hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: root.help

    contentItem: Row {
        spacing: Metrics.space.tight

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: root.isScope ? "shield" : root.on ? "cloud" : "lock"
            size: 13
            color: root.tint
        }
        Text {
            objectName: AccessibilityID.aiStatusText
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            color: root.tint
            Styled.textStyle: Type.Caption
        }
    }
    background: FocusedFill {
        radius: height / 2
        color: root.isScope ? Tok.fill : root.on ? Tok.accentSoft : Tok.localSoft
        borderColor: Tok.border
        borderWidth: Metrics.dim.hairline
        focused: root.visualFocus
    }

}
