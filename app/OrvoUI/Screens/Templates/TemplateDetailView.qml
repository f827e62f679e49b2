pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvo.App
import Orvo.DesignSystem
import Orvo.Screens

// One template's read-only page: back, its name and kind in the toolbar;
// icon and description, the output sections in order, the rule that picks
// it and where templates are chosen, in a column at most 720 wide at the
// leading side. Without the template named by `editingTemplate` (none, or
// gone) the title is "Template" over the "Template not found" note. Back
// keeps `editingTemplate`.
Item {
    id: root

    // The template library, the template screen's.
    required property TemplateLibrary library
    readonly property templateFace page: root.library.page
    readonly property bool found: root.library.pageFound
    readonly property alias back: back
    readonly property alias titleText: titleText
    readonly property alias kindText: kindText
    // The page's column while it shows, else null.
    readonly property Item column: root.found ? pageColumn : null
    readonly property Item note: root.found ? null : note


    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenToolbar {
            Layout.fillWidth: true
            leading: 10
            trailing: 12
            spacing: Metrics.space.s
            showsDivider: true

            IconButton {
                id: back
                iconName: "chevron_left"
                size: 20
                color: Tok.t2
                help: "Back to Templates"
                frame: 28
                onActivated: root.library.backToTemplates()
            }
            Text {
                id: titleText
                Layout.fillWidth: true
                text: root.found ? root.page.name : "Template"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Tok.t1
                Styled.textStyle: Type.Headline
            }
            Text {
                id: kindText
                visible: root.found
                text: root.found ? root.page.kind : ""
                textFormat: Text.PlainText
                color: Tok.t3
                Styled.textStyle: Type.Meta
            }
        }
        EmptyLibraryNote {
            id: note
            visible: !root.found
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: "Template not found"
            detail: "Pick a template from the Templates list."
        }
        Flickable {
            id: scroller
            visible: root.found
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: pageColumn.implicitHeight + 16 + 24
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            Column {
                id: pageColumn
                readonly property real padX: WindowLayout.context.padX
                x: padX
                y: 16
                width: Math.max(0, Math.min(Metrics.dim.readingWidth, scroller.width - padX * 2))
                spacing: Metrics.space.block

                Row {
                    width: parent.width
                    spacing: Metrics.space.group

                    IconTile {
                        id: tile
                        anchors.verticalCenter: parent.verticalCenter
                        icon: root.found ? root.page.icon : "article"
                        radius: Metrics.radius.popover
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - tile.width - parent.spacing
                        text: root.found && root.page.description.length > 0 ? root.page.description
                                                                             : "No description."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t2
                        Styled.textStyle: Type.Body
                    }
                }
                SectionLabel {
                    text: "OUTPUT SECTIONS"
                    tint: Tok.t2
                    weight: Font.Bold
                }
                Text {
                    visible: root.found && root.page.sections.length === 0
                    width: parent.width
                    text: "Topics, decisions, open questions and action items (the General layout)."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Tok.t2
                    Styled.textStyle: Type.Control
                }
                Repeater {
                    model: root.found ? root.page.sections : []
                    delegate: Card {
                        id: sectionRow
                        required property string modelData
                        width: pageColumn.width
                        height: sectionTitle.implicitHeight + sectionTitle.y * 2
                        radius: Metrics.radius.frame
                        fill: Tok.surface
                        border: Tok.border

                        Text {
                            id: sectionTitle
                            x: Metrics.space.s
                            y: Metrics.space.s
                            width: parent.width - x * 2
                            text: sectionRow.modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Tok.t1
                            Styled.textStyle: Type.BodyEmphasis
                        }
                    }
                }
                Item {
                    visible: root.found && root.page.rule.length > 0
                    width: parent.width
                    height: visible ? pickedLabel.implicitHeight + pickedLabel.y : 0

                    SectionLabel {
                        id: pickedLabel
                        y: 6
                        text: "PICKED WHEN"
                        tint: Tok.t2
                        weight: Font.Bold
                    }
                }
                Row {
                    visible: root.found && root.page.rule.length > 0
                    width: parent.width
                    spacing: Metrics.space.xs

                    IconView {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "bolt"
                        size: 13
                        color: Tok.t2
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 17
                        text: root.found ? root.page.rule : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t2
                        Styled.textStyle: Type.Control
                    }
                }
                Item {
                    width: parent.width
                    height: closing.implicitHeight + closing.y

                    Text {
                        id: closing
                        y: 8
                        width: parent.width
                        text: "Choose a template when a meeting ends, or before you start recording."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tok.t3
                        Styled.textStyle: Type.Secondary
                    }
                }
            }
        }
    }
}
