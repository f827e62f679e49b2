import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvo.App
import Orvo.DesignSystem

// One smart workspace under the sidebar's "Smart Workspaces": its icon,
// label and meeting count on a wash that shows the chosen row (hovered or
// not) and, lighter, the row under the pointer. The sidebar decides
// whether it is chosen, gives it its identifier and acts on `activated`
// (a click, Space or Return). It takes no drops and has no menu.
//
//     FolderRow { folder: presenter.smartFolders[0] }
T.AbstractButton {
    id: root

    // One of the library's smart workspaces.
    required property smartFolderFace folder
    property bool selected: false
    signal activated()

    readonly property string label: root.folder.label
    readonly property int count: root.folder.count
    readonly property alias labelText: labelText

    function activate() {
        if (root.enabled) {
            root.activated();
        }
    }

    implicitWidth: leftPadding + rightPadding + row.implicitWidth
    implicitHeight: 26
    leftPadding: Metrics.space.s
    rightPadding: Metrics.space.s
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Accessible.role: Accessible.Button
    Accessible.name: root.count === 1 ? qsTr("%1, %2 meeting").arg(root.label).arg(root.count)
                                      : qsTr("%1, %2 meetings").arg(root.label).arg(root.count)
    Accessible.selectable: root.selected
    Accessible.selected: root.selected
    // Qt 6.4 runs no press action of a button: it takes a click's path.
    Accessible.onPressAction: if (root.enabled) root.clicked()

    contentItem: row

    // The label row, apart from `contentItem` so that its parts have ids.
    Item {
        id: row

        implicitWidth: 16 + Metrics.space.s + labelText.implicitWidth + Metrics.space.s
                       + countText.implicitWidth
        implicitHeight: root.implicitHeight

        IconView {
            id: glyph
            anchors.verticalCenter: parent.verticalCenter
            icon: root.folder.icon
            size: 16
            color: Tok.t2
        }
        Text {
            id: labelText
            anchors.left: glyph.right
            anchors.leftMargin: Metrics.space.s
            anchors.right: countText.left
            anchors.rightMargin: Metrics.space.s
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Tok.t1
            Styled.typeStyle: Type.Body
        }
        Text {
            id: countText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: String(root.count)
            textFormat: Text.PlainText
            color: Tok.t3
            Styled.typeStyle: Type.Footnote
        }
    }
    background: Item {
        ContinuousRect {
            objectName: AccessibilityID.folderRowFill
            anchors.fill: parent
            radius: Metrics.radius.control
            color: root.selected ? Tok.sel : root.hovered ? Tok.hover : "transparent"
        }
        FocusRing {
            anchors.fill: parent
            radius: Metrics.radius.control
            visible: root.visualFocus
        }
    }
}
