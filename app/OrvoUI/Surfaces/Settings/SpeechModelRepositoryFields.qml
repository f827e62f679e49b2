pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem

// Where the speech models are downloaded from, under the models row of
// Settings › Models & Memory: the hub's host and the account of its
// repositories, so that a mirror can stand in. "Use" (or Return in a
// field) keeps both once they pass the app's check, else says why under
// the fields and keeps nothing; "Reset to Default" brings the catalogue's
// values back. Below them the hub's access token: typed hidden, kept in the
// keyring with "Keep", never shown back; and, for a mirror, whether the
// token may go to it. Shown only where downloads use them. It shows and
// drives `AppBridge.gate`.
Column {
    id: root

    // Whether the place shows it at all.
    property bool wanted: true
    readonly property speechModelRepositoryFace repository: AppBridge.gate.speechModelRepository
    // What the app keeps; a change of it (a reset, another window) is shown
    // in the fields, typing alone is not overwritten.
    readonly property string keptHost: repository.host
    readonly property string keptOwner: repository.owner
    property string problem: ""

    function apply() {
        root.problem = AppBridge.gate.changeSpeechModelRepository(host.text, owner.text);
    }

    visible: root.wanted && root.repository.offered
    spacing: Metrics.space.snug
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Download from")

    onKeptHostChanged: host.text = root.keptHost
    onKeptOwnerChanged: owner.text = root.keptOwner
    // The typed token goes once the keyring has kept it, not before: one
    // the keyring refused stays in the field to try again.
    readonly property int tokensKept: repository.tokensKept
    onTokensKeptChanged: token.forget()

    Text {
        text: qsTr("Download from")
        textFormat: Text.PlainText
        font: Type.font(Type.Meta, Environment.uiScale)
        color: Tok.t2
        Accessible.ignored: true
    }

    component Field: TextField {
        id: field

        required property string name
        width: 240
        implicitHeight: Metrics.dim.compactControl
        leftPadding: Metrics.space.s
        rightPadding: Metrics.space.s
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        color: Tok.t1
        selectionColor: Tok.accent
        selectedTextColor: Tok.onAccent
        selectByMouse: true
        Styled.textStyle: Type.Secondary
        Accessible.role: Accessible.EditableText
        Accessible.name: field.name

        background: ContinuousRect {
            radius: Metrics.radius.control
            color: Tok.win
            borderColor: field.activeFocus ? Tok.accent : Tok.controlEdge
            borderWidth: field.activeFocus ? 1.5 : Metrics.dim.hairline
        }
    }

    // The token field. Qt reads an edit's spoken value from its `text`
    // property and, while an assistive technology runs, withholds the name
    // of a password edit: here `text` is the dots on screen and the typed
    // token lives in `typed`, and the name, which never holds the token,
    // is kept.
    component SecretField: Field {
        id: secret

        readonly property string text: secret.displayText
        property string typed: ""

        function forget() {
            secret.clear();
            secret.typed = "";
        }

        echoMode: TextInput.Password
        onTextEdited: secret.typed = secret.getText(0, secret.length)
        Accessible.onPasswordEditChanged: {
            if (secret.Accessible.passwordEdit) secret.Accessible.passwordEdit = false;
        }
    }

    component FieldLabel: Text {
        width: 48
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        font: Type.font(Type.Secondary, Environment.uiScale)
        color: Tok.t1
        Accessible.ignored: true
    }

    Row {
        spacing: Metrics.space.s

        FieldLabel {
            text: qsTr("Host")
        }
        Field {
            id: host
            objectName: AccessibilityID.settingsSpeechModelHost
            name: qsTr("Host")
            text: root.keptHost
            onAccepted: root.apply()
        }
    }
    Row {
        spacing: Metrics.space.s

        FieldLabel {
            text: qsTr("Owner")
        }
        Field {
            id: owner
            objectName: AccessibilityID.settingsSpeechModelOwner
            name: qsTr("Owner")
            text: root.keptOwner
            onAccepted: root.apply()
        }
    }
    Text {
        objectName: AccessibilityID.settingsSpeechModelRepositoryProblem
        width: 300
        visible: root.problem !== ""
        text: root.problem
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Type.font(Type.Footnote, Environment.uiScale)
        color: Tok.danger
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    Row {
        spacing: Metrics.space.s

        SmallButton {
            id: use
            objectName: AccessibilityID.settingsSpeechModelRepositoryApply
            text: qsTr("Use")
            Accessible.name: qsTr("Use this host and owner")
            onActivated: root.apply()
        }
        SmallButton {
            id: reset
            objectName: AccessibilityID.settingsSpeechModelRepositoryReset
            text: qsTr("Reset to Default")
            enabled: !root.repository.isDefault
            Accessible.name: text
            onActivated: {
                root.problem = AppBridge.gate.resetSpeechModelRepository();
                // The kept values may already stand in the fields' places.
                host.text = root.keptHost;
                owner.text = root.keptOwner;
            }
        }
    }
    Column {
        visible: root.repository.tokenOffered
        spacing: Metrics.space.snug

        Text {
            text: qsTr("Access token")
            textFormat: Text.PlainText
            font: Type.font(Type.Meta, Environment.uiScale)
            color: Tok.t2
            Accessible.ignored: true
        }
        SecretField {
            id: token
            objectName: AccessibilityID.settingsSpeechModelToken
            name: qsTr("Access token")
            onAccepted: {
                if (keep.enabled)
                    keep.activated();
            }
        }
        Text {
            objectName: AccessibilityID.settingsSpeechModelTokenState
            width: token.width
            text: root.repository.tokenStored
                  ? (root.repository.plainLocalHost
                     ? qsTr("A token is kept in the keyring. It goes only to the hub, over plain http to this computer.")
                     : qsTr("A token is kept in the keyring. It goes only to the hub over https."))
                  : root.repository.environmentToken
                    ? qsTr("The token in HF_TOKEN is used.")
                    : qsTr("No token: only public models can be downloaded.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Type.font(Type.Footnote, Environment.uiScale)
            color: Tok.t2
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            spacing: Metrics.space.s

            SmallButton {
                id: keep
                objectName: AccessibilityID.settingsSpeechModelTokenKeep
                text: qsTr("Keep")
                enabled: token.typed.trim() !== ""
                Accessible.name: qsTr("Keep this token")
                onActivated: AppBridge.gate.keepHubToken(token.typed)
            }
            SmallButton {
                id: forget
                objectName: AccessibilityID.settingsSpeechModelTokenForget
                text: qsTr("Forget")
                enabled: root.repository.tokenStored
                Accessible.name: qsTr("Forget the kept token")
                onActivated: AppBridge.gate.forgetHubToken()
            }
        }
        SmallButton {
            id: trust
            objectName: AccessibilityID.settingsSpeechModelMirrorTrust
            visible: root.repository.usesMirror
            text: root.repository.mirrorTrusted ? qsTr("Stop Sending the Token to This Mirror")
                                                : qsTr("Send the Token to This Mirror")
            Accessible.name: text
            onActivated: AppBridge.gate.setMirrorTrusted(!root.repository.mirrorTrusted)
        }
    }
}
