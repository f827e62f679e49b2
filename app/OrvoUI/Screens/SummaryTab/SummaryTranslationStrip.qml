import QtQuick
import QtQuick.Controls.Basic
import Orvo.DesignSystem
import Orvo.Screens

// The strip over the summary while its translation runs or was paused:
// how many steps are done, a bar, and Retry once it stopped.
//
//     SummaryTranslationStrip { tabState: tab.tabState }
FocusScope {
    id: root

    required property DetailSummaryTabState tabState
    readonly property SummaryTranslationModel translation: translation
    readonly property bool still: Environment.reduceMotion || Environment.staticMotion

    objectName: AccessibilityID.summaryTranslationProgress
    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(22, row.implicitHeight)
    Accessible.role: Accessible.Grouping
    Accessible.name: label.text

    SummaryTranslationModel {
        id: translation
        tabState: root.tabState
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: Metrics.space.group

        Text {
            id: label
            objectName: AccessibilityID.summaryTranslationProgressLabel
            anchors.verticalCenter: parent.verticalCenter
            text: translation.stripText
            textFormat: Text.PlainText
            color: Tok.t2
            Styled.textStyle: Type.Meta
        }
        ProgressBar {
            anchors.verticalCenter: parent.verticalCenter
            width: 120
            height: 3
            fraction: translation.draftFraction
            label: qsTr("Summary translation")
            Behavior on fraction {
                enabled: !root.still
                NumberAnimation { duration: 160; easing.type: Easing.OutQuad }
            }
        }
        SummaryTextButton {
            id: retry
            objectName: AccessibilityID.summaryRetryTranslation
            anchors.verticalCenter: parent.verticalCenter
            visible: translation.paused
            text: qsTr("Retry")
            textColor: Tok.translation
            textStyle: Type.Meta
            onClicked: translation.retry()
        }
    }
}
