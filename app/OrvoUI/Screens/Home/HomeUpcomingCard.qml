pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Screens

// The device's upcoming meetings, each with its time, title and subtitle as
// given and a switch to record it when it starts. The switches only show
// the screen's own choices (or each entry's default); entries of one title
// share one.
ContinuousRect {
    id: root

    required property HomeScreenModel home
    // The switches the user flipped, by title; the screen keeps them.
    property var autoRecord: ({})
    signal autoRecordSet(string title, bool on)

    function autoRecordOf(entry: homeUpcomingFace): bool {
        const chosen = root.autoRecord[entry.title];
        return chosen === undefined ? entry.autoRecord : chosen;
    }

    objectName: AccessibilityID.homeUpcoming
    radius: Metrics.radius.card
    color: Tok.surface
    borderColor: Tok.border
    borderWidth: Metrics.dim.hairline
    implicitHeight: upcomingColumn.implicitHeight + upcomingColumn.y * 2
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Upcoming")

    ColumnLayout {
        id: upcomingColumn
        x: 18
        y: 16
        width: root.width - x * 2
        spacing: Metrics.space.xs

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: Metrics.space.snug
            spacing: Metrics.space.snug

            Text {
                text: qsTr("Upcoming")
                textFormat: Text.PlainText
                color: Tok.t1
                Styled.textStyle: Type.BodyEmphasis
            }
            Item {
                Layout.fillWidth: true
            }
            Row {
                spacing: Metrics.space.xs

                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "calendar_today"
                    size: 13
                    color: Tok.t3
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Google Calendar"
                    textFormat: Text.PlainText
                    color: Tok.t3
                    Styled.textStyle: Type.Meta
                }
            }
        }
        Repeater {
            model: root.home.upcoming
            delegate: Item {
                id: entryRow
                required property homeUpcomingFace modelData
                Layout.fillWidth: true
                implicitHeight: entryLayout.implicitHeight + entryLayout.y * 2

                Hairline {
                    edge: Qt.TopEdge
                    color: Tok.border
                }
                RowLayout {
                    id: entryLayout
                    y: 9
                    width: entryRow.width
                    spacing: Metrics.space.m

                    Text {
                        Layout.preferredWidth: 44 * Environment.uiScale
                        Layout.alignment: Qt.AlignVCenter
                        text: entryRow.modelData.time
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: ComponentRules.font(true, Type.size(Type.Secondary) * Environment.uiScale, Font.DemiBold)
                        color: Tok.t2
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1

                        Text {
                            Layout.fillWidth: true
                            text: entryRow.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tok.t1
                            Styled.textStyle: Type.BodyEmphasis
                        }
                        Text {
                            Layout.fillWidth: true
                            text: entryRow.modelData.subtitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tok.t2
                            Styled.textStyle: Type.Meta
                        }
                    }
                    ColumnLayout {
                        spacing: 3

                        Text {
                            Layout.alignment: Qt.AlignRight
                            text: qsTr("Record when it starts")
                            textFormat: Text.PlainText
                            color: Tok.t3
                            Styled.textStyle: Type.Footnote
                        }
                        OrvoToggle {
                            Layout.alignment: Qt.AlignRight
                            isOn: root.autoRecordOf(entryRow.modelData)
                            label: "Record " + entryRow.modelData.title + " when it starts"
                            onToggled: (on) => root.autoRecordSet(entryRow.modelData.title, on)
                        }
                    }
                }
            }
        }
    }
}
