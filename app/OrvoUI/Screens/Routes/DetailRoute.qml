import QtQuick
import Orvo.App
import Orvo.Screens

// A meeting's detail screen at the route's meeting and tab, with its tabs.
MeetingDetailScreen {
    id: detailScreen
    property screen screen
    // The panel holding the screen is announced by the meeting's title.
    readonly property string screenTitle: detailScreen.detail.meeting.title
    meetingID: detailScreen.screen ? detailScreen.screen.meetingID : ""
    tab: detailScreen.screen ? detailScreen.screen.tab : AppEnums.DetailTab.Summary
    summaryTab: Qt.resolvedUrl("DetailSummaryTabRoute.qml")
    actionsTab: Qt.resolvedUrl("../MeetingDetail/DetailActionsTab.qml")
    infoTab: Qt.resolvedUrl("../MeetingDetail/DetailInfoTab.qml")
    transcriptTab: Qt.resolvedUrl("../MeetingDetail/DetailTranscriptTab.qml")
    chatTab: Qt.resolvedUrl("../MeetingDetail/DetailChatTab.qml")
}
