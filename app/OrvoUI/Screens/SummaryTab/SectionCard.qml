pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvo.DesignSystem
import Orvo.Screens

// One outline section on the overview: a header that folds it (theme tile,
// title, count badge, chevron), its item rows and its diagrams. It rises in
// at its entrance step and shows a ring while flashed; the ring takes no
// input.
Item {
    id: root

    required property overviewSection section
    required property int order
    required property bool folded
    required property bool flashed
    property SummaryOverviewModel overview: null
    property MermaidRenderers renderers: null
    signal toggle()
    signal open(string lineID, string time, string meetingID)

    readonly property color fg: Tok[root.section.tint.fg]
    readonly property color bg: Tok[root.section.tint.bg]
    readonly property int itemCount: root.section.items.length
    readonly property int diagramCount: root.section.diagrams.length
    readonly property bool shown: Environment.staticMotion
                                  || (root.overview !== null
                                      && root.overview.entranceStep >= Math.min(root.order, 8))
    readonly property alias header: headerButton
    readonly property alias titleText: title

    // How far the item rows stand in from the card's sides.
    readonly property real itemsInsetX: 6
    implicitHeight: stack.implicitHeight
    opacity: root.shown ? 1 : 0
    transform: Translate {
        y: root.shown || Environment.reduceMotion ? 0 : 14
        Behavior on y {
            enabled: !Environment.staticMotion
            SpringAnimation { spring: 3; damping: 0.4 }
        }
    }
    Behavior on opacity {
        enabled: !Environment.staticMotion
        NumberAnimation { duration: 300 }
    }

    ContinuousRect {
        anchors.fill: parent
        radius: Metrics.radius.sheet
        color: Tok.surface
        borderColor: root.flashed ? root.fg : Tok.border
        borderWidth: Metrics.dim.hairline
        Behavior on borderColor {
            enabled: !Environment.staticMotion
            ColorAnimation { duration: 300; easing.type: Easing.OutQuad }
        }
    }
    ContinuousRect {
        enabled: false
        anchors.fill: parent
        anchors.margins: -3
        radius: Metrics.radius.sheet
        color: "transparent"
        borderWidth: 5
        borderColor: Qt.rgba(root.fg.r, root.fg.g, root.fg.b, root.flashed ? 0.35 : 0)
        Behavior on borderColor {
            enabled: !Environment.staticMotion
            ColorAnimation { duration: 300; easing.type: Easing.OutQuad }
        }
    }

    Column {
        id: stack
        width: root.width

        Item {
            id: headerButton
            objectName: AccessibilityID.summaryOverviewHeader(root.section.id)
            width: stack.width
            height: headerRow.implicitHeight + headerRow.y * 2
            activeFocusOnTab: true
            readonly property bool hovering: headerHover.hovered
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("%1, %2 item%3").arg(root.section.title).arg(root.itemCount)
                             .arg(root.itemCount === 1 ? "" : "s")
            Accessible.description: root.folded ? qsTr("Collapsed") : qsTr("Expanded")
            Accessible.onPressAction: root.toggle()
            Keys.onSpacePressed: root.toggle()
            Keys.onReturnPressed: root.toggle()
            Keys.onEnterPressed: root.toggle()
            ToolTip.visible: headerHover.hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: (root.folded ? qsTr("Expand %1") : qsTr("Collapse %1")).arg(root.section.title)

            HoverHandler {
                id: headerHover
            }
            TapHandler {
                onTapped: root.toggle()
            }
            FocusRing {
                anchors.fill: parent
                anchors.margins: Metrics.space.xxs
                radius: Metrics.radius.card
                visible: headerButton.activeFocus
            }

            // The title on one line: what caps the shown title's width. The
            // wrapped title's own implicit width follows its width once a line
            // is narrower than a letter, so a cap read from it loops.
            Text {
                id: titleLine
                visible: false
                text: title.text
                textFormat: Text.PlainText
                font: title.font
            }
            Row {
                id: headerRow
                x: Metrics.space.m
                y: Metrics.space.group
                width: headerButton.width - Metrics.space.m * 2
                spacing: Metrics.space.group

                ContinuousRect {
                    id: tile
                    width: 30
                    height: width
                    radius: 9
                    color: root.bg
                    anchors.verticalCenter: parent.verticalCenter
                    scale: headerButton.hovering && !Environment.reduceMotion ? 1.08 : 1
                    rotation: headerButton.hovering && !Environment.reduceMotion ? -4 : 0
                    IconView {
                        anchors.centerIn: parent
                        icon: root.section.tint.icon
                        size: 16
                        color: root.fg
                    }
                }
                Text {
                    id: title
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(titleLine.implicitWidth, headerRow.width - tile.width - badge.width
                                    - chevron.width - 3 * headerRow.spacing)
                    text: root.section.title
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font: Type.font(Type.Headline, Environment.uiScale)
                    color: Tok.t1
                }
                Item {
                    id: badge
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.itemCount > 0 ? Math.max(20, badgeText.implicitWidth + Metrics.space.snug * 2)
                                              : (root.diagramCount > 0 ? badgeText.implicitWidth : 0)
                    height: 18
                    visible: root.itemCount > 0 || root.diagramCount > 0
                    Rectangle {
                        anchors.fill: parent
                        visible: root.itemCount > 0
                        radius: height / 2
                        color: Tok.fill
                    }
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: root.itemCount > 0 ? String(root.itemCount)
                              : (root.diagramCount === 1 ? qsTr("Diagram")
                                                        : qsTr("%1 diagrams").arg(root.diagramCount))
                        textFormat: Text.PlainText
                        font: Type.font(Type.Footnote, Environment.uiScale)
                        color: Tok.t3
                    }
                }
                Item {
                    width: Math.max(0, headerRow.width - tile.width - title.width - badge.width - chevron.width
                                    - 4 * headerRow.spacing)
                    height: 1
                }
                IconView {
                    id: chevron
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "chevron_right"
                    size: 14
                    color: Tok.t3
                    rotation: root.folded ? 0 : 90
                }
            }
        }

        Column {
            id: itemColumn
            visible: !root.folded
            x: root.itemsInsetX
            width: stack.width - root.itemsInsetX * 2
            spacing: 1
            bottomPadding: root.diagramCount > 0 ? Metrics.space.xs : Metrics.space.s
            Repeater {
                model: root.folded ? [] : root.section.items
                ItemRow {
                    id: itemRow
                    required property overviewItem modelData
                    // Not the parent's: a row being taken down has none.
                    width: itemColumn.width
                    item: itemRow.modelData
                    tint: root.section.tint
                    theme: root.section.theme
                    sectionID: root.section.id
                    overview: root.overview
                    onOpen: (lineID, time, meetingID) => root.open(lineID, time, meetingID)
                }
            }
        }

        Column {
            id: diagramColumn
            visible: !root.folded && root.diagramCount > 0 && root.renderers !== null
            x: Metrics.space.m
            width: stack.width - Metrics.space.m * 2
            spacing: Metrics.space.s
            bottomPadding: Metrics.space.m
            Repeater {
                model: root.folded || root.renderers === null ? [] : root.section.diagrams
                MermaidDiagramView {
                    id: diagram
                    required property string modelData
                    width: diagramColumn.width
                    source: diagram.modelData
                    renderers: root.renderers
                }
            }
        }
    }
}
