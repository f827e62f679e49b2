import QtQuick
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// Explains a start that waits for the speech models, beside the start
// button: a spinner, "Starting when ready" over the wait's reason, and
// "Cancel", which drops the waiting start. With nothing waiting it is
// hidden and zero high, so it takes no room in a column.
Item {
    id: root

    // The start path's presenter, of the screen that shows this.
    required property StartRecordingPresenter presenter
    readonly property bool pending: root.presenter.pending

    objectName: AccessibilityID.readinessPendingStart
    visible: pending
    implicitWidth: pending ? row.implicitWidth + Metrics.inset.banner.leading
                             + Metrics.inset.banner.trailing : 0
    implicitHeight: pending ? row.implicitHeight + Metrics.inset.banner.top
                              + Metrics.inset.banner.bottom : 0
    Accessible.role: Accessible.Grouping
    Accessible.name: title.text

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.banner
        color: Tok.infoSoft
        borderColor: Tok.border
        borderWidth: Metrics.dim.hairline
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Metrics.inset.banner.leading
        anchors.rightMargin: Metrics.inset.banner.trailing
        anchors.topMargin: Metrics.inset.banner.top
        anchors.bottomMargin: Metrics.inset.banner.bottom
        spacing: Metrics.space.group

        Spinner {
            Layout.alignment: Qt.AlignVCenter
            size: 14
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            Layout.fillWidth: true
            spacing: 1

            Text {
                id: title
                Layout.fillWidth: true
                text: qsTr("Starting when ready")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: ComponentRules.font(false, Type.size(Type.Control) * Environment.uiScale, Font.DemiBold)
                color: Tok.t1
                Accessible.ignored: true
            }
            Text {
                objectName: AccessibilityID.readinessPendingStartReason
                Layout.fillWidth: true
                text: root.presenter.pendingReason
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Type.font(Type.Secondary, Environment.uiScale)
                color: Tok.t2
                Accessible.ignored: true
            }
        }
        Item {
            Layout.minimumWidth: Metrics.space.s
            implicitWidth: Metrics.space.s
        }
        OrvoButton {
            objectName: AccessibilityID.readinessCancelPendingStart
            Layout.alignment: Qt.AlignVCenter
            kind: "secondary"
            styleHeight: 26
            paddingX: 10
            fontSize: Type.size(Type.Secondary)
            fontWeight: Font.Normal
            radius: Metrics.radius.button
            text: qsTr("Cancel")
            onActivated: root.presenter.cancelPendingStart()
        }
    }
}
