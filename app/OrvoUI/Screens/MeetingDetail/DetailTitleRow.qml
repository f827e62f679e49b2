import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// The meeting's title, renamed in place, and its star: one line beside the
// toolbar's buttons below a tall window, else up to two lines at the
// header's size.
RowLayout {
    id: titleRow

    required property MeetingDetailModel detail
    required property bool oneRowHeader
    readonly property alias titleEditor: titleEditor

    spacing: Metrics.space.s

    MeetingTitleEditor {
        id: titleEditor
        Layout.fillWidth: titleEditor.editing
        Layout.maximumWidth: titleRow.width - titleRow.spacing - star.width
        Layout.alignment: Qt.AlignVCenter
        title: titleRow.detail.meeting.title
        size: titleRow.oneRowHeader ? Math.min(titleRow.detail.titleSize, 16) : titleRow.detail.titleSize
        lines: titleRow.oneRowHeader ? 1 : 2
        editRequest: titleRow.detail.titleEditRequest
        canSave: titleRow.detail.acceptsTitle(titleEditor.draft)
        onSave: newTitle => titleRow.detail.rename(newTitle)
    }
    T.AbstractButton {
        id: star
        objectName: AccessibilityID.detailStar
        readonly property bool starred: titleRow.detail.meeting.starred
        Layout.alignment: Qt.AlignVCenter
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        implicitWidth: 26
        implicitHeight: implicitWidth
        padding: 0
        onClicked: titleRow.detail.toggleStar()
        Keys.onReturnPressed: titleRow.detail.toggleStar()
        Keys.onEnterPressed: titleRow.detail.toggleStar()
        Accessible.name: starred ? qsTr("Starred") : qsTr("Not starred")
        // Qt 6.4 runs no press action of a button: it takes a click's path.
        Accessible.onPressAction: if (star.enabled) star.clicked()
        Accessible.onToggleAction: if (star.enabled) star.clicked()
        ToolTip.visible: hovered
        ToolTip.delay: ComponentRules.tooltipDelay
        ToolTip.text: starred ? qsTr("Unstar") : qsTr("Star")

        // A screen reader hears the star as a toggle, checked while the
        // stored meeting is starred; a click alone never moves it.
        HeldCheck { control: star; value: star.starred }

        contentItem: Item {
            IconView {
                anchors.centerIn: parent
                icon: star.starred ? "star" : "star_outline"
                size: 19
                color: star.starred ? Tok.warn : Tok.t3
                opacity: star.starred ? 1 : 0.6
            }
        }
        background: FocusRing {
            radius: Metrics.radius.control
            visible: star.visualFocus
        }
    }
    Item {
        Layout.fillWidth: !titleEditor.editing
    }
}
