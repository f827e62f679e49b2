import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem

// Asks whether the agent may take the step it waits on: the lock and
// "Needs your permission" for a step that always asks, else the shield and
// "Allow this step?"; the step's summary; the redaction notice for a step
// that sends text; Allow and Deny. The card takes no focus when it
// appears, so Return allows only once the Allow button has the keys; Escape
// denies while the card shows. The owner hands the answer to the session.
//
//     ApprovalCard { summary: panel.pendingSummary; onAllowed: panel.allow(); onDenied: panel.deny() }
ContinuousRect {
    id: root

    required property string summary
    required property bool sendsText
    required property bool alwaysAsk
    // Off while something over the card takes Escape itself (a popover).
    property bool escapeDenies: true
    signal allowed()
    signal denied()
    readonly property alias allowButton: allowButton
    readonly property alias denyButton: denyButton

    objectName: AccessibilityID.agentApproval
    // How far the content stands in from the card's edges.
    readonly property real contentInset: 14
    implicitHeight: column.implicitHeight + root.contentInset * 2
    radius: Metrics.radius.card
    color: Tok.warnSoft
    borderColor: Tok.alpha("warn", 0.5)
    borderWidth: Metrics.dim.hairline
    Accessible.role: Accessible.Grouping
    Accessible.name: title.text

    // It comes in fading and growing from 0.97 about its centre.
    onVisibleChanged: {
        if (visible && !Environment.staticMotion && !Environment.reduceMotion)
            entrance.restart();
    }
    transformOrigin: Item.Center

    ParallelAnimation {
        id: entrance
        NumberAnimation { target: root; property: "opacity"; from: 0; to: 1; duration: Metrics.motion.slowDuration; easing.type: Easing.OutQuad }
        NumberAnimation { target: root; property: "scale"; from: 0.97; to: 1; duration: Metrics.motion.slowDuration; easing.type: Easing.OutQuad }
    }
    Shortcut {
        sequence: "Escape"
        enabled: root.visible && root.escapeDenies
        onActivated: root.denied()
    }

    Column {
        id: column
        x: root.contentInset
        y: root.contentInset
        width: root.width - root.contentInset * 2
        spacing: Metrics.space.group

        Row {
            spacing: Metrics.space.s

            IconView {
                anchors.verticalCenter: parent.verticalCenter
                icon: root.alwaysAsk ? "lock" : "shield"
                size: 15
                color: Tok.warnText
            }
            Text {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: root.alwaysAsk ? qsTr("Needs your permission") : qsTr("Allow this step?")
                textFormat: Text.PlainText
                Styled.textStyle: Type.BodyStrong
                color: Tok.t1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Text {
            width: column.width
            text: root.summary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Styled.textStyle: Type.Body
            color: Tok.t1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            visible: root.sendsText
            width: column.width
            text: qsTr("Its text goes to the model, redacted. Audio and the original file never leave this computer.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Styled.textStyle: Type.Secondary
            color: Tok.t2
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            spacing: Metrics.space.s

            ApprovalButton {
                id: allowButton
                objectName: AccessibilityID.agentAllow
                text: qsTr("Allow")
                fill: Tok.accentButton
                ink: "white"
                onChosen: root.allowed()
            }
            ApprovalButton {
                id: denyButton
                objectName: AccessibilityID.agentDeny
                text: qsTr("Deny")
                fill: Tok.fill
                ink: Tok.t1
                onChosen: root.denied()
            }
        }
    }

    component ApprovalButton: T.AbstractButton {
        id: button

        property color fill
        property color ink
        signal chosen()

        implicitWidth: contentItem.implicitWidth + Metrics.space.l * 2
        implicitHeight: Metrics.dim.hitTarget
        focusPolicy: Qt.TabFocus
        hoverEnabled: true
        onClicked: button.chosen()
        // Only while the button has the keys: a Return typed elsewhere
        // never decides.
        Keys.onReturnPressed: button.chosen()
        Keys.onEnterPressed: button.chosen()
        Accessible.role: Accessible.Button
        Accessible.name: button.text
        Accessible.onPressAction: button.chosen()

        contentItem: Text {
            text: button.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: ComponentRules.font(false, Type.font(Type.Control, 1).pixelSize, Font.DemiBold)
            color: button.ink
            Accessible.ignored: true
        }
        background: Rectangle {
            radius: height / 2
            color: button.fill
            opacity: button.pressed ? 0.8 : 1

            FocusRing {
                anchors.fill: parent
                radius: height / 2
                visible: button.visualFocus
            }
        }
    }
}
