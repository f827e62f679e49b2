pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Snapshot

// The gallery's list rows in their states beside a transcript line in
// its marks.
Row {
    id: root

    required property real halfWidth
    required property real columnGap
    readonly property var lineMetrics: ({gutter: 52, fontSize: 14, timeSize: 10.5,
                                         timeLineHeight: 24, showsTime: true})
    readonly property var lineStates: [
        {bookmarked: true},
        {highlighted: true},
        {cited: true, playing: true}
    ]

    spacing: root.columnGap

    GallerySection {
        id: listRows
        title: "LIST ROWS · default / hover / selected / focused"
        key: "listRows"
        width: root.halfWidth
        spacing: Metrics.space.snug

        Repeater {
            model: [
                {title: "Meetings", selected: false, focused: false, hover: false},
                {title: "Meetings · hover", selected: false, focused: false, hover: true},
                {title: "Meetings · selected", selected: true, focused: false, hover: false},
                {title: "Meetings · focused", selected: false, focused: true, hover: false}
            ]
            delegate: Item {
                id: rowCell
                required property var modelData
                width: listRows.width
                height: row.height

                ContinuousRect {
                    visible: rowCell.modelData.hover
                    anchors.fill: parent
                    radius: Metrics.radius.control
                    color: Tok.hover
                }
                ListRow {
                    id: row
                    width: parent.width
                    iconName: "folder_open"
                    title: rowCell.modelData.title
                    trailing: "6"
                    selected: rowCell.modelData.selected
                    focused: rowCell.modelData.focused
                    rowHeight: 30
                }
            }
        }
        Item {
            width: listRows.width
            height: actionItem.implicitHeight + actionItem.y * 2
            Accessible.role: Accessible.Grouping
            Accessible.name: "Update BRD and send for review"

            Hairline {
                edge: Qt.TopEdge
                color: Tok.border
            }
            RowLayout {
                id: actionItem
                x: Metrics.space.xxs
                y: Metrics.space.s
                width: parent.width - x * 2
                spacing: Metrics.space.group

                OrvoCheckbox {
                    Layout.alignment: Qt.AlignTop
                    checked: false
                    size: 16
                    label: "Done"
                }
                Column {
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    spacing: Metrics.space.xxs

                    GalleryText {
                        text: "Update BRD and send for review"
                    }
                    Row {
                        spacing: Metrics.space.xs

                        GalleryText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Fri 9 Oct ·"
                            font: ComponentRules.font(false, Type.size(Type.Meta), Font.Normal)
                            color: Tok.t2
                        }
                        GalleryText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "▶ 12:55"
                            font: ComponentRules.font(true, Type.size(Type.Label), Font.Medium)
                            color: Tok.accentText
                        }
                    }
                }
                GalleryText {
                    Layout.alignment: Qt.AlignTop
                    text: "Not sent"
                    font: ComponentRules.font(false, Type.size(Type.Footnote), Font.Normal)
                    color: Tok.t3
                }
            }
        }
    }

    GallerySection {
        id: transcript
        title: "TRANSCRIPT LINE · bookmarked / highlighted / cited / partial"
        key: "transcript"
        width: root.halfWidth

        Repeater {
            model: GalleryRules.lines
            delegate: TranscriptLineView {
                required property var modelData
                required property int index
                objectName: AccessibilityID.galleryLine(index)
                width: transcript.width
                line: modelData
                lineState: root.lineStates[index]
                metrics: root.lineMetrics
                showFiller: false
                showsActions: false
            }
        }
        PartialLineView {
            width: transcript.width
            time: "13:02"
            text: "Còn về file size thì bên em…"
            metrics: root.lineMetrics
        }
    }
}
