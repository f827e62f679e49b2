pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// The versions of a meeting's summary, named on the face by the current
// one (else the newest). The menu, made afresh at each opening from the
// presenter's entries in the store's order, holds the current version as a
// checked item that does nothing and every other one as a submenu to
// compare it with the current summary or restore it. Space, Return or a
// click opens it; the arrow keys walk it.
//
//     SummaryVersionsMenu { maker: maker }
T.AbstractButton {
    id: root

    required property SummaryMakingModel maker
    // The open menu; null while closed.
    readonly property Menu menu: menuMaker.popup as Menu

    function openMenu() {
        const made = menuMaker.make() as Menu;
        if (made === null)
            return;
        root.fill(made, root.maker.versions);
        made.popup(root, 0, root.height + 4);
    }
    function fill(menu: Menu, versions: var) {
        let widest = 0;
        for (const version of versions) {
            let made = null;
            if (version.current) {
                made = currentComponent.createObject(menu.contentItem, { text: version.title });
                menu.addItem(made);
            } else {
                const nested = submenuComponent.createObject(menu, {
                    title: version.title,
                    number: version.number
                }) as Menu;
                menu.addMenu(nested);
                made = menu.itemAt(menu.count - 1);
            }
            if (made !== null)
                widest = Math.max(widest, made.implicitWidth);
        }
        menu.contentWidth = widest;
    }

    objectName: AccessibilityID.summaryVersions
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 7
    rightPadding: 7
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Metrics.dim.compactControl
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("Summary version")
    Accessible.description: root.maker.faceLabel
    Accessible.onPressAction: root.openMenu()
    ToolTip.visible: root.hovered && root.menu === null
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: qsTr("Summary versions: compare or restore")
    onClicked: root.openMenu()
    Keys.onReturnPressed: root.openMenu()
    Keys.onEnterPressed: root.openMenu()

    background: FocusedFill {
        radius: Metrics.radius.control
        color: Tok.surface
        borderColor: Tok.border
        borderWidth: Metrics.dim.hairline
        focused: root.visualFocus
    }
    contentItem: Row {
        spacing: Metrics.space.xs

        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "history"
            size: 14
            color: Tok.t2
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.maker.faceLabel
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

    // Room for a check, the title and, for a submenu, its arrow.
    component Entry: MenuItem {
        id: entry

        property bool marked: false
        property string trailingIcon: ""

        implicitWidth: Math.max(180, leftPadding + rightPadding + implicitContentWidth)
        implicitHeight: Metrics.dim.menuRow
        leftPadding: Metrics.space.s
        rightPadding: Metrics.space.group
        Accessible.role: Accessible.MenuItem
        Accessible.name: entry.text
        Accessible.checkable: entry.marked
        Accessible.checked: entry.marked
        Accessible.onPressAction: if (enabled) clicked()
        indicator: null
        arrow: null

        contentItem: RowLayout {
            spacing: Metrics.space.snug
            opacity: entry.enabled ? 1 : 0.55

            Item {
                implicitWidth: 14
                implicitHeight: implicitWidth

                IconView {
                    anchors.centerIn: parent
                    visible: entry.marked
                    icon: "check"
                    size: Metrics.icon.menuEntry
                    color: entry.highlighted ? Tok.onAccent : Tok.t1
                }
            }
            Text {
                Layout.fillWidth: true
                text: entry.text
                textFormat: Text.PlainText
                color: entry.highlighted ? Tok.onAccent : Tok.t1
                Styled.textStyle: Type.Control
            }
            IconView {
                Layout.leftMargin: 18
                visible: entry.trailingIcon.length > 0
                icon: entry.trailingIcon
                size: Metrics.icon.menuEntry
                color: entry.highlighted ? Tok.onAccent : Tok.t2
            }
        }
        background: ContinuousRect {
            radius: 5
            color: entry.highlighted && entry.enabled ? Tok.accent : "transparent"
        }
    }

    component SubmenuEntry: Entry {
        trailingIcon: "chevron_right"
    }

    MadeOnOpen {
        id: menuMaker
        component: menuComponent
        holder: root
    }
    Component {
        id: menuComponent

        Menu {
            objectName: AccessibilityID.summaryVersionsMenu
            padding: Metrics.inset.menu
            background: MenuCard {
                implicitWidth: 200
            }
            delegate: SubmenuEntry {}
        }
    }
    Component {
        id: currentComponent

        Entry {
            marked: true
            enabled: false
        }
    }
    Component {
        id: submenuComponent

        Menu {
            id: versionMenu

            property int number: 0

            padding: Metrics.inset.menu
            background: MenuCard {
                implicitWidth: 200
            }
            delegate: SubmenuEntry {}

            Entry {
                text: qsTr("Compare with current")
                onTriggered: root.maker.compareWith(versionMenu.number)
            }
            Entry {
                text: qsTr("Restore this version")
                onTriggered: root.maker.restore(versionMenu.number)
            }
        }
    }
}
