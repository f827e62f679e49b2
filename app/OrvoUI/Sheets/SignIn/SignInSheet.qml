import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// The card that asks for the Orvo account while the app is otherwise
// usable, typically for an AI feature: the brand, a line on what the
// account is for, the sign-in form (context "sheet", no registration, the
// user name focused on opening) and Cancel. The form signs in under the
// trigger that opened the sheet, read when the user submits. Cancel and
// Escape end the sheet; so does the account becoming signed in, by any
// route, while the sign-in sheet is the one on show. A modal in-window
// popup, made afresh each time it is shown.
Popup {
    id: root

    readonly property alias form: form

    // Ends the sheet; the form drops its password as it goes.
    function dismiss() {
        AppBridge.navigation.closeSheet();
        root.close();
    }

    objectName: AccessibilityID.signInSheet
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: T.Overlay.overlay
    width: 380
    padding: 0
    onOpened: form.takeFocus()
    onClosed: form.draft.clearPassword()

    // Google sign-in reaches the account without the model's sign-in, which
    // closes the sheet for a password.
    readonly property bool signedIn: AppBridge.account.signedIn
    onSignedInChanged: {
        if (signedIn && AppBridge.navigation.sheetOpen
                && AppBridge.navigation.sheet.kind === AppEnums.Sheet.SignIn) {
            root.dismiss();
        }
    }

    background: AlertCard {}

    FocusScope {
        anchors.fill: parent
        focus: true
        implicitHeight: column.y + column.implicitHeight + Metrics.space.l
        Keys.onEscapePressed: event => {
            event.accepted = true;
            root.dismiss();
        }
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: parent.width - x * 2
            spacing: Metrics.space.block

            RowLayout {
                Layout.fillWidth: true
                spacing: Metrics.space.group

                BrandMark {
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 36
                    implicitHeight: implicitWidth
                    size: 36
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.space.xxs

                    Text {
                        id: title
                        Layout.fillWidth: true
                        text: qsTr("Sign in to Orvo")
                        textFormat: Text.PlainText
                        color: Tok.t1
                        Styled.textStyle: Type.Headline
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Summaries, action items and Ask run on your Orvo account. Only transcript text is sent, never audio.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t2
                        Styled.textStyle: Type.Secondary
                    }
                }
            }

            SignInForm {
                id: form
                Layout.fillWidth: true
                context: "sheet"
                autofocus: true
                allowsRegistration: false
                trigger: AppBridge.account.signInTrigger
                nextStop: cancel
                previousStop: cancel
            }

            RowLayout {
                Layout.fillWidth: true

                Item {
                    Layout.fillWidth: true
                }
                FooterButton {
                    id: cancel
                    objectName: AccessibilityID.signInSheetCancel
                    text: qsTr("Cancel")
                    fontSize: Type.size(Type.Control)
                    radius: Metrics.radius.button
                    KeyNavigation.tab: form.firstStop
                    KeyNavigation.backtab: form.lastStop
                    onActivated: root.dismiss()
                }
            }
        }
    }
}
