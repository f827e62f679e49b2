import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem

// An inline notice in one of four tones ("warn", "danger", "info",
// "neutral"): icon, bold title and body, then the action button when
// `action` names one (reporting `activated()`), a second one when
// `secondAction` does (reporting `secondActivated()`), and the "Dismiss"
// button when `dismissible` (reporting `dismissed()`). It fills the width it
// is given and grows with its text; the caller removes it.
//
//     BannerView {
//         icon: "mic_off"; title: banner.title; body: banner.body
//         action: banner.action; tone: banner.tone; dismissible: true
//         onActivated: openSettings(); onDismissed: hideBanner()
//     }
Item {
    id: root

    property string icon: "info"
    property string title
    property string body
    // The action button's label; empty for none.
    property string action
    // A second action's label, after the first; empty for none.
    property string secondAction
    property string tone: "info"
    property bool compact: false
    property bool dismissible: false
    signal activated()
    signal secondActivated()
    signal dismissed()

    readonly property bannerColorsFace colors: ComponentRules.bannerColors(
        tone, Environment.colorScheme, Environment.increasedContrast,
        Environment.reduceTransparency)
    readonly property real uiScale: Environment.uiScale
    readonly property real horizontalPadding: compact ? 11 : 12
    readonly property real verticalPadding: compact ? 9 : 10

    implicitWidth: row.implicitWidth + horizontalPadding * 2
    implicitHeight: row.implicitHeight + verticalPadding * 2
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.banner
        color: root.colors.bg
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: root.horizontalPadding
        anchors.rightMargin: root.horizontalPadding
        anchors.topMargin: root.verticalPadding
        anchors.bottomMargin: root.verticalPadding
        spacing: root.compact ? Metrics.space.s : Metrics.space.group

        IconView {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            icon: root.icon
            size: root.compact ? 17 : 18
            color: root.colors.fg
        }
        Column {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 1

            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: ComponentRules.font(false, (root.compact ? 12 : 13) * root.uiScale, Font.Bold)
                color: Tok.t1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                width: parent.width
                text: root.body
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: fontMetrics.lineSpacing + 2
                font: ComponentRules.font(false, Type.size(Type.Secondary) * root.uiScale, Font.Normal)
                color: Tok.t2
                Accessible.role: Accessible.StaticText
                Accessible.name: text

                FontMetrics {
                    id: fontMetrics
                    font: ComponentRules.font(false, Type.size(Type.Secondary) * root.uiScale, Font.Normal)
                }
            }
        }
        SmallButton {
            objectName: AccessibilityID.bannerAction
            Layout.alignment: Qt.AlignTop
            visible: root.action.length > 0
            text: root.action
            onActivated: root.activated()
        }
        SmallButton {
            objectName: AccessibilityID.bannerSecondAction
            Layout.alignment: Qt.AlignTop
            visible: root.secondAction.length > 0
            text: root.secondAction
            onActivated: root.secondActivated()
        }
        IconButton {
            objectName: AccessibilityID.bannerDismiss
            Layout.alignment: Qt.AlignTop
            visible: root.dismissible
            iconName: "close"
            size: 16
            color: Tok.t2
            frame: 22
            help: qsTr("Dismiss")
            onActivated: root.dismissed()
        }
    }
}
