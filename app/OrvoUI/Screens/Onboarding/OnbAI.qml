import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens
import Orvo.Sheets

// The AI features page: the account card (who is signed in with Sign out,
// or the app's sign-in form for onboarding, never focused when shown and
// without registration), the connection's status, and what stays on this
// computer and what is sent when AI is on. Nothing here holds back
// Continue or Skip; the password goes only from the form to the account.
Item {
    id: root

    required property OnboardingPresenter presenter
    readonly property onboardingAccount account: root.presenter.account

    implicitHeight: column.height
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("AI features")

    Column {
        id: column
        width: root.width
        spacing: Metrics.space.block

        StepTitle {
            width: column.width
            title: qsTr("AI features")
            subtitle: qsTr("Summaries, action items and Ask run on your Orvo account. Only transcript text is sent, never audio, and only when AI is on.")
            optional: true
        }
        Card {
            width: column.width
            height: accountColumn.height + accountColumn.y * 2
            radius: Metrics.radius.popover
            fill: Tok.surface
            border: Tok.border

            Column {
                id: accountColumn
                x: 14
                y: 12
                width: parent.width - x * 2
                spacing: Metrics.space.m

                Item {
                    width: accountColumn.width
                    height: Math.max(badge.height, titles.height)

                    Rectangle {
                        id: badge
                        width: 36
                        height: width
                        radius: 9
                        anchors.verticalCenter: parent.verticalCenter
                        color: Tok.accentSoft
                        IconView {
                            anchors.centerIn: parent
                            icon: "auto_awesome"
                            size: 20
                            color: Tok.accentText
                        }
                    }
                    Column {
                        id: titles
                        anchors.left: badge.right
                        anchors.leftMargin: Metrics.space.group
                        anchors.right: signOut.visible ? signOut.left : parent.right
                        anchors.rightMargin: signOut.visible ? Metrics.space.group : 0
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Metrics.space.xxs

                        Text {
                            objectName: AccessibilityID.onboardingAccountTitle
                            width: parent.width
                            text: root.account.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tok.t1
                            font.pixelSize: 13.5 * Environment.uiScale
                            font.weight: Font.DemiBold
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            objectName: AccessibilityID.onboardingAccountSubtitle
                            width: parent.width
                            visible: text !== ""
                            text: root.account.subtitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tok.t2
                            Styled.textStyle: Type.Secondary
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    OrvoButton {
                        id: signOut
                        objectName: AccessibilityID.onboardingSignOut
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.account.signOut
                        text: qsTr("Sign out")
                        kind: "secondary"
                        styleHeight: 32
                        paddingX: 12
                        fontSize: Type.size(Type.Body)
                        fontWeight: Font.Normal
                        radius: Metrics.radius.button
                        onActivated: root.presenter.signOut()
                    }
                }
                Loader {
                    width: Math.min(360, accountColumn.width)
                    active: root.account.form
                    visible: active
                    sourceComponent: SignInForm {
                        context: "onboarding"
                        autofocus: false
                        allowsRegistration: false
                        trigger: AppEnums.SignInTrigger.Onboarding
                    }
                }
                StatusLabel {
                    objectName: AccessibilityID.onboardingAccountStatus
                    visible: root.account.status
                    icon: root.account.statusIcon
                    text: root.account.statusText
                    tint: root.account.statusColor !== "" ? Tok[root.account.statusColor] : Tok.t2
                    size: 12
                    weight: Font.Normal
                }
            }
        }
        Rectangle {
            width: column.width
            height: privacy.implicitHeight + privacy.y * 2
            radius: Metrics.radius.popover
            color: "transparent"
            border.width: Metrics.dim.hairline
            border.color: Tok.border

            GridLayout {
                id: privacy
                x: 14
                y: 10
                width: parent.width - x * 2
                columns: 2
                columnSpacing: Metrics.space.group
                rowSpacing: Metrics.space.xs

                IconView {
                    icon: "lock"
                    size: 16
                    color: Tok.localText
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textFormat: Text.StyledText
                    color: Tok.t2
                    Styled.textStyle: Type.Control
                    // Fixed texts of our own: no data passes through the markup.
                    text: "<b><font color=\"" + Tok.t1 + "\">" + qsTr("Stays local:") + "</font></b>"
                          + qsTr(" audio, voice profiles, speaker detection, transcription")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: qsTr("Stays local:") + qsTr(" audio, voice profiles, speaker detection, transcription")
                }
                IconView {
                    icon: "cloud"
                    size: 16
                    color: Tok.accentText
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textFormat: Text.StyledText
                    color: Tok.t2
                    Styled.textStyle: Type.Control
                    // Fixed texts of our own: no data passes through the markup.
                    text: "<b><font color=\"" + Tok.t1 + "\">" + qsTr("Sent when AI is on:") + "</font></b>"
                          + qsTr(" transcript text, with emails and phone numbers redacted")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: qsTr("Sent when AI is on:") + qsTr(" transcript text, with emails and phone numbers redacted")
                }
            }
        }
    }
}
