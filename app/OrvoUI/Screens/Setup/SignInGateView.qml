import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The whole window while the app cannot be used yet (`AppBridge.gate.kind`
// is not None): the brand mark with a spinner while the account is being
// checked, or the sign-in form (context "gate", with registration, the user
// name focused) while nobody is signed in. Each
// screen is made afresh when the gate moves to it, so the form starts empty
// and drops its password as it goes. A 52-point title-bar strip stays on
// top, with the window's controls 14 points in when the window draws them.
FocusScope {
    id: root

    readonly property int gate: AppBridge.gate.kind

    objectName: AccessibilityID.screen("accountGate")
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Sign in to Orvo")

    Rectangle {
        anchors.fill: parent
        color: Tok.win
    }

    Loader {
        id: screen
        anchors.fill: parent
        focus: true
        sourceComponent: root.gate === AppEnums.AccountGate.Checking ? checking : signIn
    }

    Component {
        id: checking

        Item {
            Column {
                objectName: AccessibilityID.accountGateChecking
                anchors.centerIn: parent
                spacing: Metrics.space.m

                BrandMark {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 56
                    height: 56
                    size: 56
                }
                Spinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 18
                }
            }
        }
    }

    Component {
        id: signIn

        Flickable {
            id: scroller
            focus: true
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 72 + 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn
                                                                 : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: column
                objectName: AccessibilityID.accountGateColumn
                y: 72
                width: Math.min(380, scroller.width - Metrics.space.xl * 2)
                x: Math.max(Metrics.space.xl, (scroller.width - width) / 2)
                spacing: 18

                BrandMark {
                    implicitWidth: 56
                    implicitHeight: 56
                    size: 56
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Metrics.space.snug

                    Text {
                        objectName: AccessibilityID.accountGateTitle
                        Layout.fillWidth: true
                        text: qsTr("Sign in to Orvo")
                        textFormat: Text.PlainText
                        color: Tok.t1
                        Styled.textStyle: Type.Title
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Your Orvo account unlocks the speech models, updates and AI features. Audio never leaves this computer. With AI on, only redacted transcript text is sent.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t2
                        Styled.textStyle: Type.Secondary
                    }
                }
                SignInForm {
                    Layout.fillWidth: true
                    focus: true
                    context: "gate"
                    autofocus: true
                    allowsRegistration: true
                    trigger: AppEnums.SignInTrigger.Gate
                }
            }
        }
    }

    TitleBarArea {
        objectName: AccessibilityID.accountGateTitleBar
        width: parent.width
        height: Metrics.dim.toolbar
    }
}
