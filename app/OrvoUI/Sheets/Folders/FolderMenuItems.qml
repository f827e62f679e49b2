pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import QtQuick.Controls.Basic
import Orvo.App
import Orvo.DesignSystem
import Orvo.Sheets

// The entries of a workspace menu: "Unfiled", the library's workspaces in
// their order with a check on `current` ("" puts it on Unfiled), and, when
// the caller sets `offersNewFolder`, "New workspace…". Opened by the caller
// (the chip) or nested in another menu as a submenu with a `title`. It only
// reports: choosing an entry signals `choose` with its id ("" for Unfiled),
// except the entry already checked, which signals nothing; "New workspace…"
// signals `newFolder`. The checks are drawn, not toggled, so an entry never
// changes its own state. The workspaces come from the screen's lookup.
//
//     FolderMenuItems { title: "Move to"; current: meeting.folderID; folders: presenter.folders
//                       onChoose: id => presenter.moveMeeting(meeting.id, id) }
OrvoMenu {
    id: root

    property string current: ""
    property bool offersNewFolder: false
    // The screen's, which lists the workspaces; it looks none up.
    required property FolderLookup folders
    // "Unfiled" and its divider come before the workspaces.
    readonly property int firstFolderIndex: 2

    signal choose(string folderID)
    signal newFolder()

    component Entry: MenuEntry {}
    component Divider: MenuDivider {}

    cardWidth: 200

    Entry {
        text: root.folders.unfiledName
        glyph: "inbox"
        marked: root.current === ""
        onTriggered: {
            if (!marked) {
                root.choose("");
            }
        }
    }
    Divider {
        visible: root.folders.folders.length > 0
    }
    Instantiator {
        model: root.folders.folders
        delegate: Entry {
            required property folderNameFace modelData

            text: modelData.name
            glyph: "folder"
            marked: root.current === modelData.id
            onTriggered: {
                if (!marked) {
                    root.choose(modelData.id);
                }
            }
        }
        onObjectAdded: (index, object) => root.insertItem(root.firstFolderIndex + index, object)
        onObjectRemoved: (index, object) => root.removeItem(object)
    }
    Divider {
        visible: root.offersNewFolder
    }
    Entry {
        text: qsTr("New workspace…")
        glyph: "create_new_folder"
        visible: root.offersNewFolder
        height: visible ? implicitHeight : 0
        onTriggered: root.newFolder()
    }
}
