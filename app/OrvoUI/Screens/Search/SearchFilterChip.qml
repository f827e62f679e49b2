import QtQuick
import QtQuick.Templates as T
import Orvo.DesignSystem
import Orvo.Screens

// One filter of the search as a chip of wide windows: "Key:", the value and
// a chevron, tinted while the filter is active; it opens the options.
T.AbstractButton {
    id: root

    required property searchFilterFace filter
    required property SearchScreenModel search

    readonly property bool active: filter.active
    readonly property alias menu: menu
    readonly property alias valueText: valueText

    objectName: AccessibilityID.searchFilter(filter.kind)
    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    implicitHeight: Metrics.dim.smallControl
    leftPadding: 7
    rightPadding: 7
    topPadding: 0
    bottomPadding: 0
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: filter.key + qsTr(" filter")
    Accessible.description: filter.value
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()
    onClicked: menu.popup(root, 0, root.height + 4)
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Row {
        id: row
        x: root.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.filter.key + ":"
            textFormat: Text.PlainText
            color: root.active ? Tok.accentText : Tok.t2
            Styled.textStyle: Type.Secondary
        }
        Text {
            id: valueText
            anchors.verticalCenter: parent.verticalCenter
            text: root.filter.value
            textFormat: Text.PlainText
            color: root.active ? Tok.accentText : Tok.t1
            Styled.textStyle: Type.Secondary
        }
        IconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "expand_more"
            size: 14
            color: Tok.t3
        }
    }

    background: FocusedFill {
        radius: Metrics.radius.control
        color: root.active ? Tok.accentSoft : Tok.surface
        borderColor: root.active ? Tok.alpha("accent", 0.4) : Tok.border
        borderWidth: 1
        focused: root.visualFocus
    }

    SearchFilterMenu {
        id: menu
        filter: root.filter
        search: root.search
    }
}
