import QtQuick
import Orvo.DesignSystem
import Orvo.Screens

// The speech models' state beside a start button: a spinner and "Preparing
// models…", a check and "Ready", or the info icon and why they cannot be
// used. Models not loaded draw nothing and take no room. Assistive
// technologies read one static text, "Speech models", with the label as
// its value.
Item {
    id: root

    required property HomeScreenModel home
    readonly property bool spinning: home.readinessIndicator === "spinner"
    readonly property color tint: Tok[home.readinessColor]
    readonly property alias label: label
    // The widest it may be, its text elided to fit; 0 for no limit.
    property real availableWidth: 0

    objectName: AccessibilityID.homeModelStatus
    visible: home.readinessIndicator !== ""
    implicitWidth: visible ? (availableWidth > 0 ? Math.min(row.implicitWidth, availableWidth)
                                                 : row.implicitWidth) : 0
    implicitHeight: visible ? row.implicitHeight : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Speech models")
    Accessible.description: label.text

    Row {
        id: row
        spacing: Metrics.space.tight

        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.spinning
            size: 13
        }
        IconView {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.spinning
            icon: root.spinning ? "info" : root.home.readinessIndicator
            size: 14
            color: root.tint
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: root.availableWidth > 0
                   ? Math.min(implicitWidth, root.availableWidth - row.spacing - mark.width)
                   : implicitWidth
            text: root.home.readinessText
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: root.tint
            Styled.textStyle: Type.Secondary
            Accessible.ignored: true
        }
    }
}
