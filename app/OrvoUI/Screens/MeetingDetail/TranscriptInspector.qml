pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// The detail screen's side panel: the meeting's whole transcript by
// speaker, following playback and citations (a new playing line is scrolled
// to the middle), a click playing from any line, and the mini player bar at
// the bottom. The host gives it its width. The list is lazy, so a
// multi-hour meeting makes only the rows on show.
InspectorPanel {
    id: root

    // The screen's model, which owns the list's and the player's presenters.
    required property MeetingDetailModel detail
    readonly property TranscriptInspectorModel inspector: root.detail.inspector
    readonly property MeetingPlayerModel playerModel: root.detail.player

    ColumnLayout {
        width: root.width
        height: root.height
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Metrics.dim.toolbar

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Metrics.space.block
                anchors.rightMargin: Metrics.space.block
                spacing: Metrics.space.s

                Text {
                    Layout.fillWidth: true
                    text: qsTr("Transcript")
                    textFormat: Text.PlainText
                    Styled.textStyle: Type.BodyStrong
                    color: Tok.t1
                }
                Text {
                    text: qsTr("citations scroll here")
                    textFormat: Text.PlainText
                    Styled.textStyle: Type.Meta
                    color: Tok.t3
                }
            }
            Hairline {
                edge: Qt.BottomEdge
                color: Tok.border
            }
        }

        ListView {
            id: list
            objectName: AccessibilityID.inspectorList
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.inspector.rows
            topMargin: Metrics.space.group
            bottomMargin: Metrics.space.l
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            // Keys: Tab reaches the list, the arrows move between lines,
            // Home, End and the page keys further, Return or Space plays
            // from the current one.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            currentIndex: -1
            highlightFollowsCurrentItem: false
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Transcript")
            Keys.onReturnPressed: playCurrent()
            Keys.onEnterPressed: playCurrent()
            Keys.onSpacePressed: playCurrent()
            Keys.onPressed: event => {
                if (!ListKeys.move(list, event))
                    return;
                // The keys placed the view: a glide to the line playing ends.
                centring.stop();
                list.centredRow = -1;
                event.accepted = true;
            }
            onActiveFocusChanged: {
                if (activeFocus && currentIndex < 0 && count > 0)
                    currentIndex = Math.max(indexAt(width / 2, contentY + 1), 0);
            }
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            property int centredRow: -1

            function playCurrent() {
                const row = currentItem as Item;
                if (row)
                    root.inspector.play(row.objectName.substring("inspector.row.".length));
            }

            // Works out where the row sits centred, then moves there; rows
            // not made yet have estimated places, so the end puts the row
            // exactly in the middle.
            function centre(lineID: string) {
                const row = root.inspector.rowOf(lineID);
                if (row < 0)
                    return;
                centredRow = row;
                const from = contentY;
                positionViewAtIndex(row, ListView.Center);
                centring.glide(from, contentY);
            }

            ScrollGlide {
                id: centring
                objectName: AccessibilityID.inspectorCentring
                flickable: list
                duration: Environment.reduceMotion ? 0 : 250
                easing.type: Easing.InOutQuad
                onFinished: {
                    if (list.centredRow >= 0 && list.centredRow < list.count)
                        list.positionViewAtIndex(list.centredRow, ListView.Center);
                }
            }

            Connections {
                target: root.inspector
                function onPlayingLineIDChanged() {
                    if (root.inspector.playingLineID.length > 0)
                        list.centre(root.inspector.playingLineID);
                }
            }

            // Heights are worked out, not laid out later, so that a row is
            // centred on its final size.
            delegate: Item {
                id: entry

                required property string lineID
                required property string time
                required property string text
                required property bool groupStart
                required property string speakerName
                required property string initials
                required property int slot
                required property int index
                readonly property real headerHeight: groupStart ? (index > 0 ? 12 : 0) + 24 : 0

                objectName: AccessibilityID.inspectorRow(lineID)
                width: ListView.view.width - 16
                x: 4
                height: headerHeight + lineView.implicitHeight

                Row {
                    visible: entry.groupStart
                    x: root.inspector.timeColumn
                    y: entry.headerHeight - height
                    height: 24
                    spacing: 7

                    SpeakerAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        initials: entry.initials
                        slot: entry.slot
                        size: 20
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, entry.width - 80)
                        text: entry.speakerName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Type.ui(Type.size(Type.Control), Font.Bold)
                        color: Tok.t1
                    }
                }
                InspectorLine {
                    id: lineView
                    y: entry.headerHeight
                    width: parent.width
                    time: entry.time
                    text: entry.text
                    timeColumn: root.inspector.timeColumn
                    playing: root.inspector.playingLineID === entry.lineID
                    onAction: root.inspector.play(entry.lineID)

                    FocusRing {
                        anchors.fill: parent
                        anchors.topMargin: lineView.insetY
                        anchors.bottomMargin: lineView.insetY
                        radius: Metrics.radius.control
                        visible: list.activeFocus && list.currentIndex === entry.index
                    }
                }
            }
        }

        MiniPlayerBar {
            Layout.fillWidth: true
            player: root.playerModel
        }
    }
}
