import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// Why an AI request failed, in one sentence, and the fix that fits it: sign
// in, review AI access, or retry. A pure view: the host reads the error, the
// account and the access from the model and connects the requests back.
// `errorCase` is "failed", "signInRequired", "aiOff" or "nothingToSend";
// a failure's own kind changes neither text nor buttons.
ColumnLayout {
    id: root

    required property string errorCase
    required property string message
    property bool accessAllowed: false
    property bool signingIn: false
    property bool compact: false
    signal retryRequested()
    signal signInRequested()
    signal reviewAccessRequested()

    readonly property bool offersSignIn: errorCase === "signInRequired"
    readonly property bool offersReview: errorCase === "aiOff" && !accessAllowed
    readonly property bool offersRetry: !offersReview
    readonly property real messageSize: compact ? 12 : 12.5

    spacing: Metrics.space.s
    Accessible.role: Accessible.Grouping
    Accessible.name: message

    Text {
        id: messageText
        objectName: AccessibilityID.aiErrorMessage
        Layout.fillWidth: true
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: ComponentRules.font(false, root.messageSize, Font.Normal)
        lineHeightMode: Text.FixedHeight
        lineHeight: fontInfo.pixelSize * 1.2 + 2
        color: Tok.t2
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    RowLayout {
        spacing: Metrics.space.snug

        SmallButton {
            objectName: AccessibilityID.aiSignIn
            visible: root.offersSignIn
            text: qsTr("Sign in to Orvo")
            kind: "primary"
            enabled: !root.signingIn
            onActivated: root.signInRequested()
        }
        CompactButton {
            objectName: AccessibilityID.aiReviewAccess
            visible: root.offersReview
            text: qsTr("Review AI access")
            onActivated: root.reviewAccessRequested()
        }
        SmallButton {
            objectName: AccessibilityID.aiRetry
            visible: root.offersRetry
            text: qsTr("Retry")
            onActivated: root.retryRequested()
        }
    }
}
