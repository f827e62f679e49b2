pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvo.DesignSystem
import Orvo.Snapshot

// One tall reference page of the kit: every component in its named states
// with fixed sample values, for the first snapshot scene. It reads no model
// and no service, only the tokens, the components, the demo data
// (GalleryRules) and its own few values below; every other action does
// nothing. Hover looks are forced or painted, never the pointer's.
Flickable {
    id: root

    // The live controls' own values, kept by their row.
    property alias seg: controlsRow.seg
    property alias toggleOn: controlsRow.toggleOn
    property alias toggleOff: controlsRow.toggleOff
    property alias idleSearch: controlsRow.idleSearch
    property alias activeSearch: controlsRow.activeSearch

    readonly property bool dark: Environment.colorScheme === "dark"
    // The first demo person who is not the user.
    readonly property galleryPerson person: GalleryRules.person
    // The room at the page's sides and between its two columns.
    readonly property real pageMargin: 30
    readonly property real columnGap: 20
    readonly property real contentWidthInside: width - pageMargin * 2
    readonly property real halfWidth: (contentWidthInside - columnGap) / 2
    // A kind's name, then five buttons 10 apart.
    readonly property real buttonsCellWidth: (contentWidthInside - 90 - 50) / 5

    readonly property var typeSamples: [
        "Welcome to Orvo",
        "Loan Origination – Requirement Workshop",
        "Live translation",
        "Requirements",
        "Bên em muốn khách hàng upload documents trực tiếp trên app.",
        "We want customers to upload documents directly in the app.",
        "Còn về file size thì bên em…",
        "Audio stays on this computer.",
        "Starting when ready",
        root.person.name,
        "Translate Paragraph",
        "Today, 10:00 · 52 min",
        "Speech models · ready",
        "Fri 9 Oct · Loan Origination",
        "SMART WORKSPACES",
        "6 meetings",
        "00:12:41 · 4.2k tok · $0.01"
    ]
    readonly property var buttonStates: ["default", "hover", "pressed", "focused", "disabled"]

    objectName: AccessibilityID.galleryPage
    contentWidth: width
    contentHeight: page.implicitHeight + 28 + 40
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Design system")
    ScrollBar.vertical: ScrollBar {}

    // A kind's name at the start of its row of buttons.
    component KindName: GalleryText {
        width: 90
        height: 28
        verticalAlignment: Text.AlignVCenter
        font: ComponentRules.font(false, Type.size(Type.Meta), Font.Normal)
        color: Tok.t2
    }

    // A button of the grid, forcing its column's state.
    component ForcedButton: OrvoButton {
        required property string modelData

        objectName: AccessibilityID.galleryButton(kind + "." + modelData)
        styleHeight: 28
        paddingX: 12
        fontSize: Type.size(Type.Control)
        radius: Metrics.radius.button
        forced: modelData
    }

    Rectangle {
        parent: root
        anchors.fill: parent
        z: -1
        color: Tok.win
    }

    Column {
        id: page
        x: root.pageMargin
        y: 28
        width: root.contentWidthInside
        spacing: 30

        // 1. Header
        RowLayout {
            width: page.width
            spacing: Metrics.space.s

            IconView {
                objectName: AccessibilityID.galleryHeaderIcon
                icon: root.dark ? "dark_mode" : "light_mode"
                size: 20
            }
            GalleryText {
                objectName: AccessibilityID.galleryHeaderWord
                text: root.dark ? "Dark" : "Light"
                font: ComponentRules.font(false, 20, Font.Bold)
            }
            Item {
                Layout.fillWidth: true
            }
            GalleryText {
                text: "ORVO · DESIGN SYSTEM · Linux"
                font: ComponentRules.font(true, Type.size(Type.Secondary), Font.DemiBold)
                color: Tok.t3
            }
        }

        // 2. Colour tokens
        GallerySection {
            title: "COLOR TOKENS"
            key: "colors"
            width: page.width

            Grid {
                id: swatches
                readonly property real cellWidth: (width - 5 * spacing) / 6
                width: page.width
                columns: 6
                spacing: Metrics.space.group

                Repeater {
                    model: Tok.all
                    delegate: Column {
                        id: swatch
                        required property var modelData
                        required property int index
                        objectName: AccessibilityID.gallerySwatch(index)
                        width: swatches.cellWidth
                        spacing: Metrics.space.tight
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.label

                        ContinuousRect {
                            width: parent.width
                            height: 40
                            radius: Metrics.radius.frame
                            color: swatch.modelData.color
                            borderColor: Tok.border
                            borderWidth: Metrics.dim.hairline
                        }
                        GalleryText {
                            width: parent.width
                            text: swatch.modelData.label
                            elide: Text.ElideRight
                            font: ComponentRules.font(false, Type.size(Type.Label), Font.DemiBold)
                        }
                        GalleryText {
                            objectName: AccessibilityID.gallerySwatchValue
                            width: parent.width
                            text: GalleryRules.swatchLabel(swatch.index, Environment.colorScheme)
                            elide: Text.ElideRight
                            font: ComponentRules.font(true, 10, Font.Medium)
                            color: Tok.t3
                        }
                    }
                }
            }
        }

        // 3. Speaker palette
        GallerySection {
            title: "SPEAKER PALETTE · ring, name label, timeline"
            key: "palette"

            Row {
                spacing: Metrics.space.block

                Repeater {
                    model: 9
                    delegate: Column {
                        id: cell
                        required property int index
                        readonly property bool isMe: index === 0
                        readonly property string initials: isMe ? "ME" : "S" + index
                        readonly property string label: isMe ? "Me" : "Speaker " + index
                        readonly property color bar: isMe ? Tok.me : Tok.speaker(index)
                        objectName: AccessibilityID.galleryPaletteCell(index)
                        width: 64
                        spacing: Metrics.space.snug
                        Accessible.role: Accessible.StaticText
                        Accessible.name: label

                        SpeakerAvatar {
                            anchors.horizontalCenter: parent.horizontalCenter
                            initials: cell.initials
                            slot: cell.index
                            size: 32
                        }
                        Rectangle {
                            objectName: AccessibilityID.galleryPaletteBar
                            width: parent.width
                            height: 6
                            radius: 3
                            color: cell.bar
                        }
                        GalleryText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.label
                            font: ComponentRules.font(false, Type.size(Type.Footnote), Font.Normal)
                        }
                    }
                }
            }
        }

        // 4. Type
        GallerySection {
            title: "TYPE · Inter / JetBrains Mono"
            key: "type"
            width: page.width

            Column {
                width: page.width

                Repeater {
                    model: root.typeSamples.length
                    delegate: Item {
                        id: typeRow
                        required property int index
                        objectName: AccessibilityID.galleryTypeRow(index)
                        width: page.width
                        height: Math.max(sample.height, styleName.height) + Metrics.space.s
                        Accessible.role: Accessible.StaticText
                        Accessible.name: styleName.text

                        Hairline {
                            edge: Qt.TopEdge
                            color: Tok.border
                        }
                        GalleryText {
                            id: styleName
                            objectName: AccessibilityID.galleryTypeLabel
                            width: 190
                            anchors.baseline: sample.baseline
                            text: GalleryRules.styleLabel(typeRow.index)
                            font: ComponentRules.font(true, 10.5, Font.Medium)
                            color: Tok.t3
                        }
                        Text {
                            id: sample
                            objectName: AccessibilityID.galleryTypeSample
                            textFormat: Text.PlainText
                            x: 190 + 12
                            y: 4
                            width: page.width - x
                            text: root.typeSamples[typeRow.index]
                            elide: Text.ElideRight
                            Styled.typeStyle: typeRow.index
                            color: typeRow.index === Type.Secondary || typeRow.index === Type.Mono
                                   ? Tok.t2
                                   : typeRow.index === Type.Caption ? Tok.t3 : Tok.t1
                        }
                    }
                }
            }
        }

        // 5. Buttons
        GallerySection {
            title: "BUTTONS · default / hover / pressed / focused / disabled"
            key: "buttons"
            width: page.width

            Grid {
                id: buttons
                width: page.width
                columns: 6
                columnSpacing: Metrics.space.group
                rowSpacing: Metrics.space.group
                verticalItemAlignment: Grid.AlignVCenter

                KindName {
                    text: "Primary"
                }
                Repeater {
                    model: root.buttonStates
                    delegate: ForcedButton {
                        width: root.buttonsCellWidth
                        kind: "primary"
                        text: "Start recording"
                    }
                }
                KindName {
                    text: "Secondary"
                }
                Repeater {
                    model: root.buttonStates
                    delegate: ForcedButton {
                        width: root.buttonsCellWidth
                        kind: "secondary"
                        text: "Cancel"
                    }
                }
                KindName {
                    text: "Destructive"
                }
                Repeater {
                    model: root.buttonStates
                    delegate: ForcedButton {
                        width: root.buttonsCellWidth
                        kind: "destructive"
                        text: "Delete audio"
                    }
                }
                KindName {
                    text: "Borderless"
                }
                Repeater {
                    model: root.buttonStates
                    delegate: ForcedButton {
                        width: root.buttonsCellWidth
                        kind: "borderless"
                        text: "Update now"
                    }
                }
                Item {
                    width: 90
                    height: 1
                }
                Repeater {
                    model: root.buttonStates
                    delegate: GalleryText {
                        required property string modelData
                        required property int index
                        objectName: AccessibilityID.galleryButtonState(index)
                        width: root.buttonsCellWidth
                        text: modelData
                        font: ComponentRules.font(true, 10, Font.Medium)
                        color: Tok.t3
                    }
                }
            }
        }

        // 6. Controls | badges, tags and chips
        GalleryControls {
            id: controlsRow
            halfWidth: root.halfWidth
            columnGap: root.columnGap
        }

        // 7. Progress, meters and waveform | feedback
        GalleryFeedback {
            halfWidth: root.halfWidth
            columnGap: root.columnGap
        }

        // 8. List rows | transcript line
        GalleryLists {
            halfWidth: root.halfWidth
            columnGap: root.columnGap
        }

        // 9. Spacing and radii | icons
        GallerySpacing {
            halfWidth: root.halfWidth
            columnGap: root.columnGap
        }
    }
}
