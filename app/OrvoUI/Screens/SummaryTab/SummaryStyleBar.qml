pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// The row over a meeting's summary: the switch between its web page and its
// text, and in the web form the layout menu (made afresh at each opening;
// a layout without a page is made when chosen) and, once the current
// layout has a page, "Edit page" and "Rewrite page". Without a tab state
// the two buttons are left out. Every rule is the presenter's, the one the
// web page shows too.
//
//     SummaryStyleBar { width: tab.width; web: tab.summary.web; tabState: state }
Item {
    id: root

    required property DetailWebSummaryModel web
    property DetailSummaryTabState tabState: null
    property bool wide: true
    readonly property alias inlineSlot: inlineSlot
    // The open layout menu; null while closed.
    property Menu menu: null

    function openMenu() {
        if (root.menu !== null || !root.web.menuEnabled)
            return;
        const made = menuComponent.createObject(root) as Menu;
        let widest = 0;
        for (const entry of root.web.layoutEntries) {
            const item = entryComponent.createObject(made.contentItem, {
                text: entry.title,
                iconName: entry.icon,
                layout: entry.layout,
                objectName: AccessibilityID.summaryWebLayoutItem(entry.raw)
            }) as MenuItem;
            made.addItem(item);
            widest = Math.max(widest, item.implicitWidth);
        }
        made.contentWidth = widest;
        root.menu = made;
        made.closed.connect(() => {
            if (!root)
                return;
            if (root.menu === made)
                root.menu = null;
            made.destroy();
        });
        made.popup(layoutButton, 0, layoutButton.height + 4);
    }

    objectName: AccessibilityID.summaryStyleBar
    implicitHeight: row.implicitHeight + row.y
    Accessible.role: Accessible.ToolBar
    Accessible.name: qsTr("Summary style")

    RowLayout {
        id: row

        x: root.wide ? 20 : Metrics.space.m
        y: root.wide ? Metrics.space.block : Metrics.space.group
        width: Math.max(0, root.width - x * 2)
        spacing: Metrics.space.group

        SegmentedControl {
            id: styleSwitch
            options: [{ label: qsTr("Web"), icon: "category" },
                      { label: qsTr("Text"), icon: "article" }]
            segmentIDs: [AccessibilityID.summaryStyle("web"), AccessibilityID.summaryStyle("text")]
            selection: root.web.styleSegment
            segmentHeight: 26
            fontSize: Type.size(Type.Secondary)
            paddingX: 9
            radius: Metrics.radius.button
            Accessible.role: Accessible.PageTabList
            Accessible.name: qsTr("Summary style")
            Accessible.description: ToolTip.text
            ToolTip.visible: styleHover.hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: qsTr("Web is a page the AI lays out, with small text edits. Text is the document you can edit.")
            onSelected: index => root.web.chooseStyle(index)
            // From a focused segment: Web is the first, Text the second.
            Keys.onLeftPressed: root.web.chooseStyle(0)
            Keys.onRightPressed: root.web.chooseStyle(1)

            HoverHandler {
                id: styleHover
            }
        }

        T.AbstractButton {
            id: layoutButton

            readonly property string label: qsTr("Layout: ") + root.web.layoutLabel

            objectName: AccessibilityID.summaryWebLayout
            visible: root.web.webStyle
            enabled: root.web.menuEnabled
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            leftPadding: Metrics.space.s
            rightPadding: Metrics.space.s
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: Metrics.dim.compactControl
            opacity: enabled ? 1 : 0.5
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: layoutButton.label
            Accessible.description: ToolTip.text
            Accessible.onPressAction: root.openMenu()
            ToolTip.visible: layoutButton.hovered && root.menu === null
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: qsTr("Show the page in another layout; a layout not made yet is made then")
            onClicked: root.openMenu()
            Keys.onReturnPressed: root.openMenu()
            Keys.onEnterPressed: root.openMenu()

            background: FocusedFill {
                radius: Metrics.radius.control
                color: Tok.surface
                borderColor: Tok.controlEdge
                borderWidth: Metrics.dim.hairline
                focused: layoutButton.visualFocus
            }
            contentItem: Row {
                spacing: Metrics.space.xs

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: layoutButton.label
                    textFormat: Text.PlainText
                    color: Tok.t1
                    Styled.textStyle: Type.Secondary
                    Accessible.ignored: true
                }
                IconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "unfold_more"
                    size: 14
                    color: Tok.t3
                }
            }
        }

        // Where the host may put a row of its own beside the switch (the
        // text form's controls, in a window below tall).
        Item {
            id: inlineSlot
            visible: inlineSlot.children.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: Metrics.space.snug
            implicitHeight: inlineSlot.childrenRect.height
        }

        Item {
            visible: !inlineSlot.visible
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }

        CompactButton {
            id: editButton

            readonly property bool on: root.web.editing

            objectName: AccessibilityID.summaryWebEdit
            visible: root.tabState !== null && root.web.showsPageButtons
            text: editButton.on ? qsTr("Done") : qsTr("Edit page")
            kind: editButton.on ? "primary" : "secondary"
            fontWeight: editButton.on ? Font.DemiBold : Font.Normal
            leadingSpacing: Metrics.space.tight
            leading: IconView {
                icon: editButton.on ? "check" : "edit"
                size: 13
                color: editButton.on ? Tok.onAccent : Tok.t1
            }
            Accessible.name: text
            Accessible.description: ToolTip.text
            ToolTip.visible: editButton.hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: editButton.on ? qsTr("Stop editing")
                                        : qsTr("Click a paragraph or list item on the page to change its words; the layout stays")
            onActivated: root.web.toggleEditing()
        }
        CompactButton {
            id: rewriteButton

            objectName: AccessibilityID.summaryWebRewritePage
            visible: editButton.visible
            enabled: root.web.rewriteEnabled
            text: qsTr("Rewrite page")
            leadingSpacing: Metrics.space.tight
            leading: IconView {
                icon: "refresh"
                size: 13
                color: Tok.t1
            }
            Accessible.name: text
            Accessible.description: ToolTip.text
            ToolTip.visible: rewriteButton.hovered
            ToolTip.delay: ComponentRules.tooltipDelay
            ToolTip.text: qsTr("Write the page again in the ") + root.web.layoutLabel
                          + qsTr(" layout, with your own words if you like")
            onActivated: {
                if (root.tabState)
                    root.tabState.toggleRewrite();
            }
        }
    }

    // One layout: its mark (current, made, or to make) and its title.
    component LayoutEntry: MenuItem {
        id: entry

        property string iconName: ""
        property int layout: 0

        implicitWidth: Math.max(240, leftPadding + rightPadding + implicitContentWidth)
        implicitHeight: Metrics.dim.menuRow
        leftPadding: Metrics.space.s
        rightPadding: Metrics.space.group
        Accessible.role: Accessible.MenuItem
        Accessible.name: entry.text
        Accessible.checkable: true
        Accessible.checked: entry.iconName === "check"
        Accessible.onPressAction: if (enabled) clicked()
        indicator: null
        arrow: null

        contentItem: RowLayout {
            spacing: Metrics.space.snug

            IconView {
                icon: entry.iconName
                size: 14
                color: entry.highlighted ? Tok.onAccent : Tok.t1
            }
            Text {
                Layout.fillWidth: true
                text: entry.text
                textFormat: Text.PlainText
                color: entry.highlighted ? Tok.onAccent : Tok.t1
                Styled.textStyle: Type.Control
            }
        }
        background: ContinuousRect {
            radius: 5
            color: entry.highlighted ? Tok.accent : "transparent"
        }
    }

    Component {
        id: menuComponent

        Menu {
            objectName: AccessibilityID.summaryWebLayoutMenu
            padding: Metrics.inset.menu
            background: MenuCard {
                implicitWidth: 240
            }
        }
    }
    Component {
        id: entryComponent

        LayoutEntry {
            id: made
            onTriggered: root.web.chooseLayout(made.layout)
        }
    }
}
