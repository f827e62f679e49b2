pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.App

// One navigation row of the sidebar: the icon, and in the full column the
// title (and the open action items' count on Action Items). It opens its
// section; Meetings opens the whole library.
T.AbstractButton {
    id: navRow

    required property navSectionRow row
    // The full column shows the title and count beside the icon.
    required property bool full
    // The screen shown, whose section's row is selected. The view hands
    // it in after the row's own bindings first run.
    required property var screen
    // The sidebar's presenter: the count, and opening all meetings.
    required property SidebarPresenter sidebar
    readonly property bool selected: navRow.screen !== undefined && navRow.screen.hasSection
                                     && navRow.screen.section === navRow.row.section
    readonly property int badge: navRow.row.id === "actions" && navRow.full
                                 && navRow.sidebar !== null ? navRow.sidebar.openActionItemCount : 0

    objectName: AccessibilityID.sidebar(navRow.row.id)
    Layout.fillWidth: true
    implicitHeight: Metrics.dim.sidebarRow
    leftPadding: Metrics.space.s
    rightPadding: Metrics.space.s
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: navRow.activate()
    Keys.onReturnPressed: navRow.activate()
    Keys.onEnterPressed: navRow.activate()
    Accessible.role: Accessible.Button
    Accessible.name: navRow.row.label
    Accessible.selectable: navRow.selected
    Accessible.selected: navRow.selected
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (navRow.enabled) navRow.clicked()
    ToolTip.visible: navRow.hovered
    ToolTip.delay: ComponentRules.tooltipDelay
    ToolTip.text: CommandKeys.hint(navRow.row.label, navRow.row.id)

    function activate() {
        if (navRow.row.id === "meetings")
            navRow.sidebar.openFolder("");
        else
            AppBridge.navigation.goToSection(navRow.row.section);
    }

    contentItem: navContent

    Item {
        id: navContent

        IconView {
            id: navGlyph
            x: navRow.full ? 0 : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            icon: navRow.row.icon
            size: 17
            color: navRow.selected ? Tok.accent : Tok.t2
        }
        // The title and the count, made only for the full column: the rail,
        // as in a launch's window of class M, shows neither.
        MadeWhile {
            when: navRow.full

            delegate: Item {
                x: navGlyph.x + navGlyph.width + Metrics.space.s
                width: navContent.width - x
                height: navContent.height

                Text {
                    anchors.left: parent.left
                    anchors.right: navCount.visible ? navCount.left : parent.right
                    anchors.rightMargin: navCount.visible ? Metrics.space.s : 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: navRow.row.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Tok.t1
                    Styled.typeStyle: Type.Body
                }
                Text {
                    id: navCount
                    readonly property bool countsActions: navRow.row.id === "actions"
                    objectName: countsActions ? AccessibilityID.sidebarActionCount
                                              : AccessibilityID.sidebarNavCount
                    visible: navRow.badge > 0
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(navRow.badge)
                    textFormat: Text.PlainText
                    color: Tok.t2
                    Styled.typeStyle: Type.Footnote
                }
            }
        }
    }

    background: FocusedFill {
        radius: Metrics.radius.control
        color: navRow.selected ? Tok.sel : "transparent"
        focused: navRow.visualFocus
    }
}
