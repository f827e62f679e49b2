pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Shapes
import Orvo.App
import Orvo.DesignSystem

// The user's glossary: a table with a pinned header on wide windows (L and
// up), two-line rows on narrower ones, both lists over the library's
// glossary in its stored order. A double click or Return opens a term in
// the term sheet; a right click, the Menu key or Shift+F10 opens its menu;
// a two-finger swipe deletes a table row behind the undo toast. A single
// click does nothing. With the demo library the screen adds its suggestions
// and packs: a side panel from M, a banner over the rows below M.
Item {
    id: root

    readonly property bool table: !WindowLayout.context.atMostM
    readonly property bool sideShown: screenModel.sampleStore && WindowLayout.context.atLeastM
    readonly property bool bannerShown: screenModel.sampleStore && WindowLayout.context.atMostS
    readonly property real sideWidth: WindowLayout.context.atLeastL ? 280 : 240
    readonly property alias screenModel: screenModel
    readonly property alias toolbar: toolbar
    readonly property alias title: title
    readonly property alias list: list
    readonly property alias side: side
    readonly property alias emptyNote: emptyNote
    readonly property alias tableHeader: tableHeader
    readonly property alias banner: banner
    readonly property bool dark: Environment.colorScheme === "dark"

    // Table columns: fixed widths around the two that share what is left.
    readonly property real freeWidth: Math.max(0, list.width - 40 - (110 + 84 + 58 + 50) - 5 * 10)
    readonly property real aliasesWidth: freeWidth * 1.1 / 2.5
    readonly property real definitionWidth: freeWidth * 1.4 / 2.5

    function languageText(language: string, separator: string): string {
        return language.split("|").join(separator);
    }

    function openMenu(row: Item, term: string, at) {
        const place = at === undefined ? Qt.point(12, row.height) : at;
        const menu = menuComponent.createObject(row, {term: term}) as GlossaryTermMenu;
        if (menu !== null)
            menu.popup(row, place.x, place.y);
    }

    GlossaryScreenModel {
        id: screenModel
        library: AppBridge.library
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenToolbar {
            id: toolbar
            Layout.fillWidth: true
            leading: 20
            trailing: 16
            spacing: 8
            showsDivider: true
            readonly property bool iconsOnly: !WindowLayout.context.atLeastS

            ToolbarTitle {
                id: title
                title: qsTr("Glossary")
                count: screenModel.countText
                Layout.minimumWidth: Math.ceil(implicitWidth)
                Layout.maximumWidth: Math.ceil(implicitWidth)
            }
            Item {
                Layout.fillWidth: true
            }
            OrvoButton {
                id: importButton
                objectName: AccessibilityID.glossaryImport
                // The narrowest windows keep the icons alone, so the row
                // fits; the names stay for assistive tools and tooltips.
                text: toolbar.iconsOnly ? "" : qsTr("Import")
                Accessible.name: qsTr("Import")
                ToolTip.visible: toolbar.iconsOnly && importButton.hovered
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: qsTr("Import")
                kind: "secondary"
                styleHeight: 26
                paddingX: 10
                fontSize: 12
                fontWeight: Font.Normal
                radius: 6
                leadingSpacing: toolbar.iconsOnly ? 0 : 4
                leading: IconView {
                    icon: "upload_file"
                    size: 15
                    color: importButton.look.text
                }
                onActivated: AppBridge.navigation.openSheet(AppEnums.Sheet.GlossaryImport)
            }
            OrvoButton {
                id: addButton
                objectName: AccessibilityID.glossaryAdd
                text: toolbar.iconsOnly ? "" : qsTr("Add term")
                Accessible.name: qsTr("Add term")
                ToolTip.visible: toolbar.iconsOnly && addButton.hovered
                ToolTip.delay: ComponentRules.tooltipDelay
                ToolTip.text: qsTr("Add term")
                kind: "primary"
                styleHeight: 26
                paddingX: 10
                fontSize: 12
                fontWeight: Font.DemiBold
                radius: 6
                leadingSpacing: toolbar.iconsOnly ? 0 : 4
                leading: IconView {
                    icon: "add"
                    size: 15
                    color: addButton.look.text
                }
                onActivated: screenModel.openTerm("")
            }
            ToolbarSearchButton {
                Layout.leftMargin: 8
                onActivated: AppBridge.navigation.goToSection(AppEnums.NavSection.Search)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Rectangle {
                    id: tableHeader
                    Layout.fillWidth: true
                    visible: root.table && screenModel.count > 0
                    implicitHeight: 30
                    color: Tok.win

                    Row {
                        x: 20
                        height: parent.height
                        spacing: 10

                        Repeater {
                            model: [
                                {title: qsTr("Term"), width: 110, trailing: false},
                                {title: qsTr("Type"), width: 84, trailing: false},
                                {title: qsTr("Aliases · mis-hearings"), width: root.aliasesWidth, trailing: false},
                                {title: qsTr("Definition"), width: root.definitionWidth, trailing: false},
                                {title: qsTr("Lang"), width: 58, trailing: false},
                                {title: qsTr("Seen"), width: 50, trailing: true}
                            ]

                            Text {
                                required property var modelData
                                width: modelData.width
                                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                                horizontalAlignment: modelData.trailing ? Text.AlignRight : Text.AlignLeft
                                text: modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Tok.t2
                                Styled.textStyle: Type.Caption
                            }
                        }
                    }
                    Hairline {
                        edge: Qt.BottomEdge
                        color: Tok.border
                    }
                }

                Item {
                    id: banner
                    Layout.fillWidth: true
                    visible: root.bannerShown
                    implicitHeight: bannerButton.height + 10

                    AbstractButton {
                        id: bannerButton
                        x: WindowLayout.context.padX
                        y: 10
                        implicitWidth: contentItem.implicitWidth + 20
                        implicitHeight: 28
                        focusPolicy: Qt.StrongFocus
                        text: qsTr("3 suggested terms from recent meetings")
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        onClicked: screenModel.openTerm("")
                        Keys.onReturnPressed: screenModel.openTerm("")

                        background: ContinuousRect {
                            radius: 7
                            color: Tok.accentSoft
                            borderColor: Tok.border
                            borderWidth: 1
                        }
                        leftPadding: 10
                        contentItem: Row {
                            spacing: 5

                            IconView {
                                anchors.verticalCenter: parent.verticalCenter
                                icon: "auto_awesome"
                                size: 15
                                color: Tok.accentText
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: bannerButton.text
                                textFormat: Text.PlainText
                                color: Tok.accentText
                                font: ComponentRules.font(false, 12 * Environment.uiScale, Font.DemiBold)
                            }
                        }
                        FocusRing {
                            anchors.fill: parent
                            radius: 7
                            visible: bannerButton.visualFocus
                        }
                    }
                }
                Item {
                    id: content
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    EmptyLibraryNote {
                        id: emptyNote
                        anchors.fill: parent
                        visible: screenModel.count === 0
                        title: qsTr("No glossary terms yet")
                        detail: qsTr("Add names, products and acronyms you say in meetings, and how they get misheard: Orvo spells them right in your next recordings.")
                    }

                    ListView {
                        id: list
                        // The view's unseen highlight takes its row's width at once:
                        // grown at its resize speed, it drew frames long after showing.
                        highlightResizeDuration: 0
                        anchors.fill: parent
                        visible: screenModel.count > 0
                        clip: true
                        focus: visible
                        activeFocusOnTab: true
                        keyNavigationEnabled: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: AppBridge.library.glossary
                        currentIndex: 0
                        delegate: root.table ? tableRow : twoLineRow
                        Accessible.role: Accessible.List
                        Accessible.name: qsTr("Glossary")
                        // The current row's term, which its delegate writes.
                        property string currentTerm: ""
                        Keys.onPressed: event => {
                            const row = list.currentItem;
                            const term = list.currentTerm;
                            if (row === null || term === "")
                                return;
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                screenModel.openTerm(term);
                                event.accepted = true;
                            } else if (event.key === Qt.Key_Menu
                                       || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                                root.openMenu(row, term, undefined);
                                event.accepted = true;
                            }
                        }

                        ScrollBar.vertical: ScrollBar {
                            policy: ScrollBar.AsNeeded
                        }
                    }
                }
            }

            Flickable {
                id: side
                visible: root.sideShown
                Layout.fillHeight: true
                Layout.preferredWidth: root.sideWidth
                Layout.maximumWidth: root.sideWidth
                contentHeight: sideColumn.implicitHeight + 28
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Rectangle {
                    parent: side
                    anchors.fill: parent
                    z: -1
                    color: Tok.bg2
                }
                Hairline {
                    parent: side
                    edge: Qt.LeftEdge
                    color: Tok.border
                }
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: sideColumn
                    x: 14
                    y: 14
                    width: side.width - 28
                    spacing: 16

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6

                        SectionLabel {
                            text: qsTr("SUGGESTED FROM RECENT MEETINGS")
                            tint: Tok.t2
                            weight: Font.Bold
                        }
                        Repeater {
                            model: screenModel.suggestions

                            Card {
                                id: card
                                required property var modelData
                                Layout.fillWidth: true
                                implicitHeight: cardColumn.implicitHeight + 16
                                radius: 8
                                fill: Tok.surface
                                border: Tok.border

                                Column {
                                    id: cardColumn
                                    x: 10
                                    y: 8
                                    // The side column's width, not the card's:
                                    // the card's comes while the side column
                                    // lays itself out, too late for the card's
                                    // height to follow a note that wraps.
                                    width: sideColumn.width - 20
                                    spacing: 6

                                    Row {
                                        width: parent.width
                                        spacing: 6

                                        Text {
                                            id: suggestionTerm
                                            text: card.modelData.term
                                            textFormat: Text.PlainText
                                            color: Tok.t1
                                            Styled.textStyle: Type.BodyStrong
                                        }
                                        Text {
                                            anchors.baseline: suggestionTerm.baseline
                                            width: Math.max(0, parent.width - suggestionTerm.width - 6)
                                            text: card.modelData.heard
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            color: Tok.t3
                                            Styled.textStyle: Type.Footnote
                                        }
                                    }
                                    Text {
                                        width: parent.width
                                        text: card.modelData.note
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        color: Tok.t2
                                        Styled.textStyle: Type.Meta
                                    }
                                    OrvoButton {
                                        text: qsTr("Add")
                                        kind: "primary"
                                        styleHeight: 22
                                        paddingX: 8
                                        fontSize: 11
                                        fontWeight: Font.DemiBold
                                        radius: 5
                                        Accessible.name: qsTr("Add ") + card.modelData.term
                                        onActivated: screenModel.addSuggestion(card.modelData.term)
                                    }
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6

                        SectionLabel {
                            text: qsTr("PACKS")
                            tint: Tok.t2
                            weight: Font.Bold
                        }
                        Repeater {
                            model: screenModel.packs

                            Item {
                                id: pack
                                required property var modelData
                                Layout.fillWidth: true
                                implicitHeight: packRow.implicitHeight + 12
                                Accessible.role: Accessible.StaticText
                                Accessible.name: pack.modelData.name + ", " + pack.modelData.count
                                                 + ", " + (pack.modelData.installed ? qsTr("Installed") : qsTr("Add"))

                                Hairline {
                                    edge: Qt.TopEdge
                                    color: Tok.border
                                }
                                RowLayout {
                                    id: packRow
                                    y: 6
                                    width: pack.width
                                    spacing: 8

                                    IconView {
                                        icon: pack.modelData.icon
                                        size: 18
                                        color: Tok.t2
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 0

                                        Text {
                                            Layout.fillWidth: true
                                            text: pack.modelData.name
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            color: Tok.t1
                                            Styled.textStyle: Type.BodyEmphasis
                                        }
                                        Text {
                                            Layout.fillWidth: true
                                            text: pack.modelData.count
                                            textFormat: Text.PlainText
                                            color: Tok.t3
                                            Styled.textStyle: Type.Footnote
                                        }
                                    }
                                    Text {
                                        text: pack.modelData.installed ? qsTr("Installed") : qsTr("Add")
                                        textFormat: Text.PlainText
                                        color: pack.modelData.installed ? Tok.localText : Tok.accentText
                                        font: ComponentRules.font(false, 11.5 * Environment.uiScale, Font.DemiBold)
                                    }
                                }
                            }
                        }
                    }

                    DashedAddButton {
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }

    // The side panel's dashed "Add a term…" outline.
    component DashedAddButton: AbstractButton {
        id: dashed
        implicitHeight: 28
        text: qsTr("Add a term…")
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        onClicked: screenModel.openTerm("")
        Keys.onReturnPressed: screenModel.openTerm("")
        Keys.onEnterPressed: screenModel.openTerm("")

        background: Shape {
            ShapePath {
                strokeColor: Tok.borderStrong
                strokeWidth: 1
                strokeStyle: ShapePath.DashLine
                dashPattern: [3, 3]
                fillColor: "transparent"
                startX: 8.5
                startY: 0.5
                PathLine { x: dashed.width - 8.5; y: 0.5 }
                PathArc { x: dashed.width - 0.5; y: 8.5; radiusX: 8; radiusY: 8 }
                PathLine { x: dashed.width - 0.5; y: dashed.height - 8.5 }
                PathArc { x: dashed.width - 8.5; y: dashed.height - 0.5; radiusX: 8; radiusY: 8 }
                PathLine { x: 8.5; y: dashed.height - 0.5 }
                PathArc { x: 0.5; y: dashed.height - 8.5; radiusX: 8; radiusY: 8 }
                PathLine { x: 0.5; y: 8.5 }
                PathArc { x: 8.5; y: 0.5; radiusX: 8; radiusY: 8 }
            }
        }
        contentItem: Text {
            text: dashed.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Tok.t2
            Styled.textStyle: Type.Secondary
        }
        FocusRing {
            anchors.fill: parent
            radius: 8
            visible: dashed.visualFocus
        }
    }

    Component {
        id: menuComponent
        GlossaryTermMenu {
            id: menu
            onEditRequested: screenModel.openTerm(menu.term)
            onClosed: menu.destroy()
        }
    }



    Component {
        id: tableRow

        Item {
            id: row
            required property int index
            required property string term
            required property string type
            required property string aliases
            required property string definition
            required property string language
            required property string seen
            readonly property bool current: ListView.isCurrentItem && list.activeFocus

            objectName: AccessibilityID.glossaryRow(term)
            width: list.width
            height: cells.implicitHeight + 16
            Accessible.role: Accessible.ListItem
            Accessible.name: row.term + ", " + row.definition

            SwipeToDelete {
                id: swipe
                anchors.fill: parent
                deleteAction: AppBridge.library.deleteGlossaryTerm
                deleteArgument: row.term

                Rectangle {
                    width: row.width
                    height: row.height
                    color: hover.hovered ? (root.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.04))
                                         : "transparent"

                    Row {
                        id: cells
                        x: 20
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10

                        Text {
                            width: 110
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.term
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Tok.t1
                            font: ComponentRules.font(false, 12.5 * Environment.uiScale, Font.Bold)
                        }
                        Text {
                            width: 84
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.type
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tok.t2
                            Styled.textStyle: Type.Footnote
                        }
                        Text {
                            width: root.aliasesWidth
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.aliases
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Tok.t2
                            Styled.textStyle: Type.Secondary
                        }
                        Text {
                            width: root.definitionWidth
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.definition
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            lineHeightMode: Text.FixedHeight
                            lineHeight: Math.ceil(font.pixelSize * 1.2 + 2)
                            color: Tok.t2
                            Styled.textStyle: Type.Secondary
                        }
                        Text {
                            width: 58
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.languageText(row.language, " ")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: Tok.t2
                            Styled.textStyle: Type.Mono
                        }
                        Text {
                            width: 50
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignRight
                            text: row.seen
                            textFormat: Text.PlainText
                            color: Tok.t1
                            font: ComponentRules.font(true, 11.5 * Environment.uiScale, Font.Medium)
                        }
                    }
                    Hairline {
                        edge: Qt.BottomEdge
                        color: Tok.border
                    }
                }
            }
            Binding {
                when: row.ListView.isCurrentItem
                target: list
                property: "currentTerm"
                value: row.term
            }
            HoverHandler {
                id: hover
            }
            TapHandler {
                acceptedButtons: Qt.LeftButton
                onDoubleTapped: screenModel.openTerm(row.term)
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: eventPoint => root.openMenu(row, row.term, eventPoint.position)
            }
            FocusRing {
                anchors.fill: parent
                visible: row.current
            }
        }
    }

    Component {
        id: twoLineRow

        Item {
            id: line
            required property int index
            required property string term
            required property string type
            required property string aliases
            required property string definition
            required property string language
            required property string seen
            readonly property bool current: ListView.isCurrentItem && list.activeFocus
            readonly property alias secondLine: second

            objectName: AccessibilityID.glossaryRow(term)
            width: list.width
            height: column.implicitHeight + 18
            Accessible.role: Accessible.ListItem
            Accessible.name: line.term + ", " + line.definition + ", heard as " + line.aliases

            Column {
                id: column
                x: WindowLayout.context.padX
                y: 9
                width: line.width - 2 * WindowLayout.context.padX
                spacing: 2

                RowLayout {
                    width: parent.width
                    spacing: 8

                    Text {
                        Layout.alignment: Qt.AlignBaseline
                        text: line.term
                        textFormat: Text.PlainText
                        color: Tok.t1
                        lineHeightMode: Text.FixedHeight
                        lineHeight: Math.round(13 * 1.4 * Environment.uiScale)
                        Styled.textStyle: Type.BodyStrong
                    }
                    Text {
                        Layout.alignment: Qt.AlignBaseline
                        Layout.fillWidth: true
                        text: line.type + " · " + root.languageText(line.language, ", ")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tok.t3
                        Styled.textStyle: Type.Footnote
                    }
                    Text {
                        Layout.alignment: Qt.AlignBaseline
                        text: line.seen + "×"
                        textFormat: Text.PlainText
                        color: Tok.t2
                        font: ComponentRules.font(true, 11.5 * Environment.uiScale, Font.Medium)
                    }
                }
                Text {
                    id: second
                    width: parent.width
                    // Styled only for the colour of "Heard as"; every piece is escaped.
                    text: screenModel.secondLine(line.definition, line.aliases, Tok.t3)
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.round(12 * 1.4 * Environment.uiScale)
                    color: Tok.t2
                    Styled.textStyle: Type.Secondary
                }
            }
            Binding {
                when: line.ListView.isCurrentItem
                target: list
                property: "currentTerm"
                value: line.term
            }
            Hairline {
                edge: Qt.BottomEdge
                color: Tok.border
            }
            TapHandler {
                acceptedButtons: Qt.LeftButton
                onDoubleTapped: screenModel.openTerm(line.term)
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: eventPoint => root.openMenu(line, line.term, eventPoint.position)
            }
            FocusRing {
                anchors.fill: parent
                visible: line.current
            }
        }
    }
}
