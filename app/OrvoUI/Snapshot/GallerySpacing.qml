pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Snapshot

// The gallery's spacing steps and corner radii beside its icons.
Row {
    id: root

    required property real halfWidth
    required property real columnGap

    spacing: root.columnGap

    GallerySection {
        title: "SPACING & RADII"
        key: "spacing"
        width: root.halfWidth

        RowLayout {
            id: samples
            // 22 apart where the half row has room; the twelve
            // samples need a little more than half of this page, so
            // the gaps close up rather than run into the icons.
            readonly property real sampleWidths: {
                let total = 0;
                for (let i = 0; i < children.length; ++i)
                    total += children[i].implicitWidth;
                return total;
            }
            spacing: Math.max(0, Math.min(22, (root.halfWidth - sampleWidths) / 11))

            Repeater {
                model: [4, 8, 12, 16, 24, 32]
                delegate: Column {
                    id: space
                    required property int modelData
                    Layout.alignment: Qt.AlignBottom
                    spacing: Metrics.space.snug

                    ContinuousRect {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: space.modelData
                        height: space.modelData
                        radius: 0
                        color: Tok.accentSoft
                        borderColor: Tok.accent
                        borderWidth: Metrics.dim.hairline
                    }
                    GalleryText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: space.modelData.toString()
                        font: ComponentRules.font(true, Type.size(Type.Mono), Font.DemiBold)
                    }
                }
            }
            VSeparator {
                Layout.alignment: Qt.AlignBottom
                length: 40
            }
            Repeater {
                model: [{name: "4", radius: 4}, {name: "6", radius: 6},
                        {name: "10", radius: 10}, {name: "14", radius: 14},
                        {name: "pill", radius: 20}]
                delegate: Column {
                    id: corner
                    required property var modelData
                    Layout.alignment: Qt.AlignBottom
                    spacing: Metrics.space.snug

                    ContinuousRect {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 40
                        height: 40
                        radius: corner.modelData.radius
                        color: "transparent"
                        borderColor: Tok.t1
                        borderWidth: 1.5
                    }
                    GalleryText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: corner.modelData.name
                        font: ComponentRules.font(true, Type.size(Type.Mono), Font.DemiBold)
                    }
                }
            }
        }
    }

    GallerySection {
        title: "ICONS · Material Icons"
        key: "icons"
        width: root.halfWidth

        Grid {
            id: icons
            readonly property real cellWidth: (width - 7 * columnSpacing) / 8
            width: root.halfWidth
            columns: 8
            columnSpacing: Metrics.space.s
            rowSpacing: Metrics.space.group

            Repeater {
                model: GalleryRules.icons
                delegate: Column {
                    id: iconCell
                    required property string modelData
                    required property int index
                    objectName: AccessibilityID.galleryIcon(index)
                    width: icons.cellWidth
                    spacing: Metrics.space.xs
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData

                    IconView {
                        anchors.horizontalCenter: parent.horizontalCenter
                        icon: iconCell.modelData
                        size: 22
                    }
                    GalleryText {
                        objectName: AccessibilityID.galleryIconName
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: iconCell.modelData
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 9 * 0.7
                        font: ComponentRules.font(true, 9, Font.Medium)
                        color: Tok.t3
                    }
                }
            }
        }
    }
}
