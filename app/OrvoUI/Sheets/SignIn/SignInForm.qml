import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The one sign-in form of the app, in the gate, the sheet, onboarding and
// settings (`context` is the host's word in the identifiers "signIn.<context>.…").
// It shows the account's state and last error and keeps only what is typed,
// in its draft (the user name also in the app's memory for the session): the
// password goes from the field to the draft on each edit and nowhere else,
// and is dropped after every attempt and once the form is hidden. Signing in goes through the model under `trigger`, registration
// (with `allowsRegistration`) and Google sign-in straight to the account.
// Return in the user name moves on to an empty password, else submits;
// Return in the password submits; Tab runs user name, password, submit,
// mode switch.
FocusScope {
    id: root

    required property string context
    property bool autofocus: false
    property bool allowsRegistration: false
    property int trigger: AppEnums.SignInTrigger.AiPrompt

    // Where Tab goes after the form's last stop and Shift+Tab before its
    // first: the host's next control, else round the form again.
    property Item nextStop: null
    property Item previousStop: null

    property bool registering: false
    // A Google attempt from this form is the one under way.
    property bool googleAttempt: false
    // How the keyboard came to that attempt, so that its Cancel and the
    // Google button after it take the focus the same way (with a focus ring
    // when from the keyboard).
    property int googleFocusReason: Qt.OtherFocusReason
    property bool googleTakesFocusBack: false

    readonly property alias draft: draft
    // The account the form shows (state, lastError, offersGoogle): the
    // app's, unless a host with an account of its own gives it.
    property var account: AppBridge.account
    // What the form reads of it; nothing while it is not there.
    readonly property int accountState: root.account ? root.account.state : AppEnums.AccountState.Unknown
    readonly property string lastError: root.account && root.account.lastError ? root.account.lastError : ""
    readonly property bool offersGoogle: root.account ? root.account.offersGoogle === true : false
    readonly property bool signingIn: root.accountState === AppEnums.AccountState.SigningIn
    readonly property bool signedIn: root.accountState === AppEnums.AccountState.SignedIn
    // The first and last of the form's keyboard stops, for a host's chain.
    readonly property Item firstStop: google.visible ? google as Item : cancelBrowser.visible ? cancelBrowser as Item : username as Item
    readonly property Item lastStop: modeSwitch.visible ? modeSwitch as Item : cancelBrowser.visible ? cancelBrowser as Item : submit as Item

    // A host with an account of its own signs in with it: a function given
    // the draft; null sends through the app's account.
    property var submitter: null

    // The submit button's and the Return key's one path.
    function send() {
        if (root.submitter) {
            const submitter = root.submitter;
            submitter(draft);
            return;
        }
        draft.send(AppBridge.account, root.registering, root.trigger);
    }
    function takeFocus() {
        if (username.visible) {
            username.forceActiveFocus();
        }
    }

    implicitWidth: 320
    implicitHeight: column.implicitHeight
    onVisibleChanged: {
        if (!visible) {
            draft.clearPassword();
        } else if (autofocus) {
            takeFocus();
        }
    }
    // The field that had the keyboard when an attempt began. It hides while
    // the attempt runs and lets the keyboard go, so that keys typed then go
    // nowhere; a failure gives it back with a focus event, which a screen
    // reader speaks, where a field keeping its focus while hidden came back
    // unannounced.
    property Item attemptField: null
    onSigningInChanged: {
        if (signingIn) {
            attemptField = username.activeFocus ? username : password.activeFocus ? password : null;
            if (attemptField)
                attemptField.focus = false;
            return;
        }
        googleAttempt = false;
        const field = attemptField;
        attemptField = null;
        // Once the fields show again, after this change reached them.
        if (field)
            Qt.callLater(() => {
                // The form may be gone by then.
                if (field && field.visible && root.activeFocus && !root.signedIn)
                    field.forceActiveFocus();
            });
    }
    Component.onCompleted: {
        if (autofocus && visible) {
            takeFocus();
        }
    }
    Component.onDestruction: draft.clearPassword()

    // The user name outlives the form for the session (in the app's memory,
    // never on disk): a host that drops the form and makes it again, after a
    // failed attempt or a page left, shows what the user typed.
    SignInDraft {
        id: draft
        Component.onCompleted: {
            if (AppBridge.account) {
                draft.username = AppBridge.account.typedUsername;
            }
        }
        onUsernameChanged: {
            if (AppBridge.account) {
                AppBridge.account.typedUsername = draft.username;
            }
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: Metrics.space.group

        OrvoButton {
            id: google
            objectName: AccessibilityID.signInGoogle(root.context)
            Layout.fillWidth: true
            visible: root.offersGoogle && !root.signingIn
            text: qsTr("Continue with Google")
            kind: "secondary"
            styleHeight: 32
            paddingX: Metrics.space.l
            fontSize: Type.size(Type.Body)
            fontWeight: Font.Normal
            radius: Metrics.radius.button
            leading: GoogleMark {
                width: 16
                height: width
            }
            leadingSpacing: Metrics.space.s
            KeyNavigation.tab: username.visible ? username as Item : submit as Item
            KeyNavigation.backtab: root.previousStop ? root.previousStop : root.lastStop
            onActivated: {
                root.googleAttempt = true;
                root.googleFocusReason = google.visualFocus ? Qt.TabFocusReason : Qt.OtherFocusReason;
                draft.continueWithGoogle(AppBridge.account);
            }
            onVisibleChanged: {
                if (visible && root.googleTakesFocusBack) {
                    root.googleTakesFocusBack = false;
                    forceActiveFocus(root.googleFocusReason);
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: google.visible
            spacing: Metrics.space.s
            Accessible.ignored: true

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: Metrics.dim.hairline
                color: Tok.border
            }
            Text {
                text: qsTr("or")
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Meta
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: Metrics.dim.hairline
                color: Tok.border
            }
        }

        ContinuousRect {
            objectName: AccessibilityID.signInProgress(root.context)
            Layout.fillWidth: true
            visible: root.signingIn
            implicitHeight: progressRow.implicitHeight + progressRow.y * 2
            radius: Metrics.radius.banner
            color: Tok.accentSoft
            borderColor: Tok.border
            borderWidth: Metrics.dim.hairline
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Signing in securely")

            RowLayout {
                id: progressRow
                x: 12
                y: 12
                width: parent.width - x * 2
                spacing: 9

                Spinner {
                    size: 16
                    color: Tok.accentText
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.space.xxs

                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Signing in securely…")
                        textFormat: Text.PlainText
                        color: Tok.t1
                        Styled.textStyle: Type.BodyEmphasis
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: root.googleAttempt
                        text: qsTr("Complete sign-in in your browser, then Orvo returns here automatically.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t2
                        Styled.textStyle: Type.Secondary
                        Accessible.ignored: true
                    }
                }
                // A browser tab cannot be watched for closing: the user
                // who gave up ends the wait here, as a closed page would.
                OrvoButton {
                    id: cancelBrowser
                    objectName: AccessibilityID.signInCancelBrowser(root.context)
                    Layout.alignment: Qt.AlignVCenter
                    visible: root.signingIn && root.googleAttempt
                    text: qsTr("Cancel")
                    kind: "secondary"
                    Accessible.name: qsTr("Cancel sign-in in the browser")
                    KeyNavigation.tab: root.nextStop ? root.nextStop : root.firstStop
                    KeyNavigation.backtab: root.previousStop ? root.previousStop : root.lastStop
                    // The Google button that had the focus is gone: the
                    // keyboard carries on here, and goes back there once
                    // the attempt is cancelled.
                    onVisibleChanged: {
                        if (visible && root.activeFocus) {
                            forceActiveFocus(root.googleFocusReason);
                        }
                    }
                    onActivated: {
                        root.googleTakesFocusBack = activeFocus;
                        AppBridge.account.cancelSignIn();
                    }
                }
            }
        }

        SignInField {
            id: username
            Layout.fillWidth: true
            visible: !root.signingIn
            objectName: AccessibilityID.signInUsername(root.context)
            caption: root.registering ? qsTr("Email") : qsTr("Username or email")
            placeholder: "name@example.com"
            text: draft.username
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhEmailCharactersOnly
            KeyNavigation.tab: password
            KeyNavigation.backtab: google.visible ? google as Item : root.previousStop ? root.previousStop : root.lastStop
            onTextEdited: draft.username = typed
            onAccepted: {
                if (draft.password.length > 0) {
                    root.send();
                } else {
                    password.forceActiveFocus();
                }
            }
        }
        SignInField {
            id: password
            Layout.fillWidth: true
            visible: !root.signingIn
            objectName: AccessibilityID.signInPassword(root.context)
            caption: qsTr("Password")
            placeholder: qsTr("Password")
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            text: draft.password
            KeyNavigation.tab: submit
            KeyNavigation.backtab: username
            onTextEdited: draft.password = typed
            onAccepted: root.send()
        }

        SheetProblem {
            objectName: AccessibilityID.signInError(root.context)
            Layout.fillWidth: true
            visible: !root.signingIn && !root.signedIn && root.lastError.length > 0
            text: root.lastError
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Metrics.space.group

            OrvoButton {
                id: submit
                objectName: AccessibilityID.signInSubmit(root.context)
                text: root.registering ? qsTr("Create account") : qsTr("Sign in")
                kind: "primary"
                enabled: draft.canSubmit && !root.signingIn && !draft.submitting
                styleHeight: 30
                paddingX: Metrics.space.l
                fontSize: Type.size(Type.Body)
                fontWeight: Font.DemiBold
                radius: Metrics.radius.button
                KeyNavigation.tab: modeSwitch.visible ? modeSwitch as Item : root.nextStop ? root.nextStop : root.firstStop
                KeyNavigation.backtab: password.visible ? password as Item : google.visible ? google as Item : root.previousStop ? root.previousStop : root.lastStop
                onActivated: root.send()
            }
            Item {
                Layout.fillWidth: true
            }
            T.AbstractButton {
                id: modeSwitch
                objectName: AccessibilityID.signInModeToggle(root.context)
                visible: root.allowsRegistration && !root.signingIn
                focusPolicy: Qt.TabFocus
                padding: 0
                implicitWidth: contentItem.implicitWidth
                implicitHeight: contentItem.implicitHeight
                text: root.registering ? qsTr("I have an account") : qsTr("Create account")
                Accessible.role: Accessible.Button
                Accessible.name: text
                // Qt 6.4 runs no press action of a button: it takes a click's path.
                Accessible.onPressAction: if (modeSwitch.enabled) modeSwitch.clicked()
                KeyNavigation.tab: root.nextStop ? root.nextStop : root.firstStop
                KeyNavigation.backtab: submit
                onClicked: root.registering = !root.registering
                Keys.onReturnPressed: root.registering = !root.registering
                Keys.onEnterPressed: root.registering = !root.registering

                contentItem: Text {
                    text: modeSwitch.text
                    textFormat: Text.PlainText
                    color: Tok.accentText
                    Styled.textStyle: Type.BodyEmphasis
                    Accessible.ignored: true
                }
                background: FocusRing {
                    radius: 3
                    visible: modeSwitch.visualFocus
                }
            }
        }
    }
}
